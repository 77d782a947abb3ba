#include "app/Program.h"

#include <filesystem>
#include <system_error>

#include "app/MainWindow.h"
#include "app/Skin.h"
#include "avatar/FrameScript.h"
#include "avatar/Places.h"
#include "platform/Commands.h"
#include "window/AvatarView.h"
#include "window/Commands.h"

namespace vantrel::embedded {
extern const std::uint8_t kMainWindowForm[];
extern const std::size_t kMainWindowForm_size;
extern const std::uint8_t kPreviewPicture[];
extern const std::size_t kPreviewPicture_size;
extern const std::uint8_t kDefaultIcon[];
extern const std::size_t kDefaultIcon_size;
}  // namespace vantrel::embedded

namespace vantrel::app {

namespace {

// The parts of the main window the commands work on.
constexpr window::CommandWindow kCommandWindow{画板1, 通用对话框1, 图片框2};

// The program's init hook, exit hook and start-up routine: the platform calls them at
// fixed points; this program has nothing to do in them.
void initHook() {}
void exitHook() {}
void startUpWork() {}
int startUpRoutine() {
    startUpWork();
    return 0;
}

}  // namespace

std::string_view mainWindowForm() {
    return {reinterpret_cast<const char*>(embedded::kMainWindowForm), embedded::kMainWindowForm_size};
}

platform::ProgramTables programTables() {
    platform::ProgramTables tables;
    tables.handlers = {
        {"OnWindowCreated", &OnWindowCreated},
        {"OnOpenClicked", [] { window::OnOpenClicked(kCommandWindow); }},
        {"OnSaveClicked", [] { window::OnSaveClicked(kCommandWindow); }},
    };
    tables.resources = {
        {"PREVIEW_PICTURE", ByteView(embedded::kPreviewPicture, embedded::kPreviewPicture_size)},
        {"DEFAULT_ICON", ByteView(embedded::kDefaultIcon, embedded::kDefaultIcon_size)},
    };
    tables.fileDropped = [](std::string_view path) { window::OnFileDropped(kCommandWindow, path); };
    return tables;
}

void OnWindowCreated() {
    const std::int32_t window = 启动窗口.WindowHandle();
    // The stored value as it is: the button-face marker 0xFF000000 in this form, which as a
    // colour key matches no pixel.
    const auto key = static_cast<std::int32_t>(图片框1.BackColor());
    ApplySkin(window, key, kSkinAlpha, kSkinLayeredFlags);
    // Background frame 1; a missing or unreadable file leaves the panel in its back colour.
    const Bytes frame = platform::readPictureBytes(
        avatar::backgroundFramePath(avatar::artworkFolder(platform::RunDirectory()), 1));
    画板1.SetBackgroundPicture(frame);
    // The output settings in the caption's menu; the panel's pointer for the square.
    window::setUpAvatarView(kCommandWindow, window);
}

std::string pictureArgument(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--" && i + 1 == argc) break;
        if (word == "--" || !word.starts_with('-')) {
            const std::filesystem::path named(word == "--" ? argv[i + 1] : argv[i]);
            if (named.empty()) return {};
            std::error_code ignored;
            return std::filesystem::absolute(named, ignored).lexically_normal().string();
        }
    }
    return {};
}

int entryRoutine(std::string_view picture) {
    // The set-up makes the program folder the current folder, where the file dialog starts. A
    // system install's bin/ is no place for pictures: there the folder the program was
    // started in stays current.
    std::error_code ignored;
    const std::filesystem::path started = std::filesystem::current_path(ignored);
    platform::setUpPlatform(mainWindowForm(), programTables());
    const std::string programFolder = platform::RunDirectory();
    if (!started.empty() && avatar::artworkFolder(programFolder) != programFolder)
        std::filesystem::current_path(started, ignored);
    initHook();
    platform::setExitHook(&exitHook);
    startUpRoutine();  // its result is not used
    platform::loadStartupWindow();
    if (!picture.empty()) window::OnFileDropped(kCommandWindow, picture);
    platform::runMessageLoop();
    return 0;
}

}  // namespace vantrel::app

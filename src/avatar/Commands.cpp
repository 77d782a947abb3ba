#include "avatar/Commands.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "avatar/Assembly.h"
#include "avatar/AvatarView.h"
#include "avatar/FrameScript.h"
#include "avatar/Places.h"
#include "platform/Commands.h"
#include "platform/Components.h"
#include "platform/ShownText.h"

namespace vantrel::avatar {

namespace {

// Why a frame was not written, in the language in use: the frame file, then the system's
// reason.
std::string unwrittenFrameText(const std::string& path, std::string_view reason) {
    std::string text = platform::shownTextUtf8("无法写入帧文件 %1：%2");
    // The reason first, so that a "%2" in the file's name stays as it is.
    for (const auto& [marker, value] :
         {std::pair<std::string_view, std::string_view>{"%2", reason}, {"%1", path}})
        if (const std::size_t at = text.find(marker); at != std::string::npos)
            text.replace(at, marker.size(), value);
    return text;
}

constexpr std::string_view kNotSaved = "生成失败!";

// Whether one of the commands is running (possibly waiting in a dialog or a pause).
bool gCommandRunning = false;

// Marks a command as running for its lifetime. A run-time error ends the process from
// inside a command, so nothing needs unmarking then.
class RunningCommand {
public:
    RunningCommand() { gCommandRunning = true; }
    ~RunningCommand() { gCommandRunning = false; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

void drawAvatarPreview(const CommandWindow& window, const std::string& path) {
    const platform::PictureNumber avatar = platform::LoadPicture(path);
    window.panel.DrawPicture(avatar, kAvatarPlace.left, kAvatarPlace.top, kAvatarPlace.width,
                             kAvatarPlace.height, kCopyModeCopy);
    avatarOpened(window, path);
}

void drawFirstBadge(const platform::DrawPanelRef& panel) {
    platform::PumpMessages();
    const platform::PictureNumber badge =
        platform::LoadPicture(badgePath(artworkFolder(platform::RunDirectory()), 1));
    panel.DrawPicture(badge, kBadgePlace.left, kBadgePlace.top, kBadgePlace.width, kBadgePlace.height,
                      kCopyModeCopy);
}

// The frames on the panel: every step shows on the panel while it happens, every frame is
// written to the work folder and its path goes to the frame list first, so a frame that
// cannot be written still has its entry.
class PanelSteps final : public FrameSteps {
public:
    PanelSteps(platform::DrawPanelRef panel, Places places, platform::PictureNumber avatar, FrameList& frames)
        : m_panel(panel), m_places(std::move(places)), m_avatar(avatar), m_frames(frames) {}

    void erase() override { m_panel.Erase(); }
    void setBackgroundFrame(int frame) override {
        m_panel.SetBackgroundPicture(platform::ReadFileBytes(backgroundFramePath(m_places.artwork, frame)));
    }
    void drawAvatar(const picture::Rect& place) override {
        m_panel.DrawPicture(m_avatar, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        // Loaded anew for every frame.
        const platform::PictureNumber picture = platform::LoadPicture(badgePath(m_places.artwork, badge));
        m_panel.DrawPicture(picture, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void keepFrame(int frame) override {
        std::string path = frameFilePath(m_places.work, frame);
        m_frames.append(path);
        // A frame that cannot be written must not leave an earlier save's frame of the same
        // name behind, or that old frame would be assembled into this animation: it is
        // taken away, so the assembly leaves the frame out as it does a missing one.
        std::string why;
        if (!platform::writeProgramFile(path, m_panel.Snapshot(), why)) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            if (m_unwritten.empty()) m_unwritten = unwrittenFrameText(path, why);
        }
    }
    // Why the first frame that could not be written failed; empty when every frame was.
    const std::string& unwritten() const { return m_unwritten; }
    void afterStep() override { platform::PumpMessages(); }
    void afterFrame() override { platform::Delay(kFramePauseMilliseconds); }

private:
    platform::DrawPanelRef m_panel;
    Places m_places;  // looked up once per save
    platform::PictureNumber m_avatar;
    FrameList& m_frames;
    std::string m_unwritten;
};

}  // namespace

bool CommandRunning() {
    return gCommandRunning;
}

void OnOpenClicked(const CommandWindow& window) {
    if (gCommandRunning) return;
    RunningCommand running;
    window.dialog.SetDialogType(platform::kDialogOpen);
    if (window.dialog.Show()) drawAvatarPreview(window, window.dialog.FileName());
    drawFirstBadge(window.panel);
}

void OnFileDropped(const CommandWindow& window, std::string_view path) {
    if (gCommandRunning || path.empty()) return;
    RunningCommand running;
    window.dialog.SetDialogType(platform::kDialogOpen);
    window.dialog.SetFileName(path);
    drawAvatarPreview(window, window.dialog.FileName());
    drawFirstBadge(window.panel);
}

void OnSaveClicked(const CommandWindow& window) {
    if (gCommandRunning) return;
    RunningCommand running;
    FrameList frames;

    // The picture opened last; without one there is nothing to save.
    const std::string avatarPath = window.dialog.FileName();
    if (avatarPath.empty()) return;
    // Loaded before the dialog, so saving over the picture's own file still shows it.
    const platform::PictureNumber avatar = avatarToSave(avatarPath, platform::LoadPicture(avatarPath));

    window.dialog.SetDialogType(platform::kDialogSave);
    if (!window.dialog.Show()) {
        window.dialog.SetFileName(avatarPath);
        return;
    }
    const std::string savePath = window.dialog.FileName();

    PanelSteps steps(window.panel, findPlaces(platform::RunDirectory()), avatar, frames);
    renderFrames(steps);
    platform::PumpMessages();

    // An animation short of frames is no avatar: nothing is assembled (an existing file at
    // the target stays as it was) and the message says why.
    if (!steps.unwritten().empty()) {
        platform::showMessageWithReason(kNotSaved, steps.unwritten(), platform::kMessageOk);
        return;
    }
    const bool saved = AssembleAnimation(frames, savePath);
    if (saved) {
        reportSaved(window, savePath);
    } else {
        platform::ShowMessage(kNotSaved, platform::kMessageOk);
    }
}

}  // namespace vantrel::avatar

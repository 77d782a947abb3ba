// The installed program of a system install, started by an unprivileged user on a real X
// server (run under xvfb-run, as root): the install is read-only to that user, the skin files
// and frames go to the user's cache folder, `vantrel PICTURE` shows the picture on the panel
// as `vantrel-cli make` draws its first frame, and the save writes make's GIF.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SpawnedProgram.h"
#include "TestFiles.h"
#include "XWindowTools.h"

namespace {

using vantrel::testfiles::output;
using vantrel::testfiles::windowInfo;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
// The panel within the window's client area, and the Save button's middle relative to the
// panel's corner.
constexpr int kPanelSide = 144;
constexpr int kSaveFromPanelX = 196 + 40 - 16;
constexpr int kSaveFromPanelY = 99 + 16 - 16;

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), {}};
}

// Every file below `root`, with its mode.
std::map<std::string, fs::perms> listing(const fs::path& root) {
    std::map<std::string, fs::perms> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files[entry.path().string()] = entry.symlink_status().permissions();
    return files;
}

// A program run as nobody with a clean environment of its own.
class UserProgram : public vantrel::testfiles::SpawnedProgram {
public:
    UserProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const fs::path& folder)
        : SpawnedProgram(asNobody(arguments), environment, folder) {}

private:
    static std::vector<std::string> asNobody(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }
};

// The visible windows of a process, by X id.
std::vector<std::string> windowsOf(pid_t pid) {
    return words(output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
}

// Waits for a visible window of `pid` that is not among `known`.
std::string waitForNewWindow(pid_t pid, const std::set<std::string>& known, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& id : windowsOf(pid))
            if (!known.contains(id) && windowInfo("-id " + id)["Width"] > 1) return id;
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

// Where on the screen `expected` shows within the window `id`, when it does.
std::optional<QPoint> findOnScreen(const std::string& id, const QImage& expected, const fs::path& shotFile) {
    output("import -window root " + quoted(shotFile.string()) + " 2>/dev/null");
    const QImage shot =
        QImage(QString::fromStdString(shotFile.string())).convertToFormat(QImage::Format_RGB32);
    const QImage want = expected.convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || want.isNull()) return std::nullopt;
    auto info = windowInfo("-id " + id);
    const int left = info["Absolute upper-left X"], top = info["Absolute upper-left Y"];
    for (int y = std::max(0, top); y + want.height() <= std::min(shot.height(), top + info["Height"]); ++y)
        for (int x = std::max(0, left); x + want.width() <= std::min(shot.width(), left + info["Width"]);
             ++x) {
            bool same = true;
            for (int row = 0; row < want.height() && same; ++row) {
                const auto* a = reinterpret_cast<const QRgb*>(shot.constScanLine(y + row)) + x;
                const auto* b = reinterpret_cast<const QRgb*>(want.constScanLine(row));
                same = std::equal(a, a + want.width(), b);
            }
            if (same) return QPoint(x, y);
        }
    return std::nullopt;
}

TEST(InstalledProgram, ANormalUserOpensAPictureFromTheCommandLineAndSavesIntoTheCache) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs the installed program as the unprivileged user nobody, which needs root";

    const vantrel::testfiles::ScratchFolder scratch("vantrel-installed");
    const fs::path root = scratch.path() / "root", home = scratch.path() / "home";
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(std::system(("DESTDIR=" + quoted(root.string()) + " cmake --install " +
                           quoted(VANTREL_BUILD_DIR) + " --prefix /usr >/dev/null")
                              .c_str()),
              0);
    // Read-only for everybody, not only for a user who does not own it.
    ASSERT_EQ(std::system(("chmod -R a-w " + quoted(root.string())).c_str()), 0);
    const auto installed = listing(root);

    // The user's home with the picture, and a copy of the X server's key the user may read.
    fs::create_directories(home);
    const fs::path picture = home / "photo.jpg";
    fs::copy_file(fs::path(VANTREL_BUILD_DIR) / "artwork/preview.jpg", picture);
    std::vector<std::string> environment{"HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                         "DISPLAY=" + std::string(std::getenv("DISPLAY")),
                                         "QT_QPA_PLATFORM=xcb", "LANG=zh_CN.UTF-8"};
    // A sanitizer build's program reads its options (and the leak suppressions) from these.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    if (const char* key = std::getenv("XAUTHORITY")) {
        fs::copy_file(key, home / ".Xauthority");
        environment.push_back("XAUTHORITY=" + (home / ".Xauthority").string());
    }
    // The user's runtime folder, as a session gives one (else Qt makes one in /tmp).
    const fs::path runtime = scratch.path() / "runtime";
    fs::create_directories(runtime);
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    ASSERT_EQ(std::system(
                  ("chown -R 65534:65534 " + quoted(home.string()) + " " + quoted(runtime.string())).c_str()),
              0);
    ::chmod(home.c_str(), 0700);
    ::chmod(runtime.c_str(), 0700);

    // What the batch command makes of the picture: the frames and the GIF.
    const fs::path expected = scratch.path() / "expected";
    fs::create_directories(expected);
    ASSERT_EQ(std::system((quoted(std::string(VANTREL_OUT_DIR) + "/vantrel-cli") + " make -q " +
                           quoted(picture.string()) + " --frames-dir " + quoted(expected.string()) + " -o " +
                           quoted((expected / "avatar.gif").string()))
                              .c_str()),
              0);

    UserProgram program({(root / "usr/bin/vantrel").string(), picture.string()}, environment, home);
    ASSERT_GT(program.pid(), 0);
    const std::string window = waitForNewWindow(program.pid(), {}, 10s);
    ASSERT_FALSE(window.empty()) << "the window did not appear";

    // The panel shows the picture as the first frame shows it.
    const QImage first(QString::fromStdString((expected / "1.bmp").string()));
    ASSERT_EQ(first.size(), QSize(kPanelSide, kPanelSide));
    std::optional<QPoint> panel;
    for (int attempt = 0; attempt < 50 && !panel; ++attempt) {
        std::this_thread::sleep_for(100ms);
        panel = findOnScreen(window, first, scratch.path() / "shot.png");
    }
    ASSERT_TRUE(panel) << "the panel never showed make's first frame";

    // Save: the button, then the file name typed into the dialog.
    const fs::path saved = home / "avatar.gif";
    output("xdotool mousemove " + std::to_string(panel->x() + kSaveFromPanelX) + " " +
           std::to_string(panel->y() + kSaveFromPanelY) + " click 1");
    const std::string dialog = waitForNewWindow(program.pid(), {window}, 10s);
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    output("xdotool windowfocus --sync " + dialog + " 2>/dev/null");
    output("xdotool key --clearmodifiers ctrl+a");
    output("xdotool type --delay 5 " + quoted(saved.string()));
    output("xdotool key --clearmodifiers Return");
    // The dialog goes, and with it the list its file name field may have opened below itself
    // (a window of its own, which must not pass for the message).
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (windowsOf(program.pid()) != std::vector<std::string>{window} &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    // Thirty frames with their pauses, then the message.
    const std::string message = waitForNewWindow(program.pid(), {window, dialog}, 30s);
    ASSERT_FALSE(message.empty()) << "no message after the save";
    EXPECT_EQ(bytesOf(saved), bytesOf(expected / "avatar.gif")) << "the saved GIF is not make's";

    output("xdotool windowfocus --sync " + message + " 2>/dev/null");
    output("xdotool key --clearmodifiers Return");
    std::this_thread::sleep_for(300ms);
    output("xdotool windowfocus --sync " + window + " 2>/dev/null");
    output("xdotool key --clearmodifiers Escape");
    const std::optional<int> status = program.waitForEnd(10s);
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_EQ(*status, 0);

    // Everything written went to the user's private cache folder; the install is as it was.
    const fs::path cache = home / ".cache/vantrel";
    struct stat folder {};
    ASSERT_EQ(::lstat(cache.c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(folder.st_uid, kNobody);
    EXPECT_EQ(folder.st_gid, kNogroup);
    EXPECT_TRUE(fs::is_regular_file(cache / "SkinH.She"));
    EXPECT_TRUE(fs::is_regular_file(cache / "SkinH_EL.dll"));
    for (int frame = 1; frame <= 30; ++frame) {
        const std::string name = std::to_string(frame) + ".bmp";
        EXPECT_EQ(bytesOf(cache / "r" / name), bytesOf(expected / name)) << name;
    }
    EXPECT_EQ(listing(root), installed);
}

}  // namespace

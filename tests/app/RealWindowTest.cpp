// The built program on a real X server (run under xvfb-run): it opens its window at the
// right size in the middle of the screen, and Esc ends it with status 0. Under a window
// manager (openbox, started and ended here), driven by xdotool as a user would: a close
// during a save waits for the animation, and two copies saving from one folder at once
// each write their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SpawnedProgram.h"
#include "TestFiles.h"
#include "XWindowTools.h"

extern char** environ;

namespace {

using vantrel::testfiles::output;
using vantrel::testfiles::windowInfo;

using namespace std::chrono_literals;

// The program on the real window system (xcb), whatever platform the test itself was given.
class Program : public vantrel::testfiles::SpawnedProgram {
public:
    explicit Program(const std::string& path, std::vector<std::string> arguments = {})
        : SpawnedProgram(command(path, std::move(arguments)), environment()) {}

private:
    static std::vector<std::string> command(const std::string& path, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), path);
        return arguments;
    }
    static std::vector<std::string> environment() {
        std::vector<std::string> variables{"QT_QPA_PLATFORM=xcb"};
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) variables.emplace_back(*entry);
        return variables;
    }
};

TEST(RealWindow, OpensCentredAtItsSizeAndEscEndsItWithStatusZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
    Program program(VANTREL_OUT_DIR "/vantrel");
    ASSERT_TRUE(program.started());

    std::string id;
    for (int attempt = 0; attempt < 100 && id.empty(); ++attempt) {
        std::this_thread::sleep_for(100ms);
        id = output("xdotool search --onlyvisible --name '^Vantrel https' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    }
    ASSERT_FALSE(id.empty()) << "the window did not appear";

    const auto root = windowInfo("-root");
    const auto window = windowInfo("-id " + id);
    EXPECT_EQ(window.at("Width"), 488);
    EXPECT_EQ(window.at("Height"), 209);
    EXPECT_EQ(window.at("Absolute upper-left X"), (root.at("Width") - 488) / 2);
    EXPECT_EQ(window.at("Absolute upper-left Y"), (root.at("Height") - 209) / 2);

    output("xdotool windowfocus --sync " + id + " 2>/dev/null");
    output("xdotool key --clearmodifiers Escape");
    const std::optional<int> status = program.waitForEnd(10s);
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_EQ(*status, 0);
}

namespace fs = std::filesystem;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The ids of the program's visible main windows.
std::vector<std::string> programWindows() {
    std::vector<std::string> ids;
    std::istringstream lines(output("xdotool search --onlyvisible --name '^Vantrel https' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);)
        if (!trimmed(line).empty()) ids.push_back(trimmed(line));
    return ids;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the program in a portable folder of its own (its artwork, an empty r/), on a
// display with a window manager, and the keys a user presses in it.
class RealWindowUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
        if (output("command -v openbox").empty()) GTEST_SKIP() << "no openbox";
        m_manager.emplace("openbox", std::vector<std::string>{"--sm-disable"});
        ASSERT_TRUE(m_manager->started());
        bool managed = false;
        for (int attempt = 0; attempt < 100 && !managed; ++attempt) {
            std::this_thread::sleep_for(50ms);
            managed = output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
                      std::string::npos;
        }
        ASSERT_TRUE(managed) << "openbox did not start";
        fs::copy_file(VANTREL_OUT_DIR "/vantrel", m_folder / "vantrel");
        fs::copy(VANTREL_OUT_DIR "/img", m_folder / "img");
        fs::create_directory(m_folder / "r");
        fs::copy_file(m_folder / "img/v3.bmp", m_folder / "first.bmp");
        fs::copy_file(m_folder / "img/u5.bmp", m_folder / "second.bmp");
    }
    void TearDown() override {
        m_copies.clear();
        m_manager.reset();  // ends openbox
    }

    // Starts another copy of the program and gives its window's id. (The X server hands
    // the ids of a client that is gone to the next, so only the windows shown before count.)
    std::string startCopy(std::vector<std::string> arguments = {}) {
        const std::vector<std::string> before = programWindows();
        m_copies.push_back(std::make_unique<Program>((m_folder / "vantrel").string(), std::move(arguments)));
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::this_thread::sleep_for(100ms);
            for (const std::string& id : programWindows())
                if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        }
        return {};
    }
    static void keys(const std::string& window, const std::string& keys) {
        output("xdotool windowactivate --sync " + window + " 2>/dev/null");
        output("xdotool key --clearmodifiers " + keys);
    }
    // How many windows of the process show: its main window, and a dialog or box over it.
    static int shownWindows(pid_t pid) {
        std::istringstream lines(
            output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
        int count = 0;
        for (std::string line; std::getline(lines, line);) count += !trimmed(line).empty();
        return count;
    }
    static bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
        for (const auto until = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms))
            if (condition()) return true;
        return false;
    }
    // Types `text` into the file dialog the copy `pid` is opening, and confirms it.
    static void typeInDialog(pid_t pid, const std::string& text) {
        ASSERT_TRUE(waitFor([pid] { return shownWindows(pid) >= 2; })) << "no dialog";
        std::this_thread::sleep_for(300ms);  // the dialog reads its folder
        output("xdotool key ctrl+a");
        output("xdotool type --delay 2 '" + text + "'");
        output("xdotool key Return");
        ASSERT_TRUE(waitFor([pid] { return shownWindows(pid) == 1; })) << "the dialog stayed";
    }
    // In a copy just started, whose focus is on 保存: 打开图片 (Tab, Space) and the picture.
    static void openPicture(const std::string& window, pid_t pid, const fs::path& picture) {
        keys(window, "Tab space");
        typeInDialog(pid, picture.string());
    }
    // Then 保存 (Tab, Space) into `target`; the save has drawn its first frame on return.
    void startSave(const std::string& window, pid_t pid, const fs::path& target) {
        keys(window, "Tab space");
        typeInDialog(pid, target.string());
        ASSERT_TRUE(waitFor([this] { return fs::exists(m_folder / "r/1.bmp"); })) << "the save did not start";
    }
    // What vantrel-cli make writes for `picture`.
    std::string made(const fs::path& picture) const {
        const fs::path out = m_folder / "made.gif";
        output(std::string(VANTREL_OUT_DIR "/vantrel-cli make -q '") + picture.string() + "' -o '" +
               out.string() + "'");
        return fileBytes(out);
    }

    std::optional<Program> m_manager;
    std::vector<std::unique_ptr<Program>> m_copies;
    const vantrel::testfiles::ScratchFolder m_scratch{"vantrel-real"};
    const fs::path m_folder = m_scratch.path();
};

TEST_F(RealWindowUnderAWindowManager, ACloseDuringASaveWaitsForTheAnimationAndEndsWithStatusZero) {
    // Esc is the window's own key; Alt+F4 is the window manager's, which asks the window to close.
    for (const std::string close : {"Escape", "alt+F4"}) {
        SCOPED_TRACE(close);
        const std::string window = startCopy();
        ASSERT_FALSE(window.empty()) << "the window did not appear";
        const fs::path out = m_folder / ("closed-" + close + ".gif");
        const pid_t pid = m_copies.back()->pid();
        openPicture(window, pid, m_folder / "first.bmp");
        startSave(window, pid, out);
        const bool midSave = !fs::exists(m_folder / "r/30.bmp") && !fs::exists(out);
        keys(window, close);

        const std::optional<int> status = m_copies.back()->waitForEnd(15s);
        ASSERT_TRUE(status) << "the close did not end the program";
        EXPECT_TRUE(midSave) << "the close came outside the save";
        EXPECT_EQ(*status, 0);
        EXPECT_TRUE(fileBytes(out) == made(m_folder / "first.bmp")) << out;
        fs::remove_all(m_folder / "r");
        fs::create_directory(m_folder / "r");
    }
}

TEST_F(RealWindowUnderAWindowManager, TwoCopiesSavingFromOneFolderAtOnceEachWriteTheirOwnAnimation) {
    const std::string first = startCopy();
    ASSERT_FALSE(first.empty());
    output("xdotool windowmove --sync " + first + " 0 0");
    const std::string second = startCopy();
    ASSERT_FALSE(second.empty());

    const pid_t firstPid = m_copies[0]->pid();
    const pid_t secondPid = m_copies[1]->pid();
    openPicture(first, firstPid, m_folder / "first.bmp");
    openPicture(second, secondPid, m_folder / "second.bmp");
    // Both saves at once: the second is asked for while the first draws its frames.
    startSave(first, firstPid, m_folder / "first.gif");
    keys(second, "Tab space");
    typeInDialog(secondPid, (m_folder / "second.gif").string());
    const bool overlapping = !fs::exists(m_folder / "first.gif");

    for (int attempt = 0; attempt < 200; ++attempt) {
        if (fs::exists(m_folder / "first.gif") && fs::exists(m_folder / "second.gif")) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(overlapping);
    // The second copy's 生成成功! shows centred over its window (the box's own frame, drawn by
    // the window manager, aside).
    ASSERT_TRUE(waitFor([secondPid] { return shownWindows(secondPid) == 2; })) << "no message";
    std::istringstream ids(output("xdotool search --onlyvisible --pid " + std::to_string(secondPid)));
    for (std::string id; std::getline(ids, id);) {
        if (trimmed(id) == second || trimmed(id).empty()) continue;
        const auto box = windowInfo("-id " + trimmed(id));
        const auto window = windowInfo("-id " + second);
        const auto centre = [](const std::map<std::string, int>& info, const char* side, const char* extent) {
            return info.at(std::string("Absolute upper-left ") + side) + info.at(extent) / 2;
        };
        EXPECT_LE(std::abs(centre(box, "X", "Width") - centre(window, "X", "Width")), 2);
        EXPECT_LE(std::abs(centre(box, "Y", "Height") - centre(window, "Y", "Height")), 2);
    }
    // Compared as wholes: a mixed animation is as long as a sound one.
    EXPECT_TRUE(fileBytes(m_folder / "first.gif") == made(m_folder / "first.bmp"));
    EXPECT_TRUE(fileBytes(m_folder / "second.gif") == made(m_folder / "second.bmp"));
}

// `vantrel PICTURE` with a name that is not UTF-8 (Latin-1 "é"): the picture opens (decoded
// off the window's thread) and the save makes of it what make makes.
TEST_F(RealWindowUnderAWindowManager, APictureArgumentWhoseNameIsNotUtf8OpensAndSaves) {
    const fs::path picture = m_folder / "lat\xe9.bmp";
    fs::copy_file(m_folder / "first.bmp", picture);
    const std::string window = startCopy({picture.string()});
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    const pid_t pid = m_copies.back()->pid();
    // The focus is on 保存 at start.
    keys(window, "space");
    const fs::path out = m_folder / "saved.gif";
    typeInDialog(pid, out.string());
    ASSERT_TRUE(waitFor([&] { return shownWindows(pid) == 2; })) << "no message";
    EXPECT_TRUE(fileBytes(out) == made(m_folder / "first.bmp")) << out;
}

}  // namespace

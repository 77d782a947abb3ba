// The skin at start: the two files written beside the program, the outside calls that
// attach the skin and make the window layered, and the starts that go wrong or go on with
// what a read-only folder holds (in child processes).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../platform/QtTestSupport.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/Skin.h"
#include "avatar/Places.h"
#include "platform/CarriedLibraries.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "platform/compat/OutsideCalls.h"
#include "platform/compat/SystemModules.h"
#include "platform/compat/Testing.h"
#include "skin/SkinData.h"

extern char** environ;

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMarkerKey = static_cast<std::int32_t>(0xFF000000u);
constexpr const char* kChildFolderVariable = "VANTREL_SKIN_CHILD_FOLDER";

// A program folder of its own, or `at` (which the caller removes), where RunDirectory()
// points while it lives.
class ProgramFolder {
public:
    ProgramFolder() : m_scratch(std::in_place, "vantrel-skin"), m_path(m_scratch->path()) {
        platform::setRunDirectoryForTesting(m_path.string());
    }
    explicit ProgramFolder(const fs::path& at) : m_path(at) {
        platform::setRunDirectoryForTesting(m_path.string());
    }
    ~ProgramFolder() {
        platform::setRunDirectoryForTesting("");
        // A test may have taken the write permission away; the folder goes all the same.
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    const fs::path& path() const { return m_path; }
    std::string file(const char* name) const { return (m_path / name).string(); }

private:
    std::optional<testfiles::ScratchFolder> m_scratch;  // before m_path, which may name it
    const fs::path m_path;
};

Bytes toBytes(ByteView view) {
    return Bytes(view.begin(), view.end());
}

QColor colour(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

platform::WindowWidget& mainWindow() {
    return dynamic_cast<platform::WindowWidget&>(*platform::windowWidgetForTesting(kMainWindowName));
}

void loadMainWindow() {
    platform::resetPlatformForTesting();
    platform::setUpPlatform(mainWindowForm(), programTables());
    platform::loadStartupWindow();
}

bool libraryLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The copy of the skin library that the outside calls load: the program's own bytes.
std::string carriedLibrary(const ProgramFolder& folder) {
    return platform::carriedLibraryPath("SkinH_EL.dll", folder.file("SkinH_EL.dll")).value_or("(none)");
}

class SkinStartTest : public ::testing::Test {
protected:
    void TearDown() override { platform::resetPlatformForTesting(); }
    ProgramFolder m_folder;
};

TEST_F(SkinStartTest, BothFilesAreWrittenAtStartReplacingLongerOldOnes) {
    platform::WriteFileBytes(m_folder.file("SkinH.She"), Bytes(100000, 'x'));
    platform::WriteFileBytes(m_folder.file("SkinH_EL.dll"), Bytes(300000, 'y'));
    loadMainWindow();
    EXPECT_EQ(platform::ReadFileBytes(m_folder.file("SkinH.She")), toBytes(skinData()));
    EXPECT_EQ(platform::ReadFileBytes(m_folder.file("SkinH_EL.dll")), toBytes(skinLibrary()));

    // What they are, read by their own readers: our skin data, and the library the program
    // now has loaded, from the bytes it carries (not from the folder's file), with its three
    // functions.
    const skin::SkinParseResult parsed = skin::parseSkinData(skinData());
    ASSERT_TRUE(parsed.look) << parsed.error;
    EXPECT_FALSE(libraryLoaded(m_folder.file("SkinH_EL.dll")));
    void* library = ::dlopen(carriedLibrary(m_folder).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    for (const char* function : {"SkinH_Attach", "SkinH_SetAero", "SkinH_AdjustAero"})
        EXPECT_NE(::dlsym(library, function), nullptr) << function;
    ::dlclose(library);

    // The window wears that skin, with the caption effect the program asked for.
    const platform::FrameLook& look = mainWindow().frameLook();
    EXPECT_EQ(look.captionHeight, parsed.look->captionHeight);
    EXPECT_EQ(look.captionStart, colour(parsed.look->captionStart));
    EXPECT_EQ(look.componentBorder, colour(parsed.look->pictureFrame));
    ASSERT_TRUE(look.buttons);
    EXPECT_EQ(look.buttons->faceTop, colour(parsed.look->buttonFaceTop));
    EXPECT_EQ(mainWindow().captionEffect(), (platform::CaptionEffect{5, 0, 8, 4, colour(parsed.look->glow),
                                                                     colour(parsed.look->sheen), 0}));
}

TEST_F(SkinStartTest, TheWindowFunctionsGetTheStoredKeyAndTheOldStyleWithTheLayeredBit) {
    loadMainWindow();
    const std::int32_t h = 启动窗口.WindowHandle();
    EXPECT_EQ(platform::systemCallsForTesting(),
              (std::vector<platform::SystemCall>{
                  {"GetWindowLongA", {h, -20}, 0},
                  {"SetWindowLongA", {h, -20, 0x80000}, 0},
                  {"SetLayeredWindowAttributes", {h, kMarkerKey, 200, 1}, 1},
              }));
    // The marker is no colour of the window's, and the alpha flag is not given: nothing
    // shows through and the window is opaque.
    EXPECT_TRUE(mainWindow().mask().isEmpty());
    EXPECT_EQ(mainWindow().windowOpacity(), 1.0);

    for (const std::int32_t before : {0x80000, 0x8, 0x80020, -1}) {
        platform::SetWindowLongA(h, -20, before);
        platform::clearSystemCallsForTesting();
        ApplySkin(h, kMarkerKey, kSkinAlpha, kSkinLayeredFlags);
        const std::vector<platform::SystemCall>& calls = platform::systemCallsForTesting();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].result, before);
        EXPECT_EQ(calls[1], (platform::SystemCall{"SetWindowLongA", {h, -20, before | 0x80000}, before}));
    }
}

TEST_F(SkinStartTest, EachEntryIsResolvedOnceAndTheLibrariesAreUnloadedAtTheEnd) {
    loadMainWindow();
    const auto counts = [](const char* module) {
        const platform::ModuleLoadCount count = platform::systemModuleLoadsForTesting(module);
        return std::pair{count.loads, count.unloads};
    };
    EXPECT_EQ(platform::outsideResolutionsForTesting(), 6);
    // Each of the three window functions tried Kernel32 and Gdi32 and found User32.
    EXPECT_EQ(counts("Kernel32.dll"), std::pair(3, 3));
    EXPECT_EQ(counts("Gdi32.dll"), std::pair(3, 3));
    EXPECT_EQ(counts("User32.dll"), std::pair(3, 0));
    EXPECT_EQ(counts("Advapi32.dll"), std::pair(0, 0));
    EXPECT_TRUE(libraryLoaded(carriedLibrary(m_folder)));

    ApplySkin(启动窗口.WindowHandle(), kMarkerKey, kSkinAlpha, kSkinLayeredFlags);
    EXPECT_EQ(platform::outsideResolutionsForTesting(), 6);

    platform::endProgram(0);
    EXPECT_EQ(counts("User32.dll"), std::pair(3, 3));
    EXPECT_FALSE(libraryLoaded(carriedLibrary(m_folder)));
}

TEST_F(SkinStartTest, ARunningCopyKeepsItsLibraryWhenAnotherStartWritesItAgain) {
    loadMainWindow();
    const std::string library = m_folder.file("SkinH_EL.dll");
    const auto fileNumber = [&] {
        struct stat info {};
        return ::stat(library.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t loaded = fileNumber();
    // What a second start in this folder does: the new library takes the file's place, so
    // the one this copy has loaded (and calls again below) stays whole.
    ApplySkin(启动窗口.WindowHandle(), kMarkerKey, kSkinAlpha, kSkinLayeredFlags);
    EXPECT_NE(fileNumber(), loaded);
    EXPECT_EQ(platform::ReadFileBytes(library), toBytes(skinLibrary()));
    ApplySkin(启动窗口.WindowHandle(), kMarkerKey, kSkinAlpha, kSkinLayeredFlags);
    EXPECT_EQ(mainWindow().captionEffect()->glowRadius, 8);
    EXPECT_FALSE(fs::exists(library + "." + std::to_string(::getpid()) + ".new"));
}

// A place that cannot take the files (here a folder where the library goes; a full disk
// does the same) is given up for the next: the program folder for the cache, the cache for a
// folder made for the run, which goes at the end.
TEST(SkinPlaces, APlaceThatCannotTakeTheFilesGivesWayToTheNext) {
    ProgramFolder folder;
    fs::create_directory(folder.path() / "SkinH_EL.dll");
    const fs::path cache = fs::path(std::getenv("XDG_CACHE_HOME")) / "vantrel";
    loadMainWindow();
    EXPECT_EQ(platform::carriedLibraryFolder("SkinH_EL.dll"), cache.string());
    EXPECT_EQ(platform::ReadFileBytes((cache / "SkinH_EL.dll").string()), toBytes(skinLibrary()));
    EXPECT_EQ(mainWindow().captionEffect()->glowRadius, 8);
    platform::resetPlatformForTesting();
    avatar::removeRunFolder();

    fs::remove(cache / "SkinH_EL.dll");
    fs::create_directories(cache / "SkinH_EL.dll/in");
    loadMainWindow();
    const std::optional<std::string> run = platform::carriedLibraryFolder("SkinH_EL.dll");
    ASSERT_TRUE(run);
    EXPECT_EQ(fs::path(*run).parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    EXPECT_EQ(platform::ReadFileBytes(*run + "/SkinH.She"), toBytes(skinData()));
    EXPECT_EQ(mainWindow().captionEffect()->glowRadius, 8);
    platform::endProgram(0);
    EXPECT_FALSE(fs::exists(*run));
    platform::resetPlatformForTesting();
}

// ---- a program folder that others may write: the user's cache folder instead ----

TEST(SkinCacheFolder, AFolderOthersMayWriteGetsNothingAndTheSkinComesFromTheCache) {
    ProgramFolder folder;
    const testfiles::ScratchFolder home("vantrel-home");
    ::chmod(folder.path().c_str(), 0777);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    loadMainWindow();
    const fs::path cache = home.path() / ".cache/vantrel";
    EXPECT_EQ(platform::ReadFileBytes((cache / "SkinH.She").string()), toBytes(skinData()));
    EXPECT_EQ(platform::ReadFileBytes((cache / "SkinH_EL.dll").string()), toBytes(skinLibrary()));
    // What runs is the carried copy, whose files belong in the cache folder; the cache's file
    // only says the library is there.
    EXPECT_FALSE(libraryLoaded((cache / "SkinH_EL.dll").string()));
    EXPECT_TRUE(libraryLoaded(
        platform::carriedLibraryPath("SkinH_EL.dll", (cache / "SkinH_EL.dll").string()).value_or("(none)")));
    EXPECT_EQ(platform::carriedLibraryFolder("SkinH_EL.dll"), cache.string());
    EXPECT_EQ(fs::directory_iterator(folder.path()), fs::directory_iterator());  // nothing beside the program
    const skin::SkinParseResult parsed = skin::parseSkinData(skinData());
    ASSERT_TRUE(parsed.look);
    EXPECT_EQ(mainWindow().frameLook().captionStart, colour(parsed.look->captionStart));
    platform::resetPlatformForTesting();
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(SkinCacheFolder, WithoutAHomeAFolderOthersMayWriteGetsNothingAndTheRunHasAFolderOfItsOwn) {
    ProgramFolder folder;
    ::chmod(folder.path().c_str(), 0777);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_CACHE_HOME");
    loadMainWindow();
    const std::optional<std::string> run = platform::carriedLibraryFolder("SkinH_EL.dll");
    ASSERT_TRUE(run);
    EXPECT_EQ(fs::path(*run).parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    EXPECT_EQ(platform::ReadFileBytes(*run + "/SkinH_EL.dll"), toBytes(skinLibrary()));
    EXPECT_EQ(fs::directory_iterator(folder.path()), fs::directory_iterator());  // nothing beside the program
    platform::endProgram(0);
    EXPECT_FALSE(fs::exists(*run));
    platform::resetPlatformForTesting();
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}

// Where nothing can serve, the error says which places were tried and why none could be
// used, and names the folders.
TEST(SkinCacheFolder, WhenNoPlaceCanTakeTheFilesTheErrorBoxNamesEachAndWhy) {
    // Made here, not in the child, which ends without removing anything.
    const testfiles::DeathTestFolder shared("vantrel-skin", "VANTREL_SKIN_NO_PLACE_FOLDER");
    EXPECT_EXIT(
        {
            ProgramFolder folder(shared.path());
            ::chmod(folder.path().c_str(), 0777);
            fs::create_directory(folder.path() / "SkinH_EL.dll");
            ::unsetenv("HOME");
            ::unsetenv("XDG_CACHE_HOME");
            const std::string nowhere = (folder.path() / "gone").string();
            ::setenv("XDG_RUNTIME_DIR", nowhere.c_str(), 1);
            ::setenv("TMPDIR", (nowhere + "/tmp").c_str(), 1);
            platform::resetPlatformForTesting();
            const std::string expected =
                "错误|运行时出错!\\n\\n错误信息：没有可以写入皮肤文件的文件夹：\\n" + folder.path().string() +
                "：others may write to it\\n" +
                "$XDG_CACHE_HOME/vantrel：neither XDG_CACHE_HOME nor HOME names a folder\\n" + nowhere +
                "/vantrel-XXXXXX：No such file or directory\\n" + nowhere +
                "/tmp/vantrel-XXXXXX：No such file or directory\\n" + folder.path().string() +
                "：SkinH_EL.dll: Is a directory\\n|icon3|accept";
            testing::whenShown<QMessageBox>([expected](QMessageBox* box) {
                const std::string seen = testing::describeBox(box);
                std::fprintf(stderr, seen == expected ? "BOX-OK\n" : "BOX-MISMATCH %s\n", seen.c_str());
                box->button(QMessageBox::Ok)->click();
            });
            entryRoutine();
            std::exit(1);
        },
        ::testing::ExitedWithCode(platform::kRuntimeErrorStatus), "BOX-OK\n");
}

// ---- a start in a read-only folder, by a user who cannot write there ----
// The user has no cache folder either: the folder made for the run serves, and where there
// is none, the program folder with the files it holds, as it always did.

struct ChildResult {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs `arguments` with `extraVariables` (NAME=VALUE) before the test's own environment, so
// they win over the same names in it.
std::optional<ChildResult> runChild(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& extraVariables) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The tests' current folder may be one the child's user cannot enter.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = extraVariables;
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// The child: runs the whole program in the folder it is given, reports whether it could
// write there and which caption colour the window got, and closes the window.
TEST(SkinChild, DISABLED_StartsTheProgramInTheGivenFolder) {
    const char* folder = std::getenv(kChildFolderVariable);
    if (!folder) GTEST_SKIP() << "run by SkinStartTest only";
    std::fprintf(stderr, "writable=%d\n", ::access(folder, W_OK) == 0 ? 1 : 0);
    platform::setRunDirectoryForTesting(folder);
    platform::resetPlatformForTesting();
    testing::whenShown<QMessageBox>([](QMessageBox* box) {
        std::fprintf(stderr, "BOX %s\n", testing::describeBox(box).c_str());
        box->button(QMessageBox::Ok)->click();
    });
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "caption=%s\n",
                     mainWindow().frameLook().captionStart.name().toStdString().c_str());
        mainWindow().close();
    });
    const int status = entryRoutine();
    std::fprintf(stderr, "status=%d\n", status);
    std::fflush(nullptr);
    std::_Exit(platform::endProgram(status));
}

TEST(SkinReadOnlyFolder, StartsSilentlyWithAFolderForTheRunOrElseWithTheFilesItHolds) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::vector<std::string> command;
    if (::geteuid() == 0) {
        // Root writes anywhere: the child runs as nobody, if this system lets it.
        command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::vector<std::string> probe = command;
        probe.insert(probe.end(), {self.string(), "--gtest_list_tests", "--gtest_filter=SkinChild.*"});
        const auto listed = runChild(probe, {"VANTREL_PROBE=1"});
        if (!listed || listed->status != 0)
            GTEST_SKIP() << "cannot run this test program without privileges (setpriv): "
                         << (listed ? listed->output : "setpriv not found");
    }
    command.insert(command.end(), {self.string(), "--gtest_also_run_disabled_tests",
                                   "--gtest_filter=SkinChild.DISABLED_StartsTheProgramInTheGivenFolder"});

    // An older copy: this program's library and a skin of another colour.
    ProgramFolder folder;
    VantrelSkinLook older = *skin::parseSkinData(skinData()).look;
    older.captionStart = 0x123456;
    const Bytes olderSkin = skin::encodeSkinData(older);
    ASSERT_TRUE(platform::WriteFileBytes(folder.file("SkinH.She"), olderSkin));
    ASSERT_TRUE(platform::WriteFileBytes(folder.file("SkinH_EL.dll"), skinLibrary()));
    // Anyone may read and enter, nobody may write.
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec;
    for (const char* name : {"SkinH.She", "SkinH_EL.dll"})
        fs::permissions(folder.file(name), kWrite, fs::perm_options::remove);
    fs::permissions(folder.path(), kReadAndEnter);
    // The child's runtime folder, as a session gives one: its user's alone.
    const testfiles::ScratchFolder runtime("vantrel-runtime");
    if (::geteuid() == 0) ASSERT_EQ(::chown(runtime.path().c_str(), 65534, 65534), 0);

    const std::string ownSkin =
        colour(skin::parseSkinData(skinData()).look->captionStart).name().toStdString();
    struct Case {
        const char* what;
        std::string runtimeFolder;
        std::string caption;
    };
    const Case cases[] = {
        {"a folder for the run", runtime.path().string(), ownSkin},
        {"no folder for the run", "/nonexistent", "#123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto child = runChild(
            command, {std::string(kChildFolderVariable) + "=" + folder.path().string(), "HOME=/nonexistent",
                      "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=" + c.runtimeFolder, "TMPDIR=/nonexistent"});
        ASSERT_TRUE(child);
        EXPECT_EQ(child->status, 0) << child->output;
        EXPECT_NE(child->output.find("writable=0\n"), std::string::npos) << child->output;
        EXPECT_NE(child->output.find("caption=" + c.caption + "\n"), std::string::npos) << child->output;
        EXPECT_NE(child->output.find("status=0\n"), std::string::npos) << child->output;
        EXPECT_EQ(child->output.find("BOX"), std::string::npos) << child->output;
        EXPECT_EQ(platform::ReadFileBytes(folder.file("SkinH.She")), olderSkin);
        EXPECT_EQ(platform::ReadFileBytes(folder.file("SkinH_EL.dll")), toBytes(skinLibrary()));
        // The run's folder went with it.
        for (const auto& left : fs::directory_iterator(runtime.path()))
            ADD_FAILURE() << "left: " << left.path();
    }
}

}  // namespace
}  // namespace vantrel::app

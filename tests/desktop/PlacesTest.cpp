// Where the program finds its artwork and writes its skin files and frames, for both layouts
// and for program folders that are, or are not, the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "TestFiles.h"
#include "avatar/Places.h"
#include "io/ErrorText.h"

namespace vantrel::avatar {
namespace {

namespace fs = std::filesystem;
using Work = Places::Work;

// A refusal as these tests compare it: the folder, and the reason's English.
struct ShownRefusal {
    std::string folder;
    std::string reason;
    bool operator==(const ShownRefusal&) const = default;
};

ShownRefusal shown(const PlaceRefusal& refusal) {
    return {refusal.folder, io::englishText(refusal.reason)};
}

std::vector<ShownRefusal> shown(const std::vector<PlaceRefusal>& refusals) {
    std::vector<ShownRefusal> texts;
    for (const PlaceRefusal& refusal : refusals) texts.push_back(shown(refusal));
    return texts;
}

// What the skin's start gives up a folder for: a file of the skin that could not be written.
io::Error fullDisk(std::string_view file) {
    return io::Error(io::Cause::InFile).with(std::string(file)).because(io::Error::system(ENOSPC));
}

}  // namespace

void PrintTo(const ShownRefusal& refusal, std::ostream* out) {
    *out << "{" << refusal.folder << ": " << refusal.reason << "}";
}

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class PlacesTest : public ::testing::Test {
protected:
    // A portable folder with img/, and a home with no cache folder yet.
    void SetUp() override {
        fs::create_directories(m_portable / "img");
        fs::create_directories(m_home);
        fs::create_directories(m_runtime);
        fs::create_directories(m_temporary);
        ::chmod(m_portable.c_str(), 0755);
    }
    // The run's own folder, made by a look-up, goes with the test.
    void TearDown() override { removeRunFolder(); }
    PlaceEnvironment environment(const fs::path& program) const {
        return PlaceEnvironment{program.string(), std::nullopt, m_home.string(), m_runtime.string(),
                                m_temporary.string()};
    }
    fs::path cache() const { return m_home / ".cache/vantrel"; }
    // The run folder a look-up made under `base`: private, with its r/.
    static void expectRunFolder(const Places& places, const fs::path& base) {
        EXPECT_EQ(places.workPlace, Work::RunFolder);
        EXPECT_EQ(fs::path(places.work).parent_path(), base);
        EXPECT_TRUE(fs::path(places.work).filename().string().starts_with("vantrel-")) << places.work;
        EXPECT_EQ(modeOf(places.work), 0700u);
        EXPECT_EQ(modeOf(fs::path(places.work) / "r"), 0700u);
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-places"};
    const fs::path m_portable = m_scratch.path() / "portable";
    const fs::path m_home = m_scratch.path() / "home";
    const fs::path m_runtime = m_scratch.path() / "runtime";
    const fs::path m_temporary = m_scratch.path() / "tmp";
};

TEST_F(PlacesTest, APortableFolderThatIsTheUsersAloneKeepsEverything) {
    const Places places = findPlaces(environment(m_portable));
    EXPECT_EQ(places.artwork, m_portable.string());
    EXPECT_EQ(places.work, m_portable.string());
    EXPECT_EQ(places.workPlace, Work::ProgramFolder);
    EXPECT_FALSE(fs::exists(m_home / ".cache"));  // nothing made where nothing is needed
}

TEST_F(PlacesTest, APortableFolderOthersMayWriteSendsTheWritingToThePrivateCache) {
    for (const mode_t mode : {0775, 0757, 0777, 01777}) {
        SCOPED_TRACE(mode);
        ::chmod(m_portable.c_str(), mode);
        fs::remove_all(m_home / ".cache");
        const Places places = findPlaces(environment(m_portable));
        EXPECT_EQ(places.artwork, m_portable.string());
        EXPECT_EQ(places.work, cache().string());
        EXPECT_EQ(places.workPlace, Work::Cache);
        EXPECT_EQ(modeOf(m_home / ".cache"), 0700u);
        EXPECT_EQ(modeOf(cache()), 0700u);
        EXPECT_EQ(modeOf(cache() / "r"), 0700u);
    }
}

TEST_F(PlacesTest, ASystemInstallFindsItsArtworkUnderShareAndWritesOnlyToTheCache) {
    const fs::path prefix = m_scratch.path() / "opt/vantrel";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/vantrel/img");
    // Even a bin/ this user may write gets none of the user's files.
    const Places places = findPlaces(environment(prefix / "bin"));
    EXPECT_EQ(places.artwork, (prefix / "share/vantrel").string());
    EXPECT_EQ(places.work, cache().string());
    EXPECT_EQ(places.workPlace, Work::Cache);
    EXPECT_EQ(fs::directory_iterator(prefix / "bin"), fs::directory_iterator());

    // A bin/ without the artwork beside it is a portable folder that lacks its artwork.
    const fs::path lone = m_scratch.path() / "lone/bin";
    fs::create_directories(lone);
    EXPECT_EQ(artworkFolder(lone.string()), lone.string());
    // A program folder's own img/ wins over a system layout round it.
    fs::create_directories(prefix / "bin/img");
    EXPECT_EQ(artworkFolder((prefix / "bin").string()), (prefix / "bin").string());
}

TEST_F(PlacesTest, TheCacheFolderFollowsXdgCacheHomeWhenItIsAnAbsolutePath) {
    ::chmod(m_portable.c_str(), 0777);
    PlaceEnvironment env = environment(m_portable);
    env.cacheHome = (m_scratch.path() / "xdg").string();
    EXPECT_EQ(findPlaces(env).work, (m_scratch.path() / "xdg/vantrel").string());
    env.cacheHome = "relative/cache";  // to be ignored
    EXPECT_EQ(findPlaces(env).work, cache().string());
}

TEST_F(PlacesTest, ACacheFolderThatIsALinkOrNotPrivateIsRefusedOrNarrowed) {
    ::chmod(m_portable.c_str(), 0777);
    fs::create_directories(m_home / ".cache");
    const fs::path elsewhere = m_scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);

    fs::create_directory_symlink(elsewhere, cache());
    Places places = findPlaces(environment(m_portable));
    expectRunFolder(places, m_runtime);
    EXPECT_FALSE(fs::exists(elsewhere / "r"));
    fs::remove(cache());
    removeRunFolder();

    // The user's own folder, made by hand with wider rights, is narrowed to the user.
    fs::create_directories(cache());
    ::chmod(cache().c_str(), 0755);
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Cache);
    EXPECT_EQ(modeOf(cache()), 0700u);

    // A work folder inside it that is a link is refused as well.
    fs::remove_all(cache() / "r");
    fs::create_directory_symlink(elsewhere, cache() / "r");
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::RunFolder);
}

TEST_F(PlacesTest, WithoutAHomeTheRunHasAFolderOfItsOwn) {
    ::chmod(m_portable.c_str(), 0777);
    PlaceEnvironment env = environment(m_portable);
    env.home.reset();
    const Places places = findPlaces(env);
    expectRunFolder(places, m_runtime);
    EXPECT_EQ(shown(places.refused),
              (std::vector<ShownRefusal>{{m_portable.string(), std::string(kOthersMayWrite)},
                                         {"$XDG_CACHE_HOME/vantrel", std::string(kNoHome)}}));
    // Made once: every later look-up of the run, a save's, finds the same folder.
    EXPECT_EQ(findPlaces(env).work, places.work);
    // A home that does not exist gives no cache folder either, and is not made.
    removeRunFolder();
    EXPECT_FALSE(fs::exists(places.work));
    const fs::path gone = m_scratch.path() / "gone";
    env.home = gone.string();
    expectRunFolder(findPlaces(env), m_runtime);
    EXPECT_FALSE(fs::exists(gone));
}

// The places that locked a user out (a system install run by a normal user whose cache
// folder cannot be used): each is named with why, and a folder made for the run serves,
// under XDG_RUNTIME_DIR, else the temporary folder, else nowhere.
TEST_F(PlacesTest, ACacheFolderThatCannotBeUsedGivesWayToAFolderMadeForTheRun) {
    const fs::path prefix = m_scratch.path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/vantrel/img");
    const PlaceEnvironment env = environment(prefix / "bin");
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& home);
        fs::path refusedFolder;  // below the home
        std::string reason;
    };
    const Case cases[] = {
        {"~/.cache a file", [](const fs::path& home) { std::ofstream(home / ".cache") << "x"; },
         ".cache/vantrel", "Not a directory"},
        {"~/.cache/vantrel a link",
         [](const fs::path& home) {
             fs::create_directories(home / ".cache");
             fs::create_directory_symlink(home, home / ".cache/vantrel");
         },
         ".cache/vantrel", std::string(kSymbolicLink)},
        {"~/.cache/vantrel a file",
         [](const fs::path& home) {
             fs::create_directories(home / ".cache");
             std::ofstream(home / ".cache/vantrel") << "x";
         },
         ".cache/vantrel", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        c.spoil(m_home);
        const Places places = findPlaces(env);
        expectRunFolder(places, m_runtime);
        EXPECT_EQ(shown(places.refused),
                  (std::vector<ShownRefusal>{{(m_home / c.refusedFolder).string(), c.reason}}));
        removeRunFolder();
    }

    // No runtime folder that can be written: the temporary folder; neither: nowhere, every
    // place named.
    fs::remove_all(m_home);
    std::ofstream(m_home) << "x";  // not even a folder
    PlaceEnvironment spoilt = env;
    spoilt.runtimeFolder = (m_scratch.path() / "no-runtime").string();
    expectRunFolder(findPlaces(spoilt), m_temporary);
    removeRunFolder();
    spoilt.temporaryFolder = (m_scratch.path() / "no-tmp").string();
    const Places nowhere = findPlaces(spoilt);
    EXPECT_EQ(nowhere.workPlace, Work::Nowhere);
    EXPECT_EQ(nowhere.work, (prefix / "bin").string());
    EXPECT_EQ(shown(nowhere.refused),
              (std::vector<ShownRefusal>{
                  {(m_home / ".cache").string(), "Not a directory"},
                  {(m_scratch.path() / "no-runtime/vantrel-XXXXXX").string(), "No such file or directory"},
                  {(m_scratch.path() / "no-tmp/vantrel-XXXXXX").string(), "No such file or directory"}}));
}

// A place whose files could not be written (a full disk) is given up for the run; the run's
// own folder, given up, goes at once.
TEST_F(PlacesTest, AFolderGivenUpIsPassedOverAndNamed) {
    const Places first = findPlaces(environment(m_portable));
    ASSERT_EQ(first.workPlace, Work::ProgramFolder);
    giveUpWorkFolder(first.work, fullDisk("SkinH.She"));
    const Places second = findPlaces(environment(m_portable));
    EXPECT_EQ(second.workPlace, Work::Cache);
    EXPECT_EQ(shown(second.refused),
              (std::vector<ShownRefusal>{{m_portable.string(), "SkinH.She: No space left on device"}}));
    giveUpWorkFolder(second.work, fullDisk("SkinH.She"));
    const Places third = findPlaces(environment(m_portable));
    expectRunFolder(third, m_runtime);
    giveUpWorkFolder(third.work, fullDisk("SkinH_EL.dll"));
    EXPECT_FALSE(fs::exists(third.work));
    const Places last = findPlaces(environment(m_portable));
    EXPECT_EQ(last.workPlace, Work::Nowhere);
    EXPECT_EQ(last.refused.size(), 3u);
    EXPECT_EQ(shown(last.refused.back()),
              (ShownRefusal{third.work, "SkinH_EL.dll: No space left on device"}));
}

TEST_F(PlacesTest, FoldersOfAnotherUserAreNeitherUsedNorTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    constexpr uid_t kNobody = 65534;
    // A portable folder of another user's, which root could write all the same.
    ASSERT_EQ(::chown(m_portable.c_str(), kNobody, kNobody), 0);
    EXPECT_FALSE(isUsersOwnWritableFolder(m_portable.string()));
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Cache);
    // A cache folder of another user's (what `sudo -E vantrel` leaves), or its r/.
    for (const fs::path& folder : {cache() / "r", cache()}) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        const Places places = findPlaces(environment(m_portable));
        expectRunFolder(places, m_runtime);
        EXPECT_EQ(shown(places.refused.back()),
                  (ShownRefusal{folder.string(), std::string(kOtherUsersFolder)}));
        removeRunFolder();
    }
}

}  // namespace
}  // namespace vantrel::avatar

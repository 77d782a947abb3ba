// Where the program finds its artwork and writes its skin files and frames, for both layouts
// and for program folders that are, or are not, the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestFiles.h"
#include "avatar/Places.h"

namespace vantrel::avatar {
namespace {

namespace fs = std::filesystem;
using Work = Places::Work;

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
        ::chmod(m_portable.c_str(), 0755);
    }
    PlaceEnvironment environment(const fs::path& program) const {
        return PlaceEnvironment{program.string(), std::nullopt, m_home.string()};
    }
    fs::path cache() const { return m_home / ".cache/vantrel"; }

    const testfiles::ScratchFolder m_scratch{"vantrel-places"};
    const fs::path m_portable = m_scratch.path() / "portable";
    const fs::path m_home = m_scratch.path() / "home";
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
    EXPECT_EQ(places.workPlace, Work::Nowhere);
    EXPECT_EQ(places.work, m_portable.string());
    EXPECT_FALSE(fs::exists(elsewhere / "r"));
    fs::remove(cache());

    // The user's own folder, made by hand with wider rights, is narrowed to the user.
    fs::create_directories(cache());
    ::chmod(cache().c_str(), 0755);
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Cache);
    EXPECT_EQ(modeOf(cache()), 0700u);

    // A work folder inside it that is a link is refused as well.
    fs::remove_all(cache() / "r");
    fs::create_directory_symlink(elsewhere, cache() / "r");
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Nowhere);
}

TEST_F(PlacesTest, WithoutAHomeThePlacesAreTheProgramFoldersAsTheyAlwaysWere) {
    ::chmod(m_portable.c_str(), 0777);
    const Places places = findPlaces(PlaceEnvironment{m_portable.string(), std::nullopt, std::nullopt});
    EXPECT_EQ(places.work, m_portable.string());
    EXPECT_EQ(places.workPlace, Work::Nowhere);
    // A home that does not exist gives no cache folder either.
    const fs::path gone = m_scratch.path() / "gone";
    EXPECT_EQ(findPlaces(PlaceEnvironment{m_portable.string(), std::nullopt, gone.string()}).workPlace,
              Work::Nowhere);
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(PlacesTest, FoldersOfAnotherUserAreNeitherUsedNorTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    constexpr uid_t kNobody = 65534;
    // A portable folder of another user's, which root could write all the same.
    ASSERT_EQ(::chown(m_portable.c_str(), kNobody, kNobody), 0);
    EXPECT_FALSE(isUsersOwnWritableFolder(m_portable.string()));
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Cache);
    // A cache folder of another user's.
    ASSERT_EQ(::chown(cache().c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(findPlaces(environment(m_portable)).workPlace, Work::Nowhere);
}

}  // namespace
}  // namespace vantrel::avatar

// make -r: the pictures under a folder, in name order, without what is hidden, what links to a
// folder, or the batch's own folders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "cli/FolderWalk.h"

namespace vantrel::cli {
namespace {

namespace fs = std::filesystem;

TEST(FolderWalk, TakesThePicturesOfTheTreeInNameOrder) {
    const testfiles::ScratchFolder scratch("vantrel-walk");
    const fs::path root = scratch.path() / "photos";
    for (const char* file : {"b.jpg", "a.PNG", "notes.txt", "noextension", ".hidden.jpg", "summer/c.heic",
                             "summer/deeper/d.webp", ".cache/e.jpg", "avatars/f.gif", "z.tif"})
        fs::create_directories((root / file).parent_path()), std::ofstream(root / file) << "x";
    fs::create_directory_symlink(root / "summer", root / "again");  // a circle, were it followed
    fs::create_symlink(root / "b.jpg", root / "link.jpg");
    fs::create_symlink(root / "gone.jpg", root / "broken.jpg");

    std::vector<UnreadFolder> unread;
    // Given with a slash at its end, as a shell's completion leaves it; the output folder named
    // another way than the walk reaches it.
    const std::vector<std::string> found =
        picturesUnder(root.string() + "/", {root / "summer" / ".." / "avatars"}, unread);
    const std::string r = root.string();
    EXPECT_EQ(found,
              (std::vector<std::string>{r + "/a.PNG", r + "/b.jpg", r + "/link.jpg", r + "/summer/c.heic",
                                        r + "/summer/deeper/d.webp", r + "/z.tif"}));
    EXPECT_TRUE(unread.empty());

    // Without the output folder to pass over, its GIFs are pictures too.
    EXPECT_EQ(picturesUnder(r, {}, unread).size(), found.size() + 1);

    if (::geteuid() != 0) {
        fs::permissions(root / "summer", fs::perms::none);
        const std::vector<std::string> left = picturesUnder(r, {}, unread);
        fs::permissions(root / "summer", fs::perms::owner_all);
        ASSERT_EQ(unread.size(), 1u);
        EXPECT_EQ(unread[0].folder, r + "/summer");
        EXPECT_EQ(left.size(), found.size() + 1 - 2);
    }
}

}  // namespace
}  // namespace vantrel::cli

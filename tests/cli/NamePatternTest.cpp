// --name PATTERN: the names a batch gives its GIFs, and the patterns it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/NamePattern.h"

namespace vantrel::cli {
namespace {

// Feeds patterns and picture paths through NamePattern in its two steps: parse judges the pattern
// alone, then nameFor fills it in for one path and its place in the batch. A sound pattern can
// still give no usable name for a certain path, so that outcome is reported in the result's
// problem and not by parse.
TEST(NamePattern, FillsItsFieldsFromThePathAndThePlace) {
    // A path without a folder takes {dir} from the current folder, whose name differs from run to
    // run.
    const std::string here = std::filesystem::current_path().filename().string();
    struct Case {
        const char* pattern;
        std::string path;
        std::size_t place;
        std::string name;  // empty: a problem
    };
    // Only the last extension is cut, so x.tar.gz leaves x.tar. The dot of .hidden begins a name
    // and no extension, so {ext} is empty there. Two stems of 200 letters make 400, more than the
    // 255 bytes common file systems allow.
    const Case cases[] = {
        {"{stem}", "photos/LadyBird.jpg", 1, "LadyBird"},
        {"{stem}-{ext}", "photos/LadyBird.heic", 2, "LadyBird-heic"},
        {"{dir}-{stem}", "summer/2024/LadyBird.jpg", 3, "2024-LadyBird"},
        {"{dir}_{stem}", "LadyBird.jpg", 4, here + "_LadyBird"},
        {"{dir}", "a/b/../c/x.png", 5, "c"},
        {"{n}", "x.png", 17, "17"},
        {"avatar-{n}-{stem}", "dir/x.tar.gz", 9, "avatar-9-x.tar"},
        {"{stem}{ext}", "noextension", 1, "noextension"},
        {"{stem}.{ext}", ".hidden", 1, ".hidden."},
        {"{ext}", "x.png", 1, "png"},
        // What names no file in the output folder.
        {"{ext}", "noextension", 1, ""},
        {"{stem}", "photos/", 1, ""},
        {"{stem}", "...png", 1, ""},
        {"{stem}", "..jpg", 1, ""},
        {"{dir}", "/x.png", 1, ""},
        {"{stem}{stem}", std::string(200, 'a') + ".jpg", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.path);
        std::string error;
        const std::optional<NamePattern> pattern = NamePattern::parse(c.pattern, error);
        ASSERT_TRUE(pattern) << error;
        const GifName name = pattern->nameFor(c.path, c.place);
        EXPECT_EQ(name.name, c.name);
        // Exactly one of name and problem is filled.
        EXPECT_EQ(name.problem.empty(), !c.name.empty()) << name.problem;
    }
    // The default is {stem}, with the messages of ever.
    EXPECT_EQ(NamePattern().nameFor("new/photo.jpg", 1).name, "photo");
    // The last dot starts the extension, so "..jpg" leaves "." as its stem.
    EXPECT_EQ(NamePattern().nameFor("..jpg", 1).problem,
              "the file name without its extension is '.', which names a folder; skipped");
    EXPECT_EQ(NamePattern().nameFor("photos/", 1).problem, "no file name to name its GIF after; skipped");
}

TEST(NamePattern, RefusesWhatIsNoPattern) {
    const struct {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"", "--name takes a pattern, not nothing"},
        {"{dir}/{stem}", "without '/'"},
        {"{name}", "no field {name}"},
        {"{stem", "no field {stem"},
        {"stem}", "a '}' that closes no field"},
        {"{}", "no field {}"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(NamePattern::parse(c.pattern, error)) << c.pattern;
        // Only a part of the message is compared, so its wording around that part may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.pattern << ": " << error;
    }
}

}  // namespace
}  // namespace vantrel::cli

/*
 * Calls the module's C interface directly and checks the avatars, refusals, progress reports,
 * panel pixels and file names it gives back. Where it can, it takes the command line program as
 * the measure: the same picture and options must give the same bytes. Artwork and Result own the
 * handles the interface hands out and release them at the end of their scope. One small picture
 * with three plain colours serves most tests, so a single pixel tells which part of it landed
 * where.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliHarness.h"
#include "web/vantrel.h"

namespace {

namespace fs = std::filesystem;
using vantrel::clitest::Bytes;
using vantrel::clitest::DecodedGif;
using vantrel::clitest::Rgb;

const fs::path kProgramFolder = VANTREL_OUT_DIR;

// Not square, asymmetric, a colour that shows where it lands: red on the left third, blue
// beyond, a green bar at the top.
Bytes fixture() {
    return vantrel::clitest::makeBmp24(90, 60, [](int x, int y) {
        if (y < 6) return Rgb{0, 200, 0};
        return x < 30 ? Rgb{220, 20, 20} : Rgb{20, 20, 220};
    });
}

// Holds one artwork handle for the length of a test. Making an avatar leaves the handle open, so
// many calls can share it; pass the object by reference, since its destructor closes the handle.
struct Artwork {
    // The program folder's img/, or, with "", the module's own artwork, drawn.
    explicit Artwork(const std::string& folder = kProgramFolder)
        : artwork(vantrel_artwork_open(folder.c_str())) {}
    ~Artwork() { vantrel_artwork_close(artwork); }
    vantrel_artwork* artwork;
};

// Takes over a result and frees it once, whether it holds an avatar or a refusal. The error can be
// read in both cases.
struct Result {
    vantrel_result* result;
    explicit Result(vantrel_result* made) : result(made) {}
    ~Result() { vantrel_result_free(result); }
    int error() const { return vantrel_result_error(result); }
    std::string reason() const { return vantrel_result_reason(result); }
    // Copies the data out, so the vector stays valid after the result is freed. A refusal has size
    // 0 and gives an empty vector.
    Bytes bytes() const {
        const unsigned char* data = vantrel_result_bytes(result);
        return Bytes(data, data + vantrel_result_size(result));
    }
};

// Makes an avatar without progress reports: the two null arguments are the callback and its
// context. The Result is built directly in the caller's variable, so no second owner frees the
// same handle.
Result make(Artwork& artwork, const Bytes& picture, const vantrel_options& options) {
    return Result(
        vantrel_make_avatar(artwork.artwork, picture.data(), picture.size(), &options, nullptr, nullptr));
}

TEST(WebApi, MakesTheBytesOfVantrelCliMake) {
    const fs::path picture = fs::temp_directory_path() / "picture.bmp";
    const Bytes bytes = fixture();
    // The command line program reads the picture from this file, while the module gets the same
    // bytes from memory.
    vantrel::clitest::writeFile(picture, bytes);
    struct Case {
        const char* name;
        vantrel_options options;
        std::vector<std::string> arguments;
    };
    // The numbers after the square are quality, optimize, dither, interlace, size, delay and
    // badge. Zero means the default, which is why classic matches a run without flags; for the
    // badge, -1 means none. A crop with an empty square takes the centred one.
    const std::vector<Case> cases = {
        {"classic", {}, {}},
        {"centred crop", {VANTREL_FIT_CROP, {}, 0, 0, 0, 0, 0, 0, 0}, {"--fit", "crop"}},
        {"crop square", {VANTREL_FIT_CROP, {10, 5, 40}, 0, 0, 0, 0, 0, 0, 0}, {"--crop", "10,5,40"}},
        {"high, optimize",
         {VANTREL_FIT_STRETCH, {}, VANTREL_QUALITY_HIGH, 1, 0, 0, 0, 0, 0},
         {"--quality", "high", "--optimize"}},
        {"dither, interlace", {VANTREL_FIT_STRETCH, {}, 0, 0, 1, 1, 0, 0, 0}, {"--dither", "--interlace"}},
        {"size, delay, no badge",
         {VANTREL_FIT_STRETCH, {}, 0, 0, 0, 0, 200, 5, -1},
         {"--size", "200", "--delay", "5", "--badge", "none"}},
        {"one badge, crop, 48",
         {VANTREL_FIT_CROP, {}, 0, 1, 0, 0, 48, 0, 7},
         {"--size", "48", "--fit", "crop", "--optimize", "--badge", "7"}},
    };
    Artwork artwork;
    // The module's own artwork, drawn when it is opened, is img/'s, pixel for pixel.
    Artwork drawn("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"make", "--quiet"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The output name - sends the GIF to standard output, where the harness collects it for
        // the comparison.
        arguments.insert(arguments.end(), {picture.string(), "-o", "-"});
        const vantrel::clitest::RunResult cli = vantrel::clitest::runCli(arguments);
        ASSERT_EQ(cli.status, 0) << cli.err;
        const Result made = make(artwork, bytes, c.options);
        ASSERT_EQ(made.error(), VANTREL_OK) << made.reason();
        EXPECT_EQ(made.reason(), "");
        EXPECT_EQ(made.bytes(), cli.out);
        EXPECT_EQ(make(drawn, bytes, c.options).bytes(), cli.out);
        // Equal bytes could still be equally wrong, so the file is also decoded and its frames and
        // dimensions checked.
        const DecodedGif gif(made.bytes());
        ASSERT_TRUE(gif.ok());
        EXPECT_EQ(gif.frameCount(), 30);
        // A size of 0 in the options stands for 144.
        const int size = c.options.size != 0 ? c.options.size : 144;
        EXPECT_EQ(gif->SWidth, size);
        EXPECT_EQ(gif->SHeight, size);
    }
}

TEST(WebApi, RefusesWithATypedErrorAndAReason) {
    Artwork artwork;
    const Bytes picture = fixture();
    const Bytes text{'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'};
    struct Case {
        const char* name;
        Bytes bytes;
        vantrel_options options;
        int error;
        std::string reason;  // its beginning
    };
    // The square from 60 with side 40 would end at 100, beyond the width of 90, and 47 is one
    // below the smallest size. The case without bytes may pass a null pointer along with its size
    // of 0.
    const std::vector<Case> cases = {
        {"not a picture", text, {}, VANTREL_NOT_A_PICTURE, "not a picture that can be read ("},
        {"nothing", {}, {}, VANTREL_NOT_A_PICTURE, "not a picture that can be read ("},
        {"square outside",
         picture,
         {VANTREL_FIT_CROP, {60, 0, 40}, 0, 0, 0, 0, 0, 0, 0},
         VANTREL_SQUARE_OUTSIDE,
         "the square 60,0,40 does not lie inside the 90 x 60 picture"},
        {"fit", picture, {7, {}, 0, 0, 0, 0, 0, 0, 0}, VANTREL_BAD_OPTIONS, "the fit is"},
        {"flag",
         picture,
         {0, {}, 0, 0, 0, -1, 0, 0, 0},
         VANTREL_BAD_OPTIONS,
         "optimize, dither and interlace"},
        {"size",
         picture,
         {0, {}, 0, 0, 0, 0, 47, 0, 0},
         VANTREL_BAD_OPTIONS,
         "the size is 0 (144) or 48 to 512"},
        {"delay", picture, {0, {}, 0, 0, 0, 0, 0, 101, 0}, VANTREL_BAD_OPTIONS, "the delay is"},
        {"badge", picture, {0, {}, 0, 0, 0, 0, 0, 0, 15}, VANTREL_BAD_OPTIONS, "the badge is -1 (none), 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result made = make(artwork, c.bytes, c.options);
        EXPECT_EQ(made.error(), c.error);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix and leaves the rest of the wording free.
        EXPECT_EQ(made.reason().rfind(c.reason, 0), 0u) << made.reason();
        EXPECT_TRUE(made.bytes().empty());
    }
    // Artwork that is not there: no avatar, and the piece named.
    vantrel_artwork* none = vantrel_artwork_open((fs::temp_directory_path() / "no-artwork").c_str());
    // The missing folder comes to light here, when an avatar is made, and not as a check on
    // opening it.
    const Result without(
        vantrel_make_avatar(none, picture.data(), picture.size(), nullptr, nullptr, nullptr));
    EXPECT_EQ(without.error(), VANTREL_ARTWORK_MISSING);
    EXPECT_NE(without.reason().find("img/v1.bmp"), std::string::npos) << without.reason();
    vantrel_artwork_close(none);
}

TEST(WebApi, ReportsEveryFrameInOrder) {
    Artwork artwork;
    const Bytes picture = fixture();
    std::vector<int> frames;
    // Null options are accepted and mean the defaults. The lambda captures nothing, as a plain C
    // function pointer requires, so the vector reaches it through the context argument.
    const Result made(vantrel_make_avatar(
        artwork.artwork, picture.data(), picture.size(), nullptr,
        [](int frame, int count, void* context) {
            EXPECT_EQ(count, 30);
            static_cast<std::vector<int>*>(context)->push_back(frame);
        },
        &frames));
    ASSERT_EQ(made.error(), VANTREL_OK);
    std::vector<int> expected(30);
    // Frames are reported from 1 to 30, not from 0.
    for (int i = 0; i < 30; ++i) expected[i] = i + 1;
    EXPECT_EQ(frames, expected);
}

// RGBA pixel (x, y) of the panel.
Rgb at(const Bytes& panel, int x, int y) {
    // Rows are 144 pixels of 4 bytes from the top down, so (20, 100) starts at (100 * 144 + 20) *
    // 4 = 57680. The fourth byte, alpha, is left out.
    const std::size_t i = (static_cast<std::size_t>(y) * 144 + x) * 4;
    return {panel[i], panel[i + 1], panel[i + 2]};
}

TEST(WebApi, ThePanelShowsThePictureAsItsFitPlacesIt) {
    Artwork artwork;
    const Bytes bytes = fixture();
    vantrel_result* failed = nullptr;
    // On failure this returns null and stores a result that the caller must free; on success the
    // pointer stays null.
    vantrel_picture* picture = vantrel_picture_open(bytes.data(), bytes.size(), &failed);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(vantrel_picture_width(picture), 90);
    EXPECT_EQ(vantrel_picture_height(picture), 60);

    // Without a picture the panel shows the artwork alone, which gives the reference for the
    // pixels a picture must not cover.
    const Result empty(vantrel_panel(artwork.artwork, nullptr, nullptr));
    ASSERT_EQ(empty.error(), VANTREL_OK);
    ASSERT_EQ(empty.bytes().size(), 144u * 144u * 4u);

    const Result stretched(vantrel_panel(artwork.artwork, picture, nullptr));
    ASSERT_EQ(stretched.error(), VANTREL_OK);
    const Bytes shown = stretched.bytes();
    EXPECT_EQ(at(shown, 0, 70), at(empty.bytes(), 0, 70)) << "the ring is the background frame's";
    // Stretched, the red third ends near column 48 of 144, so columns 20 and 120 lie well to
    // either side of it. Row 100 is far below the green bar.
    EXPECT_EQ(at(shown, 20, 100), (Rgb{220, 20, 20}));
    EXPECT_EQ(at(shown, 120, 100), (Rgb{20, 20, 220}));
    EXPECT_NE(at(shown, 124, 16), (Rgb{20, 20, 220})) << "badge 1 covers the corner";

    // The centred square shows red on its left; dragged to the right-hand end, all blue.
    vantrel_square square{};
    // The largest square in 90 x 60 has side 60 and starts at (90 - 60) / 2 = 15. Its first 15
    // columns are still red, about a quarter of the panel.
    vantrel_centred_square(90, 60, &square);
    EXPECT_EQ(square.left, 15);
    EXPECT_EQ(square.size, 60);
    const vantrel_options centred{VANTREL_FIT_CROP, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 0};
    const Result middle(vantrel_panel(artwork.artwork, picture, &centred));
    ASSERT_EQ(middle.error(), VANTREL_OK);
    EXPECT_EQ(at(middle.bytes(), 20, 100), (Rgb{220, 20, 20}));
    // Dragging the picture left moves the square right. It stops at 90 - 60 = 30, exactly where
    // the blue begins, so column 20 turns blue.
    vantrel_moved_square(&square, -500, 0, 90, 60);  // the picture dragged far left
    EXPECT_EQ(square.left, 30);
    const vantrel_options crop{VANTREL_FIT_CROP, square, 0, 0, 0, 0, 0, 0, 0};
    const Result cropped(vantrel_panel(artwork.artwork, picture, &crop));
    ASSERT_EQ(cropped.error(), VANTREL_OK);
    EXPECT_EQ(at(cropped.bytes(), 20, 100), (Rgb{20, 20, 220}));
    // A hundred steps would shrink the square past nothing; it stops at one pixel.
    vantrel_zoomed_square(&square, 100, 90, 60);
    EXPECT_EQ(square.size, 1) << "zoomed in as far as it goes";

    vantrel_picture_close(picture);
    const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    // The same pointer is used again; it is still null from the successful open, so a value in it
    // now comes from this call.
    EXPECT_EQ(vantrel_picture_open(text.data(), text.size(), &failed), nullptr);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(vantrel_result_error(failed), VANTREL_NOT_A_PICTURE);
    vantrel_result_free(failed);
}

TEST(WebApi, ProposesTheWindowsName) {
    char* name = vantrel_proposed_name("photo.jpeg");
    EXPECT_STREQ(name, "photo.gif");
    // The name was allocated by the module and goes back through the module's own function.
    vantrel_free(name);
}

}  // namespace

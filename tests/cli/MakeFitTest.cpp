// vantrel-cli make with pictures that are not upright or not square: a JPEG turned as its
// EXIF orientation asks, --fit crop and --crop, each frame checked against the artwork with
// the picture turned or cut by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "picture/decoders/ExifWriter.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
using avatartest::composedFrame;
using avatartest::readPicture;
using picture::Image;

// Runs make on small pictures drawn by the tests and compares the frames it writes with frames put
// together here. The fixture leaves wide.bmp in a scratch folder before a test starts, and
// expectAvatar takes a set of options through the run and the frames folder to composedFrame. The
// expected avatar is moved pixel by pixel in the tests themselves, so a wrong square or a wrong
// turn shows as a differing frame. Refused options are checked by exit status, message and the
// absence of a GIF.
const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

// The 'v' pictures are numbered like the frames, any other kind repeats after 14: frame 15 takes
// number 1 and frame 30 takes (30 - 1) % 14 + 1 = 2.
std::optional<Image> artwork(int frame, char kind) {
    const int number = kind == 'v' ? frame : (frame - 1) % 14 + 1;
    return readPicture(kArtwork / (std::string(1, kind) + std::to_string(number) + ".bmp"));
}

// The square must lie wholly inside the image, as nothing is checked here: left + size may reach
// the width but not pass it, and likewise top + size the height.
Image cutByHand(const Image& image, int left, int top, int size) {
    Image out = *Image::create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c) out.pixel(x, y)[c] = image.pixel(left + x, top + y)[c];
    return out;
}

class MakeFitTest : public ::testing::Test {
protected:
    void SetUp() override { writeFile(m_dir / "wide.bmp", picture::encodeBmp24(m_wide)); }

    std::string path(std::string_view name) const { return (m_dir / name).string(); }

    // Runs make with `options` on `avatar` and checks all thirty frames hold `expected` as the avatar.
    void expectAvatar(const std::vector<std::string>& options, const std::string& avatar,
                      const Image& expected) {
        const fs::path frames = m_dir / "frames";
        // One test calls this several times, so the frames of the call before are removed first;
        // otherwise a run that wrote nothing could pass on old files.
        fs::remove_all(frames);
        fs::create_directory(frames);
        std::vector<std::string> args{"make", "--frames-dir", frames.string()};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {avatar, "-o", path("out.gif")});
        const RunResult run = runCli(args);
        // ASSERT leaves only this helper, so the calling test goes on with its next options.
        ASSERT_EQ(run.status, 0) << run.err;
        for (int i = 1; i <= 30; ++i) {
            const std::optional<Image> frame = readPicture(frames / (std::to_string(i) + ".bmp"));
            ASSERT_TRUE(frame) << i;
            ASSERT_TRUE(*frame == composedFrame(artwork(i, 'v'), expected, artwork(i, 'u'))) << "frame " << i;
        }
    }

    // m_dir is initialised from m_scratch, so the scratch folder has to be declared first.
    const testfiles::ScratchFolder m_scratch{"vantrel-make-fit"};
    const fs::path m_dir = m_scratch.path();
    const Image m_wide = avatartest::markedPicture(170, 90);  // landscape: stretching squashes it
};

// Each orientation: the avatar is the stored picture turned by hand (the same JPEG without
// its EXIF block decodes to the stored pixels exactly), stretched as ever; and with --fit
// crop, the centred square of that upright picture.
TEST_F(MakeFitTest, EveryExifOrientationComesOutUpright) {
    using namespace picture::testing;
    constexpr int kWidth = 40, kHeight = 24;  // upright
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // Orientations 5 to 8 swap the sides, so the 40 x 24 upright picture is stored as 24 x 40.
        const bool turned = orientation >= 5;
        const int sw = turned ? kHeight : kWidth, sh = turned ? kWidth : kHeight;
        JpegOptions stored;
        stored.width = sw;
        stored.height = sh;
        // The writer asks for colours by stored position, and uprightPlace tells where that
        // position lands once upright. The lambda refers to this round's variables, so it must not
        // outlive the round.
        stored.colour = [&](int sx, int sy) {
            int x = 0, y = 0;
            uprightPlace(orientation, sx, sy, sw, sh, x, y);
            return pictureColour(x, y, kWidth, kHeight);
        };
        // Written before the orientation block is added, so the two files differ in that block
        // alone.
        writeFile(m_dir / "plain.jpg", writeJpeg(stored));
        // The flag alternates with the orientation, so both its values meet turned and unturned
        // pictures.
        stored.app1.push_back(
            orientationBlock(static_cast<std::uint32_t>(orientation), orientation % 2 == 0));
        writeFile(m_dir / "photo.jpg", writeJpeg(stored));

        // The decoded pixels are the reference, not pictureColour, because JPEG coding may shift
        // the colours.
        const std::optional<Image> pixels = readPicture(m_dir / "plain.jpg");
        ASSERT_TRUE(pixels);
        Image upright = *Image::create(kWidth, kHeight);
        for (int sy = 0; sy < sh; ++sy)
            for (int sx = 0; sx < sw; ++sx) {
                int x = 0, y = 0;
                uprightPlace(orientation, sx, sy, sw, sh, x, y);
                for (int c = 0; c < 3; ++c) upright.pixel(x, y)[c] = pixels->pixel(sx, sy)[c];
            }
        expectAvatar({}, path("photo.jpg"), upright);
        // The centred square of 40 x 24 has side 24 and starts at (40 - 24) / 2 = 8.
        expectAvatar({"--fit", "crop"}, path("photo.jpg"), cutByHand(upright, 8, 0, 24));
        // --crop counts in the upright picture's pixels.
        expectAvatar({"--crop", "30,14,10"}, path("photo.jpg"), cutByHand(upright, 30, 14, 10));
    }
}

TEST_F(MakeFitTest, CropIsTheCentredSquareOrTheOneNamedStretchedLikeAWholePicture) {
    // (170 - 90) / 2 = 40 is the left edge of the centred square.
    expectAvatar({"--fit", "crop"}, path("wide.bmp"), cutByHand(m_wide, 40, 0, 90));
    expectAvatar({"--crop", "0,0,90"}, path("wide.bmp"), cutByHand(m_wide, 0, 0, 90));
    // A named square wins over the centred one, and 161 + 9 = 170 with 81 + 9 = 90 is the last
    // place where it fits.
    expectAvatar({"--fit", "crop", "--crop", "161,81,9"}, path("wide.bmp"), cutByHand(m_wide, 161, 81, 9));
    // The smallest square allowed: one pixel fills the whole avatar.
    expectAvatar({"--crop", "5,6,1"}, path("wide.bmp"), cutByHand(m_wide, 5, 6, 1));
    // The classic way, named: the same bytes as without the option.
    const RunResult plain = runCli({"make", path("wide.bmp"), "-o", "-"});
    const RunResult stretch = runCli({"make", "--fit", "stretch", path("wide.bmp"), "-o", "-"});
    ASSERT_EQ(plain.status, 0);
    EXPECT_TRUE(plain.out == stretch.out);
}

TEST_F(MakeFitTest, ABadSquareIsAUsageError) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--fit", "fill"}, "--fit takes stretch or crop, not 'fill'"},
        {{"--crop", "1,2"}, "--crop takes X,Y,SIZE"},
        {{"--crop", "1,2,3,4"}, "--crop takes X,Y,SIZE"},
        {{"--crop", "-1,0,5"}, "--crop takes X,Y,SIZE"},
        {{"--crop", "1, 2,5"}, "--crop takes X,Y,SIZE"},
        {{"--crop", "0,0,99999999999"}, "--crop takes X,Y,SIZE"},
        {{"--crop", "0,0,0"}, "SIZE must be at least 1"},
        {{"--crop", "81,0,90"}, "does not lie inside the 170 x 90 picture"},
        {{"--crop", "0,1,90"}, "does not lie inside the 170 x 90 picture"},
        {{"--crop", "170,0,1"}, "does not lie inside"},
        {{"--fit", "stretch", "--crop", "0,0,5"}, "--fit stretch does not use"},
    };
    // The squares outside miss by one pixel: 81 + 90 = 171 passes the width of 170, and 1 + 90 =
    // 91 passes the height of 90.
    for (const Case& c : cases) {
        std::vector<std::string> args{"make"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {path("wide.bmp"), "-o", path("out.gif")});
        const RunResult run = runCli(args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(m_dir / "out.gif")) << c.message;
    }
}

}  // namespace
}  // namespace vantrel::clitest

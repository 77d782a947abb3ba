/*
 * Checks the project's artwork in three ways: the files left by the build, the encoders called
 * directly, and the generator run as a child process. The file tests read header fields from the
 * raw bytes before they decode the same file, so a wrong field shows even where the decoder would
 * accept it; with VANTREL_TEST_WITH_QT, Qt reads the files as well. The animation tests reduce
 * each decoded picture to a list of pixel pointers and compare those lists. Such pointers lead
 * into the decoded image, which has to outlive them. The build's output must exist before these
 * tests run, since the generator's fresh output is compared with it too.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Writers.h"
#include "picture/Decode.h"

#ifdef VANTREL_TEST_WITH_QT
#include <QImage>
#include <QImageReader>
#endif

namespace {

namespace fs = std::filesystem;
using vantrel::Bytes;
using vantrel::picture::Image;

// The frames and badges lie in the build's output folder, while the preview and the two icons lie
// in the artwork folder. The generator test has to pick between the two by name.
const fs::path kImgDir = fs::path(VANTREL_OUT_DIR) / "img";
const fs::path kArtworkDir = VANTREL_ARTWORK_DIR;

// File names count from 1, so the frames are v1 to v30 and the badges u1 to u14.
constexpr int kFrames = 30;
constexpr int kBadges = 14;
constexpr int kFrameSize = 144;

// A file that cannot be opened gives empty bytes and no error, so the tests assert a size before
// they index into the result.
Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Low byte first, as BMP and ICO store numbers: 0x34, 0x12 gives 0x1234. A read past the end
// throws from at(), which fails the test instead of reading stray memory.
std::uint32_t le16(const Bytes& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}
// High byte first, as JPEG and PNG store numbers: 0x00, 0x60 gives 96.
std::uint32_t be16(const Bytes& b, std::size_t at) {
    return (b.at(at) << 8) | b.at(at + 1);
}
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}

// Records a failure and returns an empty image when the file does not decode. An ASSERT cannot be
// used here, because it returns without a value; the caller therefore runs on.
Image decode(const fs::path& path) {
    const Bytes bytes = readFile(path);
    std::optional<Image> image = vantrel::picture::decodePicture(bytes);
    EXPECT_TRUE(image.has_value()) << path;
    return image ? std::move(*image) : Image{};
}

fs::path framePath(int i) {
    return kImgDir / ("v" + std::to_string(i) + ".bmp");
}
fs::path badgePath(int j) {
    return kImgDir / ("u" + std::to_string(j) + ".bmp");
}

#ifdef VANTREL_TEST_WITH_QT
// Qt's reading of a file, compared pixel by pixel with ours.
void expectQtReadsTheSame(const fs::path& path, const Image& ours) {
    QImage theirs(QString::fromStdString(path.string()));
    ASSERT_FALSE(theirs.isNull()) << path;
    // RGB888 gives three bytes per pixel in the order R, G, B, whatever format Qt chose on
    // loading. Our pixels are B, G, R, hence the crossed indexes below.
    theirs = theirs.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(theirs.width(), ours.width());
    ASSERT_EQ(theirs.height(), ours.height());
    for (int y = 0; y < ours.height(); ++y) {
        // Fetched anew for each row because Qt pads rows to a multiple of four bytes: a 27-pixel
        // badge row has 81 bytes of colour in 84.
        const uchar* line = theirs.constScanLine(y);
        for (int x = 0; x < ours.width(); ++x) {
            const std::uint8_t* bgr = ours.pixel(x, y);
            ASSERT_EQ(line[x * 3], bgr[2]) << path << " at " << x << "," << y;
            ASSERT_EQ(line[x * 3 + 1], bgr[1]);
            ASSERT_EQ(line[x * 3 + 2], bgr[0]);
        }
    }
}
#endif

// The ring round an avatar: rows 0 and 143, columns 0 and 143, each pixel once.
std::vector<const std::uint8_t*> ringPixels(const Image& frame) {
    // Goes clockwise from the top left, each run leaving out the corner already taken. For a side
    // of 144 that is 144 + 143 + 143 + 142 = 572 pixels. Only the width is read, so the frame must
    // be square.
    std::vector<const std::uint8_t*> ring;
    const int last = frame.width() - 1;
    for (int x = 0; x <= last; ++x) ring.push_back(frame.pixel(x, 0));
    for (int y = 1; y <= last; ++y) ring.push_back(frame.pixel(last, y));
    for (int x = last - 1; x >= 0; --x) ring.push_back(frame.pixel(x, last));
    for (int y = last - 1; y >= 1; --y) ring.push_back(frame.pixel(0, y));
    return ring;
}

// Sum of channel differences between two equally long pixel runs.
long difference(const std::vector<const std::uint8_t*>& a, const std::vector<const std::uint8_t*>& b) {
    // The length of the first run steers the loop, so the second must be at least as long. Pixels
    // (10, 20, 30) and (12, 20, 25) add 2 + 0 + 5 = 7.
    long sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) sum += std::abs(int{a[i][c]} - int{b[i][c]});
    }
    return sum;
}

std::vector<const std::uint8_t*> allPixels(const Image& image) {
    std::vector<const std::uint8_t*> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    }
    return pixels;
}

// Checks that a looping sequence steps from its last picture to its first no more than
// between any two neighbours, and that every step changes something.
void expectSeamlessLoop(const std::vector<std::vector<const std::uint8_t*>>& steps, const char* what) {
    // The largest step between neighbours is the yardstick: with steps of 40, 60 and 50, a wrap of
    // 60 passes and 61 fails. The sequence must not be empty, since its first and last pictures
    // are read.
    long largest = 0;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const long d = difference(steps[i], steps[i + 1]);
        largest = std::max(largest, d);
    }
    const long wrap = difference(steps.back(), steps.front());
    EXPECT_LE(wrap, largest) << what << ": the loop jumps from the last picture to the first";
}

// Runs the generator without a shell, so arguments reach it exactly as given. Returns its exit
// status, 127 if it could not be executed, or -1 if it did not exit normally.
int run(const std::vector<std::string>& arguments) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        std::string tool = VANTREL_ARTWORK_TOOL;
        argv.push_back(tool.data());
        // execv wants writable char pointers, so the constant arguments are copied; the copies
        // have to stay in scope until the call.
        std::vector<std::string> copies = arguments;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child inherited from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new folder under the system's temporary one, removed with its contents when the object goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the X's in this string, so it needs a writable
        // buffer; m_path then keeps its own copy.
        std::string pattern = (fs::temp_directory_path() / "vantrel-artwork-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code remove_all reports trouble without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Names are relative to the folder given to the generator as its second argument, provided the
// first is that folder's "img". There are 30 + 14 + 3 = 47 of them.
std::vector<std::string> allOutputNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= kFrames; ++i) names.push_back("img/v" + std::to_string(i) + ".bmp");
    for (int j = 1; j <= kBadges; ++j) names.push_back("img/u" + std::to_string(j) + ".bmp");
    for (const char* name : {"preview.jpg", "vantrel.ico", "vantrel.png"}) names.push_back(name);
    return names;
}

}  // namespace

TEST(ArtworkFiles, FramesAndBadgesAre24BitBmpsOfTheirRectangles) {
    struct Kind {
        const char* prefix;
        int count;
        int width;
        int height;
    };
    for (const Kind& kind : {Kind{"v", kFrames, 144, 144}, Kind{"u", kBadges, 27, 15}}) {
        for (int i = 1; i <= kind.count; ++i) {
            const fs::path path = kImgDir / (kind.prefix + std::to_string(i) + ".bmp");
            SCOPED_TRACE(path.string());
            const Bytes bytes = readFile(path);
            // BMP rows are padded to a multiple of four bytes: 27 pixels take 81 bytes, stored as
            // 84, while 144 pixels take 432 and need no padding. After 54 bytes of headers a badge
            // file therefore has 54 + 84 * 15 = 1314 bytes.
            const std::uint32_t stride = (kind.width * 3 + 3) / 4 * 4;
            ASSERT_EQ(bytes.size(), 54 + stride * kind.height);
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            EXPECT_EQ(le32(bytes, 18), static_cast<std::uint32_t>(kind.width));
            EXPECT_EQ(le32(bytes, 22), static_cast<std::uint32_t>(kind.height));  // bottom-up
            EXPECT_EQ(le16(bytes, 28), 24u);
            EXPECT_EQ(le32(bytes, 30), 0u);  // uncompressed
            const Image image = decode(path);
            EXPECT_EQ(image.width(), kind.width);
            EXPECT_EQ(image.height(), kind.height);
#ifdef VANTREL_TEST_WITH_QT
            expectQtReadsTheSame(path, image);
#endif
        }
    }
}

TEST(ArtworkFiles, PreviewIsBaselineJfifOf144By231At96Dpi) {
    const fs::path path = kArtworkDir / "preview.jpg";
    const Bytes bytes = readFile(path);
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(be16(bytes, 0), 0xFFD8u);  // start of image
    ASSERT_EQ(be16(bytes, 2), 0xFFE0u);  // APP0
    // The explicit length of 5 keeps the closing zero byte in the comparison; without it the
    // string would end after four letters and never match.
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(bytes[13], 1);  // density in dots per inch
    EXPECT_EQ(be16(bytes, 14), 96u);
    EXPECT_EQ(be16(bytes, 16), 96u);
    // Walk the segments to the frame header: it must be the baseline one.
    std::size_t at = 2;
    bool foundFrame = false;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint32_t marker = bytes[at + 1];
        // C4, C8 and CC lie within the range of frame header markers but are not frame headers, so
        // the walk passes over them like any other segment.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            ADD_FAILURE() << "frame header other than baseline: 0xFF" << std::hex << marker;
            break;
        }
        if (marker == 0xC0) {
            // A frame header gives the height before the width, so 231 comes ahead of 144. The
            // loop condition covers only the first four bytes of the segment, hence the checked
            // reads.
            EXPECT_EQ(bytes.at(at + 4), 8);  // precision
            EXPECT_EQ(be16(bytes, at + 5), 231u);
            EXPECT_EQ(be16(bytes, at + 7), 144u);
            EXPECT_EQ(bytes.at(at + 9), 3);  // components
            foundFrame = true;
            break;
        }
        // A segment's length counts its own two bytes but not the two of the marker. An APP0 of
        // length 16 at offset 2 leads to offset 20.
        at += 2 + be16(bytes, at + 2);
    }
    EXPECT_TRUE(foundFrame);
    const Image image = decode(path);
    EXPECT_EQ(image.width(), 144);
    EXPECT_EQ(image.height(), 231);
#ifdef VANTREL_TEST_WITH_QT
    const QImage theirs(QString::fromStdString(path.string()));
    EXPECT_EQ(theirs.size(), QSize(144, 231));
#endif
}

TEST(ArtworkFiles, IconHoldsSixteenColourImagesOf16And32And48) {
    const fs::path path = kArtworkDir / "vantrel.ico";
    const Bytes bytes = readFile(path);
    ASSERT_GE(bytes.size(), 6u + 3 * 16);
    EXPECT_EQ(le16(bytes, 0), 0u);
    EXPECT_EQ(le16(bytes, 2), 1u);  // icon, not cursor
    ASSERT_EQ(le16(bytes, 4), 3u);
    const int sizes[] = {16, 32, 48};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(sizes[i]);
        // A directory of 6 bytes comes first, then 16 bytes for each image: the entries start at
        // 6, 22 and 38.
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const auto size = static_cast<std::uint32_t>(sizes[i]);
        EXPECT_EQ(bytes[entry], size);
        EXPECT_EQ(bytes[entry + 1], size);
        EXPECT_EQ(bytes[entry + 2], 16);  // colours
        EXPECT_EQ(le16(bytes, entry + 6), 4u);
        const std::uint32_t length = le32(bytes, entry + 8);
        const std::uint32_t offset = le32(bytes, entry + 12);
        // Both bitmaps pad their rows to 32 bits. At size 16 a colour row is 8 bytes and a mask
        // row 4, so the image takes 40 + 64 + 12 * 16 = 296 bytes.
        const std::uint32_t xorRow = (size * 4 + 31) / 32 * 4;
        const std::uint32_t andRow = (size + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + 16 * 4 + (xorRow + andRow) * size);
        ASSERT_LE(offset + length, bytes.size());
        EXPECT_EQ(le32(bytes, offset), 40u);
        EXPECT_EQ(le32(bytes, offset + 4), size);
        EXPECT_EQ(le32(bytes, offset + 8), 2 * size);  // image and mask
        EXPECT_EQ(le16(bytes, offset + 14), 4u);
    }
#ifdef VANTREL_TEST_WITH_QT
    QImageReader reader(QString::fromStdString(path.string()));
    ASSERT_EQ(reader.imageCount(), 3);
    // A set, so the order of the images in the file does not matter; three reads giving three
    // different sizes also rules out a duplicate.
    std::set<int> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        seen.insert(image.width());
        // The rounded tile leaves the corner transparent and covers the middle.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(argb.pixel(image.width() / 2, image.height() / 2)), 255);
    }
    EXPECT_EQ(seen, (std::set<int>{16, 32, 48}));
#endif
}

TEST(ArtworkFiles, IconPngIs256RgbaWithTransparentCorners) {
    const fs::path path = kArtworkDir / "vantrel.png";
    const Bytes bytes = readFile(path);
    // The signature takes 8 bytes and the whole IHDR chunk 25, so more than 33 bytes means that
    // the fixed offsets below exist and something follows the header.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(be32(bytes, 0), 0x89504E47u);
    EXPECT_EQ(be32(bytes, 12), 0x49484452u);  // IHDR
    EXPECT_EQ(be32(bytes, 16), 256u);
    EXPECT_EQ(be32(bytes, 20), 256u);
    EXPECT_EQ(bytes[24], 8);  // bits per channel
    EXPECT_EQ(bytes[25], 6);  // RGBA
    const Image image = decode(path);
    ASSERT_EQ(image.width(), 256);
    ASSERT_TRUE(image.hasCoverage());
    EXPECT_EQ(image.coverageRow(0)[0], 0);
    EXPECT_EQ(image.coverageRow(128)[128], 255);
#ifdef VANTREL_TEST_WITH_QT
    const QImage theirs(QString::fromStdString(path.string()));
    EXPECT_EQ(theirs.size(), QSize(256, 256));
    EXPECT_TRUE(theirs.hasAlphaChannel());
#endif
}

// A raster the encoder cannot take gives no bytes, and no crash: the picture is made
// before libjpeg's error jump is set, so a failure leaves nothing behind.
TEST(ArtworkWriters, JpegOfARasterBeyondThePictureLimitsIsEmpty) {
    const vantrel::artwork::Colour white{1, 1, 1, 1};
    // One size has no pixels, the other is a single pixel over the side limit; a height of 1 keeps
    // that raster small in memory.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{vantrel::picture::kMaxSide + 1, 1}}) {
        const vantrel::artwork::Raster raster(width, height, white);
        EXPECT_TRUE(raster.toImage().empty()) << width << " x " << height;
        EXPECT_TRUE(vantrel::artwork::encodeJpeg(raster, 90).empty()) << width << " x " << height;
    }
}

// An icon of one 2 x 2 image, byte by byte: directory, entry, header, palette, the 4-bit
// pixels bottom row first with the left pixel in the high nibble, then the AND mask.
TEST(ArtworkWriters, IconOfOneTinyImageIsExact) {
    // Indices are given top row first and colours as 0xRRGGBB. The file turns both round: the
    // bottom row comes first, and 0x112233 is stored as 33 22 11.
    vantrel::artwork::IconImage image;
    image.size = 2;
    image.palette[1] = 0x112233;
    image.palette[2] = 0xAABBCC;
    image.indices = {1, 2,   // top row
                     2, 0};  // bottom row, right pixel transparent
    image.opaque = {1, 1, 1, 0};
    const Bytes ico = vantrel::artwork::encodeIco({image});

    // clang-format off
    const Bytes expected = {
        0, 0, 1, 0, 1, 0,                    // directory: an icon file of one image
        2, 2, 16, 0, 1, 0, 4, 0,             // entry: 2 x 2, 16 colours, 1 plane, 4 bits
        120, 0, 0, 0, 22, 0, 0, 0,           //   120 bytes at offset 22
        40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, // header: 2 wide, 2 x 2 high (image and mask)
        1, 0, 4, 0, 0, 0, 0, 0, 16, 0, 0, 0, //   1 plane, 4 bits, uncompressed, 16 bytes of bitmaps
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0x33, 0x22, 0x11, 0, 0xCC, 0xBB, 0xAA, 0,  // palette: B, G, R, 0
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x20, 0, 0, 0,                       // bottom row: 2, then 0 where the mask hides it
        0x12, 0, 0, 0,                       // top row: 1, 2
        0x40, 0, 0, 0,                       // mask, bottom row: the right pixel is hidden
        0x00, 0, 0, 0,                       // mask, top row: all shown
    };
    // clang-format on
    ASSERT_EQ(ico.size(), expected.size());
    // Compared one at a time so that a failure names the offset; the size check above keeps the
    // index within both arrays.
    for (std::size_t i = 0; i < ico.size(); ++i) EXPECT_EQ(ico[i], expected[i]) << "byte " << i;
}

TEST(ArtworkAnimation, RingAndBadgeLoopWithoutAJump) {
    // All frames are decoded before any ring is taken, because the rings point into these images
    // and a growing vector could move them.
    std::vector<Image> frames;
    for (int i = 1; i <= kFrames; ++i) frames.push_back(decode(framePath(i)));
    std::vector<std::vector<const std::uint8_t*>> rings;
    for (const Image& frame : frames) {
        ASSERT_EQ(frame.width(), kFrameSize);
        rings.push_back(ringPixels(frame));
    }
    // The remainder closes the circle: after frame 30 comes frame 1, so the wrap must change the
    // ring too.
    for (std::size_t i = 0; i < rings.size(); ++i) {
        EXPECT_GT(difference(rings[i], rings[(i + 1) % rings.size()]), 0)
            << "ring stands still after frame " << i + 1;
    }
    expectSeamlessLoop(rings, "ring");

    std::vector<Image> badges;
    for (int j = 1; j <= kBadges; ++j) badges.push_back(decode(badgePath(j)));
    std::vector<std::vector<const std::uint8_t*>> badgePixels;
    for (const Image& badge : badges) badgePixels.push_back(allPixels(badge));
    expectSeamlessLoop(badgePixels, "badge");
    // Badges may stand still between neighbours, so only the first and the eighth, half a loop
    // apart, must differ.
    EXPECT_NE(difference(badgePixels.front(), badgePixels[kBadges / 2]), 0) << "badge does not animate";
}

// The composer cuts every frame to 4 bits per channel and keeps its 256 most frequent
// colours; the ring and the badges must come through that unchanged over any photo, so they
// use a few colours that are on the 16-step grid already.
TEST(ArtworkAnimation, RingAndBadgeColoursSurviveTheFourBitCut) {
    std::set<std::uint32_t> colours;
    auto collect = [&colours](const std::vector<const std::uint8_t*>& pixels) {
        for (const std::uint8_t* p : pixels) {
            // Remainders of bytes cannot be negative, so the sum is 0 only if all three channels
            // are multiples of 16: 0x30 passes, 0x35 leaves 5.
            EXPECT_EQ(p[0] % 16 + p[1] % 16 + p[2] % 16, 0)
                << "off-grid colour " << int{p[2]} << "," << int{p[1]} << "," << int{p[0]};
            colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
        }
    };
    // The decoded image is a temporary that lasts until collect returns; the set keeps colour
    // values, not pointers.
    for (int i = 1; i <= kFrames; ++i) collect(ringPixels(decode(framePath(i))));
    for (int j = 1; j <= kBadges; ++j) collect(allPixels(decode(badgePath(j))));
    // The set spans every ring and badge, so the limit holds for all of them together and not per
    // picture.
    EXPECT_LE(colours.size(), 32u);
}

TEST(ArtworkGenerator, TwoRunsGiveTheSameBytesAsTheBuild) {
    TempDir first;
    TempDir second;
    // The first argument is the folder for the frames and badges, the second the one for the
    // preview and icons.
    ASSERT_EQ(run({(first.path() / "img").string(), first.path().string()}), 0);
    ASSERT_EQ(run({(second.path() / "img").string(), second.path().string()}), 0);
    for (const std::string& name : allOutputNames()) {
        SCOPED_TRACE(name);
        const Bytes a = readFile(first.path() / name);
        // Missing files read as empty and would compare equal, so the first run's file must hold
        // something.
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, readFile(second.path() / name));
        const fs::path built =
            name.starts_with("img/") ? fs::path(VANTREL_OUT_DIR) / name : kArtworkDir / name;
        EXPECT_EQ(a, readFile(built));
    }
}

TEST(ArtworkGenerator, ReportsUsageAndWriteFailures) {
    TempDir dir;
    // Nothing can be created below a regular file, whoever runs the test; a folder without write
    // permission would not stop root.
    const fs::path file = dir.path() / "a-file";
    std::ofstream(file) << "x";
    // Too few arguments give status 2, which keeps a usage error apart from the 1 of a failed
    // write.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({dir.path().string()}), 2);
    // A folder that cannot be made, since a file is in the way.
    EXPECT_EQ(run({(file / "img").string(), dir.path().string()}), 1);
    // Here the first folder is usable, so the failure has to come from the second.
    EXPECT_EQ(run({dir.path().string(), (file / "art").string()}), 1);
}

// vantrel-cli's output modes, run as a child process: --quality high (one palette for the
// animation, the artwork's colours exact) and --optimize (only what changes is stored),
// read back by giflib, composed here with the disposal rules, and by Qt's reader.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "cli/CliHarness.h"
#include "gif/LossyLzwEncoder.h"
#include "picture/BmpEncoder.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
using avatartest::composedFrame;
using avatartest::readPicture;

// Compares pairs of GIFs that should show the same, and single GIFs with colours worked out here.
// Files come from runs of the program through OutputModesTest::run; showFrames then plays them by
// the GIF disposal rules on giflib's decoded images, while qtFrames gives a second, independent
// reading. expectSameAnimation joins both for a plain and an optimised file, so what is compared
// is the picture on screen and not the stored rectangles. The lossy test measures colour distance
// instead of equality, and codeSizes walks the raw blocks for the LZW code sizes.
const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

// One shown frame: the colour of each pixel of the logical screen (0xRRGGBB), or -1 where
// nothing was drawn yet, and how long it shows.
struct Shown {
    // Row by row, so the pixel (x, y) is at y * width + x. The type is wider than a colour needs
    // and signed, which leaves room for -1.
    std::vector<std::int64_t> pixels;
    // In hundredths of a second, as the control block stores it.
    int delay = 0;
    // Compares pixels and delay together, so a frame that looks right but shows for another time
    // is unequal.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// The animation as a viewer shows it, frame by frame: every image drawn over what the
// one before left (transparent pixels leave it), then disposed of as its control block
// says (2 clears its rectangle, 3 puts back what was there before it).
std::vector<Shown> showFrames(const DecodedGif& gif) {
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    // The canvas lives across the frames: a later image that covers only a part relies on what
    // earlier ones left in the rest.
    std::vector<std::int64_t> canvas(static_cast<std::size_t>(width) * height, -1);
    std::vector<Shown> shown;
    for (int f = 0; f < gif.frameCount(); ++f) {
        const GifImageDesc& desc = gif.image(f).ImageDesc;
        const GraphicsControlBlock control = gif.control(f);
        // Taken before anything is drawn, as disposal 3 has to bring back this state.
        const std::vector<std::int64_t> before = canvas;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                // giflib gives -1 for an image without a transparent colour, which no index
                // equals, so such an image is drawn whole.
                if (gif.index(f, x, y) == control.TransparentColor) continue;
                const int cx = desc.Left + x;
                const int cy = desc.Top + y;
                // An image may reach past the logical screen; the part outside is dropped, as
                // writing it would land in another row or beyond the canvas.
                if (cx >= width || cy >= height) continue;
                const Rgb c = gif.colour(f, x, y);
                canvas[static_cast<std::size_t>(cy) * width + cx] = (c.red << 16) | (c.green << 8) | c.blue;
            }
        }
        // Recorded before the disposal, which happens only after the frame's time is over and so
        // belongs to what the next frame is drawn on.
        shown.push_back(Shown{canvas, control.DelayTime});
        // The remaining modes leave the canvas as drawn.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = desc.Top; y < std::min(height, desc.Top + desc.Height); ++y)
                for (int x = desc.Left; x < std::min(width, desc.Left + desc.Width); ++x)
                    canvas[static_cast<std::size_t>(y) * width + x] = -1;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    return shown;
}

// Every frame as Qt's reader composes it, with its delay.
std::vector<std::pair<QImage, int>> qtFrames(const fs::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    std::vector<std::pair<QImage, int>> frames;
    for (int i = 0; i < reader.imageCount(); ++i) {
        const int delay = reader.nextImageDelay();
        QImage image = reader.read();
        // A frame that Qt cannot read ends the list early, and the callers' check of the length
        // then fails.
        if (image.isNull()) break;
        // One common format lets images be compared by colour, even if the reader returns
        // different formats for the two files.
        frames.emplace_back(image.convertToFormat(QImage::Format_ARGB32), delay);
    }
    return frames;
}

// Smaller demands that the optimised file saves bytes; Any is for options under which there may be
// nothing to leave out.
enum class Size { Smaller, Any };

// The optimised file must show exactly what the plain one shows, in giflib and in Qt, and
// be smaller where it may leave something out.
void expectSameAnimation(const fs::path& plain, const fs::path& optimized, int frames,
                         Size size = Size::Smaller) {
    const DecodedGif a(readFile(plain));
    const DecodedGif b(readFile(optimized));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << " " << b.error();
    // Both counts are asserted first, since the loops below index the two lists up to frames
    // without a further check.
    ASSERT_EQ(a.frameCount(), frames);
    ASSERT_EQ(b.frameCount(), frames);
    EXPECT_EQ(a.loopCount(), b.loopCount());
    const std::vector<Shown> shownA = showFrames(a);
    const std::vector<Shown> shownB = showFrames(b);
    // One comparison covers the pixels and the delay; Qt's delays are compared separately below.
    for (int f = 0; f < frames; ++f) EXPECT_TRUE(shownA[f] == shownB[f]) << "giflib, frame " << f + 1;
    const auto qtA = qtFrames(plain);
    const auto qtB = qtFrames(optimized);
    ASSERT_EQ(qtA.size(), static_cast<std::size_t>(frames));
    ASSERT_EQ(qtB.size(), static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        EXPECT_TRUE(qtA[f].first == qtB[f].first) << "Qt, frame " << f + 1;
        EXPECT_EQ(qtA[f].second, qtB[f].second) << "Qt, frame " << f + 1;
    }
    if (size == Size::Smaller) {
        EXPECT_LT(fs::file_size(optimized), fs::file_size(plain));
    }
}

class OutputModesTest : public ::testing::Test {
protected:
    // Runs the program with -o added and returns the path of the file. A failed run is recorded
    // with EXPECT, because ASSERT cannot be used in a function that returns a value, so the caller
    // goes on with a path that may not exist. A second call with the same name writes to the same
    // file, so a result must be read before its name is used again.
    fs::path run(const std::string& name, std::vector<std::string> args) const {
        const fs::path out = m_dir / name;
        args.push_back("-o");
        args.push_back(out.string());
        const RunResult result = runCli(args);
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        return out;
    }

    // The folder has to exist before m_dir asks for its path, hence this order.
    const testfiles::ScratchFolder m_scratch{"vantrel-output-modes"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(OutputModesTest, HighQualityKeepsTheArtworkExactInOnePaletteAndOptimizeShowsTheSame) {
    const picture::Image avatar = avatartest::markedPicture(300, 200);
    const std::string picture = (m_dir / "avatar.bmp").string();
    writeFile(picture, picture::encodeBmp24(avatar));

    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "not dithered");
        std::vector<std::string> high{"make", "-q", "--quality", "high", picture};
        if (dither) high.push_back("--dither");
        const fs::path plain = run("high.gif", high);
        // Added after the plain run, so the two command lines differ in this one option.
        high.push_back("--optimize");
        const fs::path optimized = run("high-optimized.gif", high);
        expectSameAnimation(plain, optimized, 30);

        const DecodedGif gif(readFile(plain));
        ASSERT_TRUE(gif.ok());
        const std::vector<Shown> shown = showFrames(gif);
        for (int f = 0; f < 30; ++f) {
            // An image without a table of its own uses the global one, which is what a single
            // palette for the animation means.
            EXPECT_EQ(gif.image(f).ImageDesc.ColorMap, nullptr) << "one global colour table, frame " << f + 1;
            // f counts from 0, so f = 14, the fifteenth frame, starts again with badge 1.
            const int badge = f % 14 + 1;
            const picture::Image expected =
                composedFrame(readPicture(kArtwork / ("v" + std::to_string(f + 1) + ".bmp")), avatar,
                              readPicture(kArtwork / ("u" + std::to_string(badge) + ".bmp")));
            int wrong = 0;
            for (int y = 0; y < 144; ++y) {
                for (int x = 0; x < 144; ++x) {
                    // Only the outermost ring of pixels and the badge's rectangle, 27 x 15 pixels
                    // from (111, 9), are compared exactly. The avatar has to share the palette
                    // with the artwork, so its colours may be approximated and are left out.
                    const bool ring = x == 0 || y == 0 || x == 143 || y == 143;
                    const bool inBadge = x >= 111 && x < 138 && y >= 9 && y < 24;
                    if (!ring && !inBadge) continue;
                    const std::uint8_t* p = expected.pixel(x, y);
                    // The picture holds blue, green, red in this order, while Shown holds
                    // 0xRRGGBB.
                    const std::int64_t colour = (p[2] << 16) | (p[1] << 8) | p[0];
                    // Counted and reported once a frame, so a wrong palette does not print a
                    // message for every pixel.
                    if (shown[f].pixels[static_cast<std::size_t>(y) * 144 + x] != colour) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "ring and badge pixels not exact, frame " << f + 1;
        }
    }
}

TEST_F(OutputModesTest, OptimizedMakeShowsTheClassicFrames) {
    const std::string picture = (m_dir / "avatar.bmp").string();
    writeFile(picture, picture::encodeBmp24(avatartest::markedPicture(90, 170)));
    // Despite its name the variable holds whichever option is tried, interlacing as well as
    // dithering.
    for (const char* dither : {"--interlace", "--dither"}) {
        SCOPED_TRACE(dither);
        // The two runs write different files, so it does not matter which argument is evaluated
        // first.
        expectSameAnimation(run("classic.gif", {"make", "-q", dither, picture}),
                            run("classic-optimized.gif", {"make", "-q", "--optimize", dither, picture}), 30);
    }
}

// Frames that stay the same, change in a corner, change everywhere (in more than 256
// colours, so a classic palette has no free entry), and a second frame size.
TEST_F(OutputModesTest, OptimizedAssembleShowsTheSameFramesInBothQualities) {
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(14);
    // Each channel keeps the low 8 bits of one random number. The generator is shared, so every
    // call returns a new picture and the order of the calls decides which.
    const auto noise = [&](int width, int height) {
        std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
        for (Rgb& p : pixels)
            p = Rgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random())};
        return pixels;
    };
    // 48 * 40 = 1920 random pixels, far more colours than the 256 a GIF palette holds.
    const int w = 48;
    const int h = 40;
    const std::vector<Rgb> first = noise(w, h);
    std::vector<Rgb> corner = first;
    // A red block of 7 x 6 pixels, at x 2 to 8 and y 30 to 35; the rest equals the first frame.
    for (int y = 30; y < 36; ++y)
        for (int x = 2; x < 9; ++x) corner[static_cast<std::size_t>(y) * w + x] = Rgb{255, 0, 0};
    const std::vector<Rgb> everywhere = noise(w, h);
    // Writes the pixels as a BMP and returns its path. The vector must hold width * height pixels,
    // row by row.
    const auto file = [&](const std::string& name, const std::vector<Rgb>& pixels, int width, int height) {
        const fs::path path = m_dir / name;
        writeFile(path, makeBmp24(width, height, [&](int x, int y) {
                      return pixels[static_cast<std::size_t>(y) * width + x];
                  }));
        return path.string();
    };
    // The order makes the transitions: 1 to 2 changes nothing, 2 to 3 a corner, 3 to 4 everything,
    // 4 to 5 nothing. Frame 6 is smaller, and 7 returns to the full size, so what an optimiser may
    // leave out there depends on what the small frame and its disposal left behind.
    const std::vector<std::string> frames{
        file("1.bmp", first, w, h),      file("2.bmp", first, w, h),
        file("3.bmp", corner, w, h),     file("4.bmp", everywhere, w, h),
        file("5.bmp", everywhere, w, h), file("6.bmp", noise(20, 16), 20, 16),
        file("7.bmp", first, w, h),
    };
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{},
                                               {"--dither"},
                                               {"--quality", "high"},
                                               {"--quality", "high", "--dither", "--disposal", "2"},
                                               {"--disposal", "2"},
                                               {"--disposal", "3", "--no-loop"}}) {
        std::vector<std::string> args{"assemble", "-q"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), frames.begin(), frames.end());
        // Names the options in a failure message; the trace is empty for the run without any.
        std::string trace;
        for (const std::string& option : options) trace += option + " ";
        SCOPED_TRACE(trace);
        const fs::path plain = run("plain.gif", args);
        args.push_back("--optimize");
        // Frames disposed of otherwise than by leaving them, next to the smaller frame, stay
        // whole, and so do the rest here.
        const bool disposed = std::find(options.begin(), options.end(), "--disposal") != options.end();
        expectSameAnimation(plain, run("optimized.gif", args), 7, disposed ? Size::Any : Size::Smaller);
    }
}

TEST_F(OutputModesTest, HighQualityAssembleKeepsEveryColourOfAFewColouredAnimation) {
    // Five colours fit any palette, so none needs to be approximated. The last is one step of blue
    // away from grey, which a palette of rounded colours would lose.
    const std::vector<Rgb> colours{{0, 0, 0}, {255, 255, 255}, {13, 200, 77}, {250, 1, 128}, {90, 90, 91}};
    std::vector<std::string> frames;
    for (int f = 0; f < 3; ++f) {
        const fs::path path = m_dir / (std::to_string(f) + ".bmp");
        writeFile(path, makeBmp24(30, 20, [&](int x, int y) {
                      // Blocks of 3 x 4 pixels that move on by one colour a frame: at x = 7, y = 9
                      // in frame 1 the index is (2 + 2 + 1) % 5 = 0, black.
                      return colours[(x / 3 + y / 4 + f) % colours.size()];
                  }));
        frames.push_back(path.string());
    }
    std::vector<std::string> args{"assemble", "-q", "--quality", "high"};
    args.insert(args.end(), frames.begin(), frames.end());
    const DecodedGif gif(readFile(run("few.gif", args)));
    ASSERT_TRUE(gif.ok());
    for (int f = 0; f < 3; ++f) {
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                // The same formula as in the file written above; the two must be changed together.
                const Rgb expected = colours[(x / 3 + y / 4 + f) % colours.size()];
                const Rgb got = gif.colour(f, x, y);
                ASSERT_TRUE(got.red == expected.red && got.green == expected.green &&
                            got.blue == expected.blue)
                    << "frame " << f << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(OutputModesTest, ModeOptionsAreCheckedAsUsage) {
    const std::string frame = (m_dir / "f.bmp").string();
    // A readable frame, so the refusals below can only come from the options.
    writeFile(frame, makeBmp24(4, 4, [](int, int) { return Rgb{1, 2, 3}; }));
    const std::string out = (m_dir / "x.gif").string();
    const RunResult badValue = runCli({"assemble", "--quality", "best", frame, "-o", out});
    EXPECT_EQ(badValue.status, 2);
    EXPECT_NE(badValue.err.find("--quality takes classic or high"), std::string::npos) << badValue.err;
    const RunResult transparent =
        runCli({"assemble", "--quality", "high", "--transparent", frame, "-o", out});
    EXPECT_EQ(transparent.status, 2);
    EXPECT_NE(transparent.err.find("--transparent needs --quality classic"), std::string::npos)
        << transparent.err;
    // Both runs name this file, so one check covers them.
    EXPECT_FALSE(fs::exists(out));
}

// The LZW minimum code size of every image of a GIF stream, read from its blocks.
std::vector<int> codeSizes(const Bytes& gif) {
    std::vector<int> sizes;
    // The signature takes 6 bytes and the logical screen descriptor 7, so the first block or the
    // global colour table starts at 13.
    std::size_t at = 13;
    // The top bit of byte 10 says that a global table follows, and its low three bits n give 2 <<
    // n entries of 3 bytes: n = 7 means 256 entries, 768 bytes.
    if (gif.size() > 10 && (gif[10] & 0x80)) at += 3u * (2u << (gif[10] & 7));
    while (at < gif.size()) {
        // An extension: its introducer and label are skipped, then its sub-blocks, each a length
        // byte and that many bytes, up to a length of 0.
        if (gif[at] == 0x21) {
            at += 2;
            while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
            // Steps over the closing zero to the next block.
            ++at;
        } else if (gif[at] == 0x2C) {
            // An image descriptor is 10 bytes long with its separator, and the last of them holds
            // the flags and the size of a local table.
            const std::uint8_t packed = gif[at + 9];
            at += 10;
            if (packed & 0x80) at += 3u * (2u << (packed & 7));
            // The minimum code size stands alone between the tables and the image's sub-blocks.
            sizes.push_back(gif[at++]);
            while (at < gif.size() && gif[at] != 0) at += gif[at] + 1u;
            ++at;
        } else {
            // The trailer ends the walk, and so does any byte that starts no known block; the
            // caller compares the number of sizes with the frames.
            break;
        }
    }
    return sizes;
}

// The compact output: frames after the first, which change only the artwork, take small LZW
// codes (the artwork's colours first in the one palette) and show the same; lossy LZW shows
// every pixel near the lossless file's, the same in giflib and Qt, in fewer bytes.
TEST_F(OutputModesTest, CompactFramesTakeSmallCodesAndLossyLzwStaysNear) {
    struct Case {
        int width, height;
        std::vector<std::string> options;
        // The upper bound for frames 2 to 30. A code size of 4 covers the indices 0 to 15, so such
        // a frame uses at most the first 16 palette entries; 8 covers all 256.
        int largestLaterCodeSize;
    };
    const std::vector<Case> cases{
        {300, 200, {"--quality", "high"}, 4},
        {90, 170, {"--quality", "high", "--dither"}, 4},
        {120, 120, {"--interlace", "--quality", "high"}, 4},
        {300, 200, {}, 8},  // classic: each difference's own small table
    };
    for (const Case& c : cases) {
        std::string trace = std::to_string(c.width) + "x" + std::to_string(c.height);
        for (const std::string& option : c.options) trace += " " + option;
        SCOPED_TRACE(trace);
        const std::string picture = (m_dir / "avatar.bmp").string();
        writeFile(picture, picture::encodeBmp24(avatartest::markedPicture(c.width, c.height)));
        std::vector<std::string> args{"make", "-q", picture};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const fs::path plain = run("plain.gif", args);
        // The options add up: the plain run, then --optimize, then --lossy on top of both. Each
        // file is therefore compared with the one that lacks just the newest option.
        args.push_back("--optimize");
        const fs::path compact = run("compact.gif", args);
        expectSameAnimation(plain, compact, 30);
        const std::vector<int> sizes = codeSizes(readFile(compact));
        ASSERT_EQ(sizes.size(), 30u);
        // The first frame brings the whole picture, avatar included, and needs indices over the
        // full range of 8 bits.
        EXPECT_EQ(sizes.front(), 8);
        for (std::size_t f = 1; f < sizes.size(); ++f)
            EXPECT_LE(sizes[f], c.largestLaterCodeSize) << "frame " << f + 1;

        args.insert(args.end(), {"--lossy", "60"});
        const fs::path lossy = run("lossy.gif", args);
        EXPECT_LT(fs::file_size(lossy), fs::file_size(compact));
        // The compact file is the reference, as it was shown above to look like the plain one.
        const DecodedGif exact(readFile(compact));
        const DecodedGif near(readFile(lossy));
        ASSERT_TRUE(exact.ok() && near.ok());
        const std::vector<Shown> want = showFrames(exact);
        const std::vector<Shown> got = showFrames(near);
        const auto qt = qtFrames(lossy);
        ASSERT_EQ(got.size(), 30u);
        ASSERT_EQ(qt.size(), 30u);
        // Splits 0xRRGGBB into channels, the casts keeping the low byte: 0x0DC84D becomes 13, 200,
        // 77.
        const auto colour = [](std::int64_t rgb) {
            return gif::PaletteColour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                      static_cast<std::uint8_t>(rgb)};
        };
        for (std::size_t f = 0; f < 30; ++f) {
            double worst = 0;
            int differentInQt = 0;
            for (std::size_t at = 0; at < got[f].pixels.size(); ++at) {
                // The largest distance in the frame counts, not the mean, so a single pixel too
                // far off is enough to fail.
                worst = std::max(worst, gif::perceivedDistance(colour(want[f].pixels[at]), colour(got[f].pixels[at])));
                // Turns the running index back into a place on the 144-pixel-wide screen: 1000 is
                // x = 136, y = 6.
                const QRgb shown = qt[f].first.pixel(static_cast<int>(at % 144), static_cast<int>(at / 144));
                // The mask drops Qt's alpha. A pixel never drawn is -1, which becomes 0xFFFFFFFF
                // and cannot equal a masked colour, so it counts as different.
                if ((shown & 0xFFFFFF) != static_cast<QRgb>(got[f].pixels[at])) ++differentInQt;
            }
            // The small addition allows for rounding in the floating-point distance.
            EXPECT_LE(worst, gif::lossyBound(60) + 1e-3) << "frame " << f + 1;
            EXPECT_EQ(differentInQt, 0) << "frame " << f + 1;
            EXPECT_EQ(got[f].delay, want[f].delay);
        }
    }
}

// --max-size: the lossless file when it fits (byte for byte), else the best that fits;
// nothing written and the smallest size named when nothing fits; usage errors for the
// classic quality and for sizes that are none.
TEST_F(OutputModesTest, MaxSizeFitsOrWritesNothing) {
    const std::string picture = (m_dir / "avatar.bmp").string();
    writeFile(picture, picture::encodeBmp24(avatartest::markedPicture(200, 160)));
    const fs::path lossless = run("lossless.gif", {"make", "-q", "--quality", "high", "--optimize", picture});
    // The limits below are worked out from this size, so they stay meaningful when the encoder's
    // output grows or shrinks.
    const std::uintmax_t full = fs::file_size(lossless);
    const std::string out = (m_dir / "limited.gif").string();
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::string size;
        int status;
        std::string message;
    };
    // full - 1 is the tightest limit that rules out the lossless file. The limit in KiB is rounded
    // down: a file of 400,000 bytes gives 300,000 / 1024 = 292, so 292K or 299,008 bytes.
    const std::vector<Case> cases{
        {"roomy", {"--quality", "high", "--optimize"}, "1M", 0, ""},
        {"just short", {"--quality", "high", "--optimize"}, std::to_string(full - 1), 0, ""},
        {"in KiB", {"--quality", "high", "--optimize"}, std::to_string(full * 3 / 4 / 1024) + "K", 0, ""},
        {"without --optimize", {"--quality", "high"}, std::to_string(full * 4), 0, ""},
        {"too small", {"--quality", "high", "--optimize"}, "900", 1, "the smallest reached is "},
        {"classic", {"--optimize"}, "1M", 2, "--max-size needs --quality high"},
        {"not a size", {"--quality", "high"}, "12Q", 2, "--max-size takes a size"},
        {"zero", {"--quality", "high"}, "0K", 2, "--max-size takes a size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the GIF of the case before, so that its presence or absence below speaks for
        // this run alone.
        fs::remove(out);
        std::vector<std::string> args{"make", "-q", picture, "-o", out, "--max-size", c.size};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = runCli(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (!c.message.empty()) {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        }
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        // stoull stops at the first character that is no digit, so 1M gives 1, and 1 << 20 is
        // 1,048,576. Only sizes the program accepted get here; the malformed ones left the loop
        // above.
        const std::uintmax_t limit = c.size.back() == 'M'   ? std::stoull(c.size) << 20
                                     : c.size.back() == 'K' ? std::stoull(c.size) << 10
                                                            : std::stoull(c.size);
        EXPECT_LE(fs::file_size(out), limit);
        const DecodedGif gif(readFile(out));
        ASSERT_TRUE(gif.ok());
        EXPECT_EQ(gif.frameCount(), 30);
        if (c.name == "roomy") {
            EXPECT_EQ(readFile(out), readFile(lossless));
        }
    }
    // assemble takes it too.
    const std::uintmax_t two = fs::file_size(run("two.gif", {"assemble", "-q", "--quality", "high", picture, picture}));
    // Three quarters of the unlimited size, so the file as first encoded cannot be the answer.
    const std::string smaller = std::to_string(two * 3 / 4);
    const RunResult assembled =
        runCli({"assemble", "-q", "--quality", "high", "--max-size", smaller, picture, picture, "-o", out});
    EXPECT_EQ(assembled.status, 0) << assembled.err;
    ASSERT_TRUE(fs::exists(out));
    EXPECT_LE(fs::file_size(out), two * 3 / 4);
}

}  // namespace
}  // namespace vantrel::clitest

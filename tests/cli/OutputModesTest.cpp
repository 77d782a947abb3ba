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
#include "picture/BmpEncoder.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;
using avatartest::composedFrame;
using avatartest::readPicture;

const fs::path kArtwork = fs::path(VANTREL_OUT_DIR) / "img";

// One shown frame: the colour of each pixel of the logical screen (0xRRGGBB), or -1 where
// nothing was drawn yet, and how long it shows.
struct Shown {
    std::vector<std::int64_t> pixels;
    int delay = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
};

// The animation as a viewer shows it, frame by frame: every image drawn over what the
// one before left (transparent pixels leave it), then disposed of as its control block
// says (2 clears its rectangle, 3 puts back what was there before it).
std::vector<Shown> showFrames(const DecodedGif& gif) {
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    std::vector<std::int64_t> canvas(static_cast<std::size_t>(width) * height, -1);
    std::vector<Shown> shown;
    for (int f = 0; f < gif.frameCount(); ++f) {
        const GifImageDesc& desc = gif.image(f).ImageDesc;
        const GraphicsControlBlock control = gif.control(f);
        const std::vector<std::int64_t> before = canvas;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                if (gif.index(f, x, y) == control.TransparentColor) continue;
                const int cx = desc.Left + x;
                const int cy = desc.Top + y;
                if (cx >= width || cy >= height) continue;
                const Rgb c = gif.colour(f, x, y);
                canvas[static_cast<std::size_t>(cy) * width + cx] = (c.red << 16) | (c.green << 8) | c.blue;
            }
        }
        shown.push_back(Shown{canvas, control.DelayTime});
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
        if (image.isNull()) break;
        frames.emplace_back(image.convertToFormat(QImage::Format_ARGB32), delay);
    }
    return frames;
}

enum class Size { Smaller, Any };

// The optimised file must show exactly what the plain one shows, in giflib and in Qt, and
// be smaller where it may leave something out.
void expectSameAnimation(const fs::path& plain, const fs::path& optimized, int frames,
                         Size size = Size::Smaller) {
    const DecodedGif a(readFile(plain));
    const DecodedGif b(readFile(optimized));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error() << " " << b.error();
    ASSERT_EQ(a.frameCount(), frames);
    ASSERT_EQ(b.frameCount(), frames);
    EXPECT_EQ(a.loopCount(), b.loopCount());
    const std::vector<Shown> shownA = showFrames(a);
    const std::vector<Shown> shownB = showFrames(b);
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
    fs::path run(const std::string& name, std::vector<std::string> args) const {
        const fs::path out = m_dir / name;
        args.push_back("-o");
        args.push_back(out.string());
        const RunResult result = runCli(args);
        EXPECT_EQ(result.status, 0) << name << ": " << result.err;
        return out;
    }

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
        high.push_back("--optimize");
        const fs::path optimized = run("high-optimized.gif", high);
        expectSameAnimation(plain, optimized, 30);

        const DecodedGif gif(readFile(plain));
        ASSERT_TRUE(gif.ok());
        const std::vector<Shown> shown = showFrames(gif);
        for (int f = 0; f < 30; ++f) {
            EXPECT_EQ(gif.image(f).ImageDesc.ColorMap, nullptr) << "one global colour table, frame " << f + 1;
            const int badge = f % 14 + 1;
            const picture::Image expected =
                composedFrame(readPicture(kArtwork / ("v" + std::to_string(f + 1) + ".bmp")), avatar,
                              readPicture(kArtwork / ("u" + std::to_string(badge) + ".bmp")));
            int wrong = 0;
            for (int y = 0; y < 144; ++y) {
                for (int x = 0; x < 144; ++x) {
                    const bool ring = x == 0 || y == 0 || x == 143 || y == 143;
                    const bool inBadge = x >= 111 && x < 138 && y >= 9 && y < 24;
                    if (!ring && !inBadge) continue;
                    const std::uint8_t* p = expected.pixel(x, y);
                    const std::int64_t colour = (p[2] << 16) | (p[1] << 8) | p[0];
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
    for (const char* dither : {"--interlace", "--dither"}) {
        SCOPED_TRACE(dither);
        expectSameAnimation(run("classic.gif", {"make", "-q", dither, picture}),
                            run("classic-optimized.gif", {"make", "-q", "--optimize", dither, picture}), 30);
    }
}

// Frames that stay the same, change in a corner, change everywhere (in more than 256
// colours, so a classic palette has no free entry), and a second frame size.
TEST_F(OutputModesTest, OptimizedAssembleShowsTheSameFramesInBothQualities) {
    std::mt19937 random(14);
    const auto noise = [&](int width, int height) {
        std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
        for (Rgb& p : pixels)
            p = Rgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random())};
        return pixels;
    };
    const int w = 48;
    const int h = 40;
    const std::vector<Rgb> first = noise(w, h);
    std::vector<Rgb> corner = first;
    for (int y = 30; y < 36; ++y)
        for (int x = 2; x < 9; ++x) corner[static_cast<std::size_t>(y) * w + x] = Rgb{255, 0, 0};
    const std::vector<Rgb> everywhere = noise(w, h);
    const auto file = [&](const std::string& name, const std::vector<Rgb>& pixels, int width, int height) {
        const fs::path path = m_dir / name;
        writeFile(path, makeBmp24(width, height, [&](int x, int y) {
                      return pixels[static_cast<std::size_t>(y) * width + x];
                  }));
        return path.string();
    };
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
    const std::vector<Rgb> colours{{0, 0, 0}, {255, 255, 255}, {13, 200, 77}, {250, 1, 128}, {90, 90, 91}};
    std::vector<std::string> frames;
    for (int f = 0; f < 3; ++f) {
        const fs::path path = m_dir / (std::to_string(f) + ".bmp");
        writeFile(path, makeBmp24(30, 20, [&](int x, int y) {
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
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace vantrel::clitest

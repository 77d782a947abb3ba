// The avatar job, the one call of every front end: a picture's bytes (no file of the user's)
// become the bytes vantrel-cli make writes, with the options passed whole; requests share one
// artwork on several threads; the hooks and a front end's own surface take part in their
// order; what fails says why and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "avatar/ArtworkFiles.h"
#include "avatar/FrameExpectations.h"
#include "avatar/GifOutput.h"
#include "avatar/MakeAvatar.h"
#include "avatar/Places.h"
#include "cli/CliHarness.h"
#include "io/ErrorText.h"
#include "picture/BmpEncoder.h"
#include "picture/Formats.h"

namespace vantrel::avatar {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test loads its own artwork and has its
// own scratch folder and run counter.
class MakeAvatarTest : public ::testing::Test {
protected:
    // The load result is false when all went well. A fatal failure here keeps the test body from
    // running without artwork.
    void SetUp() override { ASSERT_FALSE(m_artwork.load()); }

    // What `vantrel-cli make` writes for `picture` with `options`.
    Bytes made(const fs::path& picture, std::vector<std::string> options) {
        // The counter gives every run a new output name, so a run that writes nothing cannot pass
        // off an earlier GIF as its own.
        const fs::path out = m_scratch.path() / ("made" + std::to_string(++m_runs) + ".gif");
        // The command and its fixed arguments go in front of the case's options. The list is taken
        // by value, so the insertion leaves the caller's copy unchanged.
        options.insert(options.begin(), {"make", "--quiet", picture.string(), "-o", out.string()});
        const clitest::RunResult run = clitest::runCli(options);
        EXPECT_EQ(run.status, 0) << run.err;
        return clitest::readFile(out);
    }

    // The request points at the fixture's artwork without owning it, so it must not outlive the
    // test.
    AvatarRequest request(ByteView picture) const {
        AvatarRequest request;
        request.picture = picture;
        request.artwork = &m_artwork;
        return request;
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-make-avatar"};
    ArtworkFiles m_artwork{artworkFolder(VANTREL_OUT_DIR), {}};
    int m_runs = 0;
};

// Each case states the same choice twice, once as command line options and once as request fields,
// and the two GIFs must match byte for byte. An option lost on either route makes them differ.
TEST_F(MakeAvatarTest, APicturesBytesGiveTheBytesMakeWritesWithTheOptionsPassedWhole) {
    const Bytes bmp = picture::encodeBmp24(avatartest::markedPicture(170, 90));
    const fs::path path = m_scratch.path() / "picture.bmp";
    clitest::writeFile(path, bmp);
    struct Case {
        const char* what;
        std::vector<std::string> options;
        Framing framing;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(AnimationSettings&);
    };
    const Case cases[] = {
        {"classic", {}, {}, [](AnimationSettings&) {}},
        {"crop, high, optimize",
         {"--fit", "crop", "--quality", "high", "--optimize"},
         {Fit::Crop, std::nullopt},
         [](AnimationSettings& s) {
             s.animation.Output.quality = gif::Quality::High;
             s.animation.Output.optimize = true;
         }},
        {"a square, dithered, interlaced",
         {"--crop", "10,5,60", "--dither", "--interlace"},
         {Fit::Crop, Square{10, 5, 60}},
         [](AnimationSettings& s) {
             s.frame.Dithering = true;
             s.animation.Interlace = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AvatarRequest asked = request(bmp);
        asked.framing = c.framing;
        c.set(asked.settings);
        asked.returnFrames = true;
        const io::Result<AvatarMade> avatar = makeAvatar(asked);
        ASSERT_TRUE(avatar) << io::englishText(avatar.error());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both GIFs.
        EXPECT_TRUE(avatar->gif == made(path, c.options));
        EXPECT_EQ(avatar->frameCount, 30u);
        EXPECT_FALSE(avatar->artworkMissing);
        const clitest::DecodedGif decoded(avatar->gif);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.frameCount(), 30);
        ASSERT_EQ(avatar->frames.size(), 30u);
        // A 24-bit BMP has 54 bytes of headers, and 144 rows of 432 bytes need no padding: 54 +
        // 62208 = 62262.
        EXPECT_EQ(avatar->frames[0].size(), 62262u);
    }
}

TEST_F(MakeAvatarTest, RequestsRunSideBySideOnOneArtwork) {
    const Bytes bmp = picture::encodeBmp24(avatartest::markedPicture(300, 200));
    // The reference result is made before any thread starts, with nothing else using the artwork.
    const Bytes alone = makeAvatar(request(bmp)).take()->gif;
    // The vector gets its full size up front and is never resized, so each thread can safely keep
    // a reference to its own element.
    std::vector<Bytes> made(4);
    std::vector<std::thread> threads;
    for (Bytes& gif : made)
        threads.emplace_back([&] {
            AvatarRequest asked = request(bmp);
            // A failed run leaves its element empty, which the comparison after the joins reports
            // from the main thread.
            if (io::Result<AvatarMade> avatar = makeAvatar(asked)) gif = std::move(avatar->gif);
        });
    for (std::thread& thread : threads) thread.join();
    for (const Bytes& gif : made) EXPECT_TRUE(gif == alone);
}

// Records the hooks' calls in their order.
class Recorder final : public AvatarHooks {
public:
    void pictureRead(ByteView file) override { calls.push_back("read " + std::to_string(file.size())); }
    // An empty refusal lets the job go on; a set one is returned as the reason to stop.
    io::Failure beforeFrames() override {
        calls.emplace_back("before");
        return refusal;
    }
    void framesDrawn(std::span<const Bytes> frames) override {
        calls.push_back("drawn " + std::to_string(frames.size()));
    }
    void composing(std::size_t frame, std::size_t count) override {
        // Frames are counted from 1, and only the first and the last are recorded, so 30 calls
        // leave two entries.
        if (frame == 1 || frame == count) calls.push_back("frame " + std::to_string(frame));
    }

    std::vector<std::string> calls;
    io::Failure refusal;
};

// An output that only counts its calls.
class CountingOutput final : public GifOutput {
public:
    // Reports success without storing anything, so the test sees only how often it was called and
    // with how many frames.
    io::Failure write(gif::GifMaker& animation) override {
        ++writes;
        frames = animation.frameCount();
        return std::nullopt;
    }
    int writes = 0;
    std::size_t frames = 0;
};

// Runs one request twice with the same recorder and output, first with no refusal and then with
// one set in between.
TEST_F(MakeAvatarTest, HooksTakePartInTheirOrderAndARefusalWritesNothing) {
    const Bytes bmp = picture::encodeBmp24(avatartest::markedPicture(40, 30));
    Recorder recorder;
    CountingOutput output;
    AvatarRequest asked = request(bmp);
    asked.hooks = &recorder;
    asked.output = &output;
    ASSERT_TRUE(makeAvatar(asked));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"read " + std::to_string(bmp.size()), "before",
                                                        "drawn 30", "frame 1", "frame 30"}));
    EXPECT_EQ(output.writes, 1);
    EXPECT_EQ(output.frames, 30u);

    // The output's counter is not reset along with the calls, so it must still read 1 after the
    // refused run.
    recorder.calls.clear();
    recorder.refusal =
        io::Error(io::Cause::FramesFolderNotMade).because(io::Error::system(ENOTDIR)).about("frames");
    const io::Result<AvatarMade> refused = makeAvatar(asked);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), *recorder.refusal);
    // The two calls are the reading of the picture and the refusing hook itself; neither the drawn
    // frames nor the composing is reached.
    EXPECT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(output.writes, 1);
}

TEST_F(MakeAvatarTest, WhatFailsSaysWhyAboutWhatItConcernsAndWritesNothing) {
    const fs::path target = m_scratch.path() / "never.gif";
    FileOutput output(target.string());
    const Bytes bmp = picture::encodeBmp24(avatartest::markedPicture(40, 30));
    // The 54 header bytes survive with 146 bytes of pixels, while 30 rows of 120 bytes need 3600.
    // The size can still be read, but the rows run out.
    const Bytes cut(bmp.begin(), bmp.begin() + 200);
    clitest::writeFile(m_scratch.path() / "cut.bmp", cut);
    struct Case {
        const char* what;
        PictureSource picture;
        Framing framing;
        std::string subject;
        std::string text;
    };
    // The last square starts at column 20 with a side of 31, so it would end at 51 in a picture 40
    // wide, and it is also one row taller than the 30 there are.
    const Case cases[] = {
        {"no picture", std::monostate{}, {}, "", "neither a file nor picture data was given"},
        {"a missing file",
         PicturePath{(m_scratch.path() / "gone.png").string(), io::Streams::Refuse, "gone.png"},
         {},
         "gone.png",
         "No such file or directory"},
        {"a cut picture",
         PicturePath{(m_scratch.path() / "cut.bmp").string()},
         {},
         (m_scratch.path() / "cut.bmp").string(),
         "not a picture that can be read (" + picture::formatNames(", ") +
             "): BMP pixels end before the last row"},
        {"a square outside",
         ByteView(bmp),
         {Fit::Crop, Square{20, 0, 31}},
         "",
         "the square 20,0,31 does not lie inside the 40 x 30 picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The helper supplies the artwork, so a case fails for its picture or framing and not for
        // want of artwork.
        AvatarRequest asked = request({});
        asked.picture = c.picture;
        asked.framing = c.framing;
        asked.output = &output;
        const io::Result<AvatarMade> avatar = makeAvatar(asked);
        ASSERT_FALSE(avatar);
        EXPECT_EQ(avatar.error().subject(), c.subject);
        EXPECT_EQ(io::englishText(avatar.error()), c.text);
        // All cases share one target path, so a file left by any of them would show here.
        EXPECT_FALSE(fs::exists(target));
    }
}

// A front end's own surface: it draws, the job assembles what it kept.
class KeptSurface final : public FrameSurface {
public:
    // Takes one finished frame, which stands for every frame of the animation; the drawing calls
    // below therefore do nothing.
    explicit KeptSurface(Bytes frame) : m_frame(std::move(frame)) {}
    void erase() override {}
    void setBackgroundFrame(int) override {}
    void drawAvatar(const picture::Rect&) override {}
    void drawBadge(int, const picture::Rect&) override {}
    void keepFrame(int frame) override { kept.push_back(frame); }
    // The test sets the refusal between runs, so the same surface can first succeed and then fail.
    io::Failure failure() const override { return refusal; }
    // The frame index is ignored and the same bytes are added each time; only the frame info can
    // differ.
    void addFrame(gif::GifMaker& maker, const gif::FrameInfo& info, std::size_t) override {
        maker.AddFrame(info, std::nullopt, ByteView(m_frame));
    }

    std::vector<int> kept;
    io::Failure refusal;

private:
    Bytes m_frame;
};

TEST_F(MakeAvatarTest, AFrontEndsSurfaceDrawsAndTheJobAssemblesWhatItKept) {
    KeptSurface surface(clitest::makeBmp24(4, 3, [](int x, int) {
        return clitest::Rgb{16, 32, static_cast<std::uint8_t>(16 * x)};
    }));
    // Neither a picture nor artwork is given: with a surface that does the drawing, the job
    // succeeds without them.
    AvatarRequest asked;
    asked.surface = &surface;
    const io::Result<AvatarMade> avatar = makeAvatar(asked);
    ASSERT_TRUE(avatar) << io::englishText(avatar.error());
    EXPECT_EQ(surface.kept.size(), 30u);
    const clitest::DecodedGif decoded(avatar->gif);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.frameCount(), 30);
    // Decoded frames are counted from 0, so this is the thirtieth and last one.
    EXPECT_EQ(decoded.control(29).DelayTime, 0);

    surface.refusal =
        io::Error(io::Cause::CannotWriteFrame).with("r/5.bmp").because(io::Error::system(EACCES));
    const io::Result<AvatarMade> refused = makeAvatar(asked);
    ASSERT_FALSE(refused);
    // The surface's error must come back unchanged, with its cause and details.
    EXPECT_EQ(refused.error(), *surface.refusal);
}

}  // namespace
}  // namespace vantrel::avatar

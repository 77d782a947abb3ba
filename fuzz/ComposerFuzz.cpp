// libFuzzer target: GifMaker from picture data to a finished stream in memory.
//
// Input: one byte of settings, then the contents of a picture file of any format.
//   bit 0  dithering instead of popular colours
//   bit 1  interlaced images
//   bit 2  a second frame of the same picture, with the other conversion
//   bit 3  looping off
//   bit 4  transparency; bits 5 to 7 the disposal method
// AddFrame must agree with the picture decoder: data it refuses fails with the texts of
// the interface and leaves no frame; data it takes becomes a frame of the picture's
// size. The stream written to a MemorySink must read back with giflib to exactly the
// frames stored. The same frames written in the other output modes (high quality, and
// either quality with differencing) must read back too, and differencing must show the
// same frames, delay for delay, as the plain stream of its quality.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "GifCheck.h"
#include "gif/GifMaker.h"
#include "gif/OutputSink.h"
#include "picture/Decode.h"

namespace {

// The shortest picture data AddFrame looks at, and the texts it fails with.
constexpr std::size_t kMinPictureData = 54;
const std::string kNotPictureData = "不是有效的图片数据";
const std::string kNotAPicture = "读入图片文件失败";
const std::string kNoFrames = "还没有加入任何图片";

// Larger pictures are left to the decoders' own targets: converting and compressing tens
// of millions of pixels under the sanitizers takes seconds per input.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;
// The other output modes quantize and compare every frame a few times over: smaller
// pictures only, for the same reason.
constexpr std::int64_t kMaxOutputModePixels = std::int64_t{1} << 16;

// The frames of the input in `output`'s mode, as a stream.
vantrel::Bytes composeIn(const vantrel::gif::OutputOptions& output, vantrel::gif::AnimationInfo animation,
                         vantrel::gif::FrameInfo frame, bool twoFrames, vantrel::ByteView picture) {
    using namespace vantrel;
    animation.Output = output;
    gif::GifMaker maker;
    maker.Create(animation);
    VANTREL_FUZZ_CHECK(maker.AddFrame(frame, std::nullopt, picture));
    if (twoFrames) {
        frame.Dithering = !frame.Dithering;
        frame.DelayTime = 0;
        VANTREL_FUZZ_CHECK(maker.AddFrame(frame, std::nullopt, picture));
    }
    gif::MemorySink sink;
    VANTREL_FUZZ_CHECK(maker.WriteGif(sink) && maker.GetError().empty());
    return Bytes(sink.bytes().begin(), sink.bytes().end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    if (size < 1) return 0;
    const std::uint8_t settings = data[0];
    const ByteView picture(data + 1, size - 1);

    gif::AnimationInfo animation;
    animation.LOOP = (settings & 0x08) == 0;
    animation.Interlace = (settings & 0x02) != 0;
    gif::FrameInfo frame;
    frame.Dithering = (settings & 0x01) != 0;
    frame.Transparency = (settings & 0x10) != 0;
    frame.DisposalMethod = static_cast<std::uint8_t>(settings >> 5);
    frame.DelayTime = 10;

    gif::GifMaker maker;
    maker.Create(animation);
    if (picture.size() < kMinPictureData) {
        VANTREL_FUZZ_CHECK(!maker.AddFrame(frame, std::nullopt, picture) &&
                           maker.GetError() == kNotPictureData);
        return 0;
    }
    const std::optional<picture::Image> decoded = picture::decodePicture(picture);
    if (decoded && std::int64_t{decoded->width()} * decoded->height() > kMaxFuzzPixels) return 0;
    const bool added = maker.AddFrame(frame, std::nullopt, picture);
    if (!decoded) {
        VANTREL_FUZZ_CHECK(!added && maker.GetError() == kNotAPicture && maker.frameCount() == 0);
        gif::MemorySink sink;
        VANTREL_FUZZ_CHECK(!maker.WriteGif(sink) && maker.GetError() == kNoFrames && sink.bytes().empty());
        return 0;
    }
    VANTREL_FUZZ_CHECK(added && maker.GetError().empty() && maker.frameCount() == 1);
    const gif::PaletteImage& image = maker.state()->frames.front().image;
    VANTREL_FUZZ_CHECK(image.width == decoded->width() && image.height == decoded->height());

    // What each frame must show, converted apart from the composer.
    std::vector<gif::PaletteImage> expected;
    expected.push_back(fuzz::convertedFrame(*decoded, frame.Dithering));
    if (settings & 0x04) {
        frame.Dithering = !frame.Dithering;
        frame.DelayTime = 0;
        VANTREL_FUZZ_CHECK(maker.AddFrame(frame, std::nullopt, picture) && maker.frameCount() == 2);
        expected.push_back(fuzz::convertedFrame(*decoded, frame.Dithering));
    }
    gif::MemorySink sink;
    VANTREL_FUZZ_CHECK(maker.WriteGif(sink) && maker.GetError().empty());
    fuzz::checkRoundTrip(*maker.state(), sink.bytes(), expected);

    if (std::int64_t{decoded->width()} * decoded->height() > kMaxOutputModePixels) return 0;
    const bool twoFrames = (settings & 0x04) != 0;
    frame.Dithering = (settings & 0x01) != 0;
    frame.DelayTime = 10;
    const auto classicShown = fuzz::shownFrames(sink.bytes());
    const Bytes classicOptimized = composeIn({.optimize = true}, animation, frame, twoFrames, picture);
    VANTREL_FUZZ_CHECK(fuzz::shownFrames(classicOptimized) == classicShown);
    const Bytes high = composeIn({.quality = gif::Quality::High}, animation, frame, twoFrames, picture);
    const Bytes highOptimized =
        composeIn({.quality = gif::Quality::High, .optimize = true}, animation, frame, twoFrames, picture);
    VANTREL_FUZZ_CHECK(fuzz::shownFrames(highOptimized) == fuzz::shownFrames(high));
    return 0;
}

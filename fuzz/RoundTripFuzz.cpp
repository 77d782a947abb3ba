// libFuzzer target: palette indices through the composer and back through giflib.
//
// The input describes a picture directly, so that mutations steer the LZW encoder and
// the stream writer rather than a decoder's header checks:
//   byte 0  bit 0 dithering, bit 1 interlace, bit 2 a second frame (the other
//           conversion), bit 3 looping off, bit 4 transparency, bits 5 to 7 disposal
//   byte 1  width - 1 (1 to 256 pixels)
//   byte 2  bits 0 to 3: the rows are repeated (1 to 16 times, 16384 rows at most),
//           each copy with its indices shifted, so long streams fill the dictionary
//           and clear it;
//           bit 4: pixels are raw blue-green-red triples instead of indices;
//           bits 5 to 7: length of the comments (0 to 7 times 45 bytes, past the 255 kept)
//   byte 3  delay, left and top of the frames
//   then    the pixels: one index per byte into a palette of 256 colours whose keys all
//           differ, or three bytes per pixel
// The picture goes to AddFrame as an 8-bit or 24-bit BMP file. giflib must read back the
// stored indices and colour tables exactly, and with popular colours and indexed pixels
// every pixel must keep its colour, since 256 distinct keys all make the palette.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "GifCheck.h"
#include "gif/GifMaker.h"
#include "gif/OutputSink.h"
#include "picture/Decode.h"
#include "picture/Image.h"

namespace {

using vantrel::Bytes;

constexpr std::size_t kHeaderBytes = 4;
constexpr std::uint32_t kBmpHeaderBytes = 54;

// Palette entry i: red and green from its two nibbles, blue fixed, so that the 256
// entries have 256 different keys (top four bits of each channel), each a multiple of 16.
struct Rgb {
    std::uint8_t red, green, blue;
};
Rgb paletteColour(int i) {
    return {static_cast<std::uint8_t>((i & 15) * 16), static_cast<std::uint8_t>((i >> 4) * 16), 0x80};
}

void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A bottom-up BMP of width x height; `pixel(x, y)` gives an index (8 bits) or the three
// bytes blue, green, red (24 bits).
template <typename Pixel>
Bytes makeBmp(int width, int height, int bitsPerPixel, Pixel pixel) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint32_t tableBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    const std::uint32_t offset = kBmpHeaderBytes + tableBytes;
    Bytes out{'B', 'M'};
    put32(out, offset + stride * height);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    for (int i = 0; i < 6; ++i) put32(out, 0);
    for (std::uint32_t i = 0; i < tableBytes / 4; ++i) {
        const Rgb c = paletteColour(static_cast<int>(i));
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) pixel(x, y, out);
        out.resize(start + stride, 0);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel;
    if (size <= kHeaderBytes) return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t mode = data[2];
    const std::uint8_t extra = data[3];
    const bool raw = (mode & 0x10) != 0;
    const std::uint8_t* source = data + kHeaderBytes;
    const std::size_t sourcePixels = (size - kHeaderBytes) / (raw ? 3 : 1);
    if (sourcePixels == 0) return 0;
    const int width = static_cast<int>(std::min<std::size_t>(data[1] + 1u, sourcePixels));
    // Within the picture limits, so that AddFrame has to take every picture made here.
    const int rows = static_cast<int>(std::min<std::size_t>(sourcePixels / width, picture::kMaxSide));
    const int repeats = std::min((mode & 0x0F) + 1, picture::kMaxSide / rows);
    const int height = rows * repeats;

    const auto index = [&](int x, int y) {
        const int shift = (y / rows) * 37;  // each copy of the rows differs from the last
        return static_cast<std::uint8_t>(source[(y % rows) * width + x] + shift);
    };
    const Bytes bmp =
        raw ? makeBmp(width, height, 24,
                      [&](int x, int y, Bytes& out) {
                          const std::uint8_t* p = source + ((y % rows) * width + x) * 3;
                          out.insert(out.end(), p, p + 3);
                      })
            : makeBmp(width, height, 8, [&](int x, int y, Bytes& out) { out.push_back(index(x, y)); });

    const std::string comment(static_cast<std::size_t>(mode >> 5) * 45, 'c');
    gif::AnimationInfo animation;
    animation.LOOP = (flags & 0x08) == 0;
    animation.LoopCount = extra;
    animation.Interlace = (flags & 0x02) != 0;
    animation.exposition = comment;
    gif::FrameInfo frame;
    frame.Dithering = (flags & 0x01) != 0;
    frame.Transparency = (flags & 0x10) != 0;
    frame.DisposalMethod = static_cast<std::uint8_t>(flags >> 5);
    frame.DelayTime = static_cast<std::int16_t>(extra * 3);
    frame.Left = extra;
    frame.Top = static_cast<std::int16_t>(-extra);
    frame.exposition = comment + "f";

    // What each frame must show, converted apart from the composer, which keeps only a
    // frame's encoded image data once it is encoded.
    const std::optional<picture::Image> decoded = picture::decodePicture(bmp);
    VANTREL_FUZZ_CHECK(decoded.has_value());
    std::vector<gif::PaletteImage> expected;
    expected.push_back(fuzz::convertedFrame(*decoded, frame.Dithering));

    gif::GifMaker maker;
    maker.Create(animation);
    VANTREL_FUZZ_CHECK(maker.AddFrame(frame, std::nullopt, bmp));
    const gif::PaletteImage& first = expected.front();
    VANTREL_FUZZ_CHECK(first.width == width && first.height == height);
    if (!raw && !frame.Dithering) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb want = paletteColour(index(x, y));
                const gif::PaletteColour& got = first.colours[first.indices[y * width + x]];
                VANTREL_FUZZ_CHECK(got.red == want.red && got.green == want.green && got.blue == want.blue);
            }
        }
    }
    if (flags & 0x04) {
        frame.Dithering = !frame.Dithering;
        VANTREL_FUZZ_CHECK(maker.AddFrame(frame, std::nullopt, bmp));
        expected.push_back(fuzz::convertedFrame(*decoded, frame.Dithering));
    }

    gif::MemorySink sink;
    VANTREL_FUZZ_CHECK(maker.WriteGif(sink));
    fuzz::checkRoundTrip(*maker.state(), sink.bytes(), expected);
    return 0;
}

#include "picture/BmpDecoder.h"

#include "picture/ByteReader.h"
#include "picture/Dib.h"

namespace vantrel::picture {

namespace {

// BITMAPFILEHEADER: "BM", file size, two reserved words, offset of the pixels.
constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM" read as a little-endian word
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kPixelOffsetField = 10;

}  // namespace

std::optional<Image> decodeBmp(ByteView bytes) {
    ByteReader reader(bytes);
    if (reader.u16(0) != kBmpSignature) return std::nullopt;
    std::uint64_t pixelOffset = reader.u32(kPixelOffsetField);
    if (reader.failed() || bytes.size() <= kFileHeaderSize) return std::nullopt;

    const ByteView dibBytes = bytes.subspan(kFileHeaderSize);
    const auto layout = dib::readHeader(dibBytes, dib::Container::BmpFile);
    if (!layout) return std::nullopt;

    // Some writers leave the offset 0; the pixels then follow the colour table. An offset
    // into the file header or the info header is inconsistent.
    if (pixelOffset == 0) pixelOffset = kFileHeaderSize + layout->headerBytes;
    if (pixelOffset < kFileHeaderSize + layout->infoHeaderSize) return std::nullopt;
    // Truncated pixels make no picture rather than a partial one.
    const ByteView rows = reader.view(pixelOffset, layout->pixelBytes());
    if (reader.failed()) return std::nullopt;

    auto image = Image::create(layout->width, layout->height);
    if (!image || !dib::readRows(rows, *layout, *image)) return std::nullopt;
    return image;
}

}  // namespace vantrel::picture

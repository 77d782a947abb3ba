/*
 * Encodes an image in memory as an uncompressed 24-bit BMP. encodeBmp24 works out the sizes first,
 * allocates the whole file once, lets a little-endian cursor lay down the two headers and then
 * copies the rows in behind them. An empty result stands for an empty image, a size beyond 32 bits
 * or a lack of memory.
 */
#include "picture/BmpEncoder.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "picture/Dib.h"

namespace vantrel::picture {

namespace {

constexpr std::uint8_t kSignature[2] = {'B', 'M'};
constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kCompressionNone = 0;  // BI_RGB

// Unchecked cursor: a write moves it on by the bytes written, so the buffer must have room and the
// calls must follow the file's field order.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::uint8_t* at) : m_at(at) {}
    void u16(std::uint16_t value) {
        *m_at++ = static_cast<std::uint8_t>(value);
        *m_at++ = static_cast<std::uint8_t>(value >> 8);
    }
    // Low half first: 54 goes out as the bytes 54, 0, 0, 0 whatever the machine's own byte order.
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void bytes(const std::uint8_t* from, std::size_t count) {
        std::memcpy(m_at, from, count);
        m_at += count;
    }

private:
    std::uint8_t* m_at;
};

void writeFileHeader(LittleEndianWriter& out, std::uint32_t fileSize) {
    out.bytes(kSignature, sizeof kSignature);
    out.u32(fileSize);
    out.u16(0);  // reserved
    out.u16(0);  // reserved
    out.u32(kPixelOffset);
}

void writeInfoHeader(LittleEndianWriter& out, const Image& image, std::uint32_t imageSize) {
    out.u32(kInfoHeaderSize);
    out.u32(static_cast<std::uint32_t>(image.width()));
    out.u32(static_cast<std::uint32_t>(image.height()));  // positive: the bottom row comes first
    out.u16(kPlanes);
    out.u16(kBitsPerPixel);
    out.u32(kCompressionNone);
    out.u32(imageSize);
    out.u32(0);  // horizontal resolution, unstated
    out.u32(0);  // vertical resolution, unstated
    out.u32(0);  // colours used: no colour table
    out.u32(0);  // important colours
}

// Image rows are top-down B, G, R already; the file wants them bottom row first.
void writePixels(std::uint8_t* at, const Image& image, std::uint64_t rowBytes) {
    for (int y = image.height() - 1; y >= 0; --y) {
        std::memcpy(at, image.row(y), image.rowBytes());  // the padding stays zero
        at += rowBytes;
    }
}

}  // namespace

// Width 3, height 2: 9 pixel bytes a row, padded to 12, give 54 + 12 * 2 = 78. The 64-bit sum lets
// encodeBmp24 see a size its header field cannot hold.
std::uint64_t bmp24FileSize(int width, int height) {
    const std::uint64_t rowBytes = dib::rowStride(static_cast<std::uint64_t>(width), kBitsPerPixel);
    return kPixelOffset + rowBytes * static_cast<std::uint64_t>(height);
}

Bytes encodeBmp24(const Image& image) {
    if (image.empty()) return {};
    const std::uint64_t rowBytes = dib::rowStride(static_cast<std::uint64_t>(image.width()), kBitsPerPixel);
    const std::uint64_t imageSize = rowBytes * static_cast<std::uint64_t>(image.height());
    const std::uint64_t fileSize = bmp24FileSize(image.width(), image.height());
    // The pixel data is 54 bytes smaller than the file, so this one test covers both narrowing
    // casts below.
    if (fileSize > UINT32_MAX) return {};  // cannot be stated in the header
    Bytes file;
    try {
        file.assign(static_cast<std::size_t>(fileSize), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    LittleEndianWriter out(file.data());
    writeFileHeader(out, static_cast<std::uint32_t>(fileSize));
    writeInfoHeader(out, image, static_cast<std::uint32_t>(imageSize));
    // The headers took 14 + 40 bytes, so the cursor stands at this same offset.
    writePixels(file.data() + kPixelOffset, image, rowBytes);
    return file;
}

}  // namespace vantrel::picture

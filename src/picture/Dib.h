#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"

// The device-independent bitmap shared by BMP files and the images of icon and cursor
// files: an info header, optional colour masks, a colour table, then rows of pixels.
// Private to the picture module.
namespace vantrel::picture::dib {

// Bytes per stored row: bitsPerPixel bits a pixel, the row padded to a multiple of 4 bytes.
inline std::uint64_t rowStride(std::uint64_t width, int bitsPerPixel) {
    return (width * static_cast<std::uint64_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Where the bitmap sits. In an icon or cursor the header's height counts the rows of the
// colour image and of the AND mask below it, and rows are always bottom-up.
enum class Container { BmpFile, IconImage };

// How the pixels are stored: rows as they stand, or run-length encoded (8 or 4 bits).
enum class Encoding { Rows, Rle8, Rle4 };

// One colour channel of a 16- or 32-bit pixel read through masks: its bits are contiguous,
// `maximum` is the mask shifted down (0 for a channel that is absent).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;
};

// The masks of a 16- or 32-bit picture that is not plain B, G, R bytes. Alpha absent
// (maximum 0) means opaque.
struct Masks {
    Channel red, green, blue, alpha;
};

struct Layout {
    int width = 0;
    int height = 0;  // rows of the colour image
    bool topDown = false;
    int bitsPerPixel = 0;                         // 1, 4, 8, 16, 24 or 32
    int colourCount = 0;                          // entries of `palette` in use (bits per pixel 8 or less)
    std::array<std::uint8_t, 256 * 3> palette{};  // blue, green, red per entry
    std::uint64_t infoHeaderSize = 0;             // the info header alone: 12, 16, 40, 52, 56, 64, 108 or 124
    std::uint64_t stride = 0;                     // bytes per stored row, a multiple of 4
    std::uint64_t headerBytes = 0;                // info header, masks and colour table: where the rows start
    Encoding encoding = Encoding::Rows;
    // Set for 16 bits and for 32 bits with masks other than the usual B, G, R bytes (whose
    // fourth byte is ignored, as it always was).
    std::optional<Masks> masks{};
    // The stored rows' size; run-length data has no size of its own (it ends with a code).
    std::uint64_t pixelBytes() const { return stride * static_cast<std::uint64_t>(height); }
};

// Reads the info header and the colour table at the start of `bytes`. Refused: a header
// size, bit depth or compression we do not decode (run-length data only in a BMP file),
// colour masks that overlap or have gaps, a colour table longer than the depth allows or
// cut short, or a size outside the picture limits.
DecodeResult<Layout> readHeader(ByteView bytes, Container container);

// Fills `image` (layout.width x layout.height, made black by the caller) from the stored
// rows, or from the run-length data to its end-of-bitmap code (pixels it skips stay black).
// A cause when `rows` is shorter than layout.pixelBytes() (run-length data: ends before its
// last row), a run or skip leaves its line or the bitmap, or a pixel names a colour past
// the colour table.
std::optional<DecodeCause> readRows(ByteView rows, const Layout& layout, Image& image);

// The bytes of the stored row holding picture row `y` (0 = top).
inline std::uint64_t storedRowOffset(const Layout& layout, int y) {
    const int storedRow = layout.topDown ? y : layout.height - 1 - y;
    return static_cast<std::uint64_t>(storedRow) * layout.stride;
}

}  // namespace vantrel::picture::dib

#include "picture/BmpDecoder.h"

#include <cstdlib>

#include "picture/BmpView.h"
#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"
#include "picture/Dib.h"

namespace vantrel::picture {

namespace {

// BITMAPFILEHEADER: "BM", file size, two reserved words, offset of the pixels.
constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM" read as a little-endian word
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kPixelOffsetField = 10;

struct StoredPixels {
    dib::Layout layout;
    ByteView rows;  // exactly layout.pixelBytes(); run-length data: the rest of the file
};

// The file header and the info header, checked; where the stored rows lie.
DecodeResult<StoredPixels> locatePixels(ByteView bytes) {
    ByteReader reader(bytes);
    const std::uint16_t signature = reader.u16(0);
    std::uint64_t pixelOffset = reader.u32(kPixelOffsetField);
    if (reader.failed() || bytes.size() <= kFileHeaderSize) return DecodeCause::BmpHeaderCut;
    if (signature != kBmpSignature) return DecodeCause::UnknownSignature;

    const ByteView dibBytes = bytes.subspan(kFileHeaderSize);
    auto layout = dib::readHeader(dibBytes, dib::Container::BmpFile);
    if (!layout) return layout.cause();

    // Some writers leave the offset 0; the pixels then follow the colour table. An offset
    // into the file header or the info header is inconsistent.
    if (pixelOffset == 0) pixelOffset = kFileHeaderSize + layout->headerBytes;
    if (pixelOffset < kFileHeaderSize + layout->infoHeaderSize) return DecodeCause::BmpPixelOffsetInHeaders;
    if (pixelOffset >= bytes.size()) return DecodeCause::BmpPixelOffsetPastEnd;
    // Run-length data runs to its end code (the image size field is not needed to find it).
    if (layout->encoding != dib::Encoding::Rows)
        return StoredPixels{*layout, bytes.subspan(static_cast<std::size_t>(pixelOffset))};
    // Truncated pixels make no picture rather than a partial one.
    const ByteView rows = reader.view(pixelOffset, layout->pixelBytes());
    if (reader.failed()) return DecodeCause::BmpPixelsCut;
    return StoredPixels{*layout, rows};
}

}  // namespace

Decoded decodeBmp(ByteView bytes) {
    const auto stored = locatePixels(bytes);
    if (!stored) return stored.cause();
    auto image = createImage(stored->layout.width, stored->layout.height);
    if (!image) return image;
    if (const auto cause = dib::readRows(stored->rows, stored->layout, *image)) return *cause;
    return image;
}

std::optional<DecodeCause> bmpHeadRefusal(ByteView head) {
    const auto stored = locatePixels(head);
    if (stored) return std::nullopt;
    switch (stored.cause()) {
        // Where the head ends, not where the file does.
        case DecodeCause::BmpHeaderCut:
        case DecodeCause::BmpColourTableCut:
        case DecodeCause::BmpPixelOffsetPastEnd:
        case DecodeCause::BmpPixelsCut:
            return std::nullopt;
        default:
            return stored.cause();
    }
}

std::optional<PixelView> viewBmp24(ByteView bytes) {
    const auto stored = locatePixels(bytes);
    if (!stored || stored->layout.bitsPerPixel != 24 || stored->layout.encoding != dib::Encoding::Rows)
        return std::nullopt;
    // 24-bit rows hold blue, green, red per pixel, as an Image does; readRows() could not
    // refuse them, as no pixel names a colour table entry.
    PixelView view;
    view.pixels = stored->rows.data();
    view.stride = static_cast<std::size_t>(stored->layout.stride);
    view.order = stored->layout.topDown ? RowOrder::TopDown : RowOrder::BottomUp;
    view.width = stored->layout.width;
    view.height = stored->layout.height;
    return view;
}

// Decoded whole: the picture.
std::uint64_t bmpDecodeCost(ByteView bytes, bool /*whole: decoded whole always*/) {
    ByteReader reader(bytes);
    const std::uint32_t header = reader.u32(14);
    cost::Size size;
    if (header == 12) {
        size = {reader.u16(18), reader.u16(20)};
    } else {
        size = {reader.i32(18), std::abs(static_cast<std::int64_t>(reader.i32(22)))};
    }
    return reader.failed() ? 0 : size.pixels() * cost::kPictureBytes;
}

}  // namespace vantrel::picture

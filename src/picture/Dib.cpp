#include "picture/Dib.h"

#include "picture/ByteReader.h"

namespace vantrel::picture::dib {

namespace {

// Info header sizes: the OS/2 core header, then BITMAPINFOHEADER and its extensions
// (with colour masks, with an alpha mask, V4, V5).
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

// Compressions: rows as they stand, or with colour masks (taken when they are the usual ones).
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitfields = 3;
constexpr std::uint32_t kStandardRedMask = 0x00FF0000;
constexpr std::uint32_t kStandardGreenMask = 0x0000FF00;
constexpr std::uint32_t kStandardBlueMask = 0x000000FF;
constexpr std::uint64_t kMaskBytes = 12;

bool knownHeaderSize(std::uint32_t size) {
    return size == kCoreHeaderSize || size == kInfoHeaderSize || size == kV2HeaderSize ||
           size == kV3HeaderSize || size == kV4HeaderSize || size == kV5HeaderSize;
}

bool knownDepth(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ||
           bitsPerPixel == 32;
}

// Colour table entries: RGBTRIPLE after a core header, RGBQUAD after the others.
bool readColourTable(ByteReader& reader, std::uint64_t offset, int entryBytes, Layout& layout) {
    for (int i = 0; i < layout.colourCount; ++i) {
        const std::uint64_t entry = offset + static_cast<std::uint64_t>(i) * entryBytes;
        layout.palette[i * 3 + 0] = reader.u8(entry + 0);
        layout.palette[i * 3 + 1] = reader.u8(entry + 1);
        layout.palette[i * 3 + 2] = reader.u8(entry + 2);
    }
    return !reader.failed();
}

template <int Bits>
bool readIndexedRow(const std::uint8_t* source, const Layout& layout, std::uint8_t* target) {
    constexpr int kPerByte = 8 / Bits;
    constexpr unsigned kMask = (1u << Bits) - 1;
    for (int x = 0; x < layout.width; ++x) {
        const int shift = (kPerByte - 1 - x % kPerByte) * Bits;
        const unsigned index = (source[x / kPerByte] >> shift) & kMask;
        if (index >= static_cast<unsigned>(layout.colourCount)) return false;
        const std::uint8_t* colour = &layout.palette[index * 3];
        target[0] = colour[0];
        target[1] = colour[1];
        target[2] = colour[2];
        target += 3;
    }
    return true;
}

template <int BytesPerPixel>
void readDirectRow(const std::uint8_t* source, const Layout& layout, std::uint8_t* target) {
    for (int x = 0; x < layout.width; ++x) {
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        source += BytesPerPixel;
        target += 3;
    }
}

// The fields common to every info header; the OS/2 core header has 16-bit sizes and no
// compression or colour count.
struct InfoFields {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t coloursUsed = 0;
};

DecodeResult<InfoFields> readInfoFields(ByteReader& reader, std::uint32_t headerSize) {
    InfoFields fields;
    if (headerSize == kCoreHeaderSize) {
        fields.width = reader.u16(4);
        fields.height = reader.u16(6);
        fields.bitsPerPixel = reader.u16(10);
    } else {
        fields.width = reader.i32(4);
        fields.height = reader.i32(8);
        fields.bitsPerPixel = reader.u16(14);
        fields.compression = reader.u32(16);
        fields.coloursUsed = reader.u32(32);
    }
    if (reader.failed()) return DecodeCause::BmpHeaderCut;
    if (!knownDepth(fields.bitsPerPixel)) return DecodeCause::BmpDepth;
    return fields;
}

// The picture's size and row order from the header's width and height.
std::optional<DecodeCause> readSize(InfoFields fields, Container container, Layout& layout) {
    std::int64_t height = fields.height;
    if (height < 0) {
        // Top-down rows; an icon's images are always stored bottom-up.
        if (container == Container::IconImage) return DecodeCause::BmpTopDownIcon;
        layout.topDown = true;
        height = -height;  // 64-bit, so -2^31 does not overflow; the limits refuse it
    }
    if (container == Container::IconImage) height /= 2;  // the AND mask's rows follow the colour rows
    if (fields.width == 0) return DecodeCause::BmpWidthZero;
    if (fields.width < 0) return DecodeCause::BmpWidthNegative;
    if (height == 0) return DecodeCause::BmpHeightZero;
    if (const auto cause = limitsCause(fields.width, height)) return cause;
    layout.width = static_cast<int>(fields.width);
    layout.height = static_cast<int>(height);
    layout.stride = rowStride(static_cast<std::uint64_t>(fields.width), layout.bitsPerPixel);
    return std::nullopt;
}

// The compression, and the colour masks that may come with it; where the colour table starts.
DecodeResult<std::uint64_t> readMasks(ByteReader& reader, const InfoFields& fields,
                                      std::uint32_t headerSize) {
    std::uint64_t tableOffset = headerSize;
    if (fields.compression == kCompressionBitfields) {
        if (fields.bitsPerPixel != 32) return DecodeCause::BmpMasksDepth;
        // A plain info header keeps the masks after it; the longer headers hold them inside.
        const std::uint64_t masks = kInfoHeaderSize;
        const std::uint32_t red = reader.u32(masks);
        const std::uint32_t green = reader.u32(masks + 4);
        const std::uint32_t blue = reader.u32(masks + 8);
        if (reader.failed()) return DecodeCause::BmpHeaderCut;
        if (red != kStandardRedMask || green != kStandardGreenMask || blue != kStandardBlueMask)
            return DecodeCause::BmpMasks;
        if (headerSize == kInfoHeaderSize) tableOffset += kMaskBytes;
    } else if (fields.compression != kCompressionNone) {
        return DecodeCause::BmpCompression;
    }
    return tableOffset;
}

}  // namespace

DecodeResult<Layout> readHeader(ByteView bytes, Container container) {
    ByteReader reader(bytes);
    const std::uint32_t headerSize = reader.u32(0);
    if (reader.failed()) return DecodeCause::BmpHeaderCut;
    if (!knownHeaderSize(headerSize)) return DecodeCause::BmpHeaderSize;

    const auto fields = readInfoFields(reader, headerSize);
    if (!fields) return fields.cause();
    Layout layout;
    layout.infoHeaderSize = headerSize;
    layout.bitsPerPixel = fields->bitsPerPixel;
    if (const auto cause = readSize(*fields, container, layout)) return *cause;
    const auto tableOffset = readMasks(reader, *fields, headerSize);
    if (!tableOffset) return tableOffset.cause();

    const int entryBytes = headerSize == kCoreHeaderSize ? 3 : 4;
    std::uint64_t tableEntries = fields->coloursUsed;
    if (layout.bitsPerPixel <= 8) {
        const std::uint32_t depthColours = 1u << layout.bitsPerPixel;
        if (fields->coloursUsed == 0 || headerSize == kCoreHeaderSize) tableEntries = depthColours;
        if (tableEntries > depthColours) return DecodeCause::BmpColourTableTooLong;
        layout.colourCount = static_cast<int>(tableEntries);
        if (!readColourTable(reader, *tableOffset, entryBytes, layout)) return DecodeCause::BmpColourTableCut;
    }
    // Deeper pictures may carry a colour table too (a hint for palette displays): skipped.
    layout.headerBytes = *tableOffset + tableEntries * entryBytes;
    return layout;
}

std::optional<DecodeCause> readRows(ByteView rows, const Layout& layout, Image& image) {
    if (rows.size() < layout.pixelBytes()) return DecodeCause::BmpPixelsCut;
    for (int y = 0; y < layout.height; ++y) {
        const std::uint8_t* source = rows.data() + storedRowOffset(layout, y);
        std::uint8_t* target = image.row(y);
        bool ok = true;
        switch (layout.bitsPerPixel) {
            case 1:
                ok = readIndexedRow<1>(source, layout, target);
                break;
            case 4:
                ok = readIndexedRow<4>(source, layout, target);
                break;
            case 8:
                ok = readIndexedRow<8>(source, layout, target);
                break;
            case 24:
                readDirectRow<3>(source, layout, target);
                break;
            case 32:
                readDirectRow<4>(source, layout, target);
                break;
            default:
                ok = false;
                break;
        }
        if (!ok) return DecodeCause::BmpIndexPastTable;
    }
    return std::nullopt;
}

}  // namespace vantrel::picture::dib

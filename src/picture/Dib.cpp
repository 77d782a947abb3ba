#include "picture/Dib.h"

#include <algorithm>
#include <bit>

#include "picture/ByteReader.h"

namespace vantrel::picture::dib {

namespace {

// Info header sizes: the OS/2 1.x core header, the OS/2 2.x header (64 bytes, or cut to its
// first 16), then BITMAPINFOHEADER and its extensions (with colour masks, with an alpha
// mask, V4, V5).
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2ShortHeaderSize = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

// Compressions: rows as they stand, run-length encoded at 8 or 4 bits, or read through
// colour masks (red, green, blue; or with alpha too). The OS/2 2.x header gives 3 and 4
// other meanings (Huffman 1D, 24-bit run lengths), neither of which is read.
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;
constexpr std::uint32_t kCompressionAlphaBitfields = 6;

// The masks the classic table took (B, G, R bytes, the fourth ignored), and the 16-bit
// default of five bits each (x1r5g5b5).
constexpr std::uint32_t kStandardRedMask = 0x00FF0000;
constexpr std::uint32_t kStandardGreenMask = 0x0000FF00;
constexpr std::uint32_t kStandardBlueMask = 0x000000FF;
constexpr std::uint32_t k555RedMask = 0x7C00;
constexpr std::uint32_t k555GreenMask = 0x03E0;
constexpr std::uint32_t k555BlueMask = 0x001F;
constexpr std::uint64_t kMasksOffset = kInfoHeaderSize;  // inside the longer headers, or after the plain one
constexpr std::uint64_t kAlphaMaskOffset = 52;

// Run-length codes after a zero count: end of line, end of bitmap, a skip; larger values
// start a literal run of that many pixels.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kSkip = 2;

bool knownHeaderSize(std::uint32_t size) {
    return size == kCoreHeaderSize || size == kOs2ShortHeaderSize || size == kInfoHeaderSize ||
           size == kV2HeaderSize || size == kV3HeaderSize || size == kOs2HeaderSize ||
           size == kV4HeaderSize || size == kV5HeaderSize;
}

bool isOs2Header(std::uint32_t size) {
    return size == kOs2ShortHeaderSize || size == kOs2HeaderSize;
}

bool knownDepth(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
           bitsPerPixel == 24 || bitsPerPixel == 32;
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

// A channel's value scaled to 0..255, rounded.
std::uint8_t channelValue(std::uint32_t pixel, const Channel& channel) {
    if (channel.maximum == 0) return 0;
    const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
    return static_cast<std::uint8_t>((value * 255 + channel.maximum / 2) / channel.maximum);
}

// 16- or 32-bit pixels through their masks; with an alpha mask the colour is blended over black.
template <int BytesPerPixel>
void readMaskedRow(const std::uint8_t* source, const Layout& layout, std::uint8_t* target) {
    const Masks& masks = *layout.masks;
    for (int x = 0; x < layout.width; ++x) {
        std::uint32_t pixel = source[0] | (source[1] << 8);
        if constexpr (BytesPerPixel == 4)
            pixel |=
                (static_cast<std::uint32_t>(source[2]) << 16) | (static_cast<std::uint32_t>(source[3]) << 24);
        std::uint8_t blue = channelValue(pixel, masks.blue);
        std::uint8_t green = channelValue(pixel, masks.green);
        std::uint8_t red = channelValue(pixel, masks.red);
        if (masks.alpha.maximum != 0) {
            const unsigned alpha = channelValue(pixel, masks.alpha);
            blue = static_cast<std::uint8_t>((blue * alpha + 127) / 255);
            green = static_cast<std::uint8_t>((green * alpha + 127) / 255);
            red = static_cast<std::uint8_t>((red * alpha + 127) / 255);
        }
        target[0] = blue;
        target[1] = green;
        target[2] = red;
        source += BytesPerPixel;
        target += 3;
    }
}

// Run-length data, 8 or 4 bits a pixel, rows bottom-up: count and value pairs (a run of
// `count` pixels; at 4 bits the two nibbles of `value` alternate), and after a zero count
// the end of a line, the end of the bitmap, a skip right and up, or a literal run of pixels
// padded to a 16-bit boundary. Every row done ends the data too, so a missing end code is
// no fault; data that ends before that is.
std::optional<DecodeCause> readRunLengths(ByteView data, const Layout& layout, Image& image) {
    const bool fourBits = layout.encoding == Encoding::Rle4;
    std::uint64_t at = 0;
    int x = 0;
    int storedRow = 0;
    // Writes `count` pixels; the index of pixel i is given by indexOf(i).
    const auto put = [&](int count, auto indexOf) -> std::optional<DecodeCause> {
        if (count > layout.width - x) return DecodeCause::BmpRunPastLine;
        std::uint8_t* target = image.pixel(x, layout.height - 1 - storedRow);
        for (int i = 0; i < count; ++i) {
            const unsigned index = indexOf(i);
            if (index >= static_cast<unsigned>(layout.colourCount)) return DecodeCause::BmpIndexPastTable;
            const std::uint8_t* colour = &layout.palette[index * 3];
            target[0] = colour[0];
            target[1] = colour[1];
            target[2] = colour[2];
            target += 3;
        }
        x += count;
        return std::nullopt;
    };
    while (storedRow < layout.height) {
        if (data.size() - at < 2) return DecodeCause::BmpRunLengthCut;
        const int count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            const auto run = [&](int i) -> unsigned {
                if (!fourBits) return value;
                return i % 2 == 0 ? value >> 4 : value & 0x0F;
            };
            if (const auto cause = put(count, run)) return cause;
        } else if (value == kEndOfLine) {
            x = 0;
            ++storedRow;
        } else if (value == kEndOfBitmap) {
            return std::nullopt;
        } else if (value == kSkip) {
            if (data.size() - at < 2) return DecodeCause::BmpRunLengthCut;
            const int right = data[at];
            const int up = data[at + 1];
            at += 2;
            if (right > layout.width - x) return DecodeCause::BmpRunPastLine;
            if (up > layout.height - storedRow) return DecodeCause::BmpRunPastBitmap;
            x += right;
            storedRow += up;
        } else {
            const int pixels = value;
            const std::uint64_t bytes = fourBits ? (pixels + 1) / 2 : pixels;
            if (data.size() - at < bytes) return DecodeCause::BmpRunLengthCut;
            const std::uint8_t* literal = data.data() + at;
            const auto read = [&](int i) -> unsigned {
                if (!fourBits) return literal[i];
                return i % 2 == 0 ? literal[i / 2] >> 4 : literal[i / 2] & 0x0F;
            };
            if (const auto cause = put(pixels, read)) return cause;
            // The padding byte may be missing at the very end of the data.
            at = std::min<std::uint64_t>(data.size(), at + (bytes + 1) / 2 * 2);
        }
    }
    return std::nullopt;
}

// The fields common to every info header; the OS/2 core header has 16-bit sizes, and it
// and the short OS/2 2.x header have no compression or colour count.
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
        if (headerSize != kOs2ShortHeaderSize) {
            fields.compression = reader.u32(16);
            fields.coloursUsed = reader.u32(32);
        }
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

// A channel from its mask; nothing when the mask's bits have a gap.
std::optional<Channel> channelOf(std::uint32_t mask) {
    if (mask == 0) return Channel{};
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    if ((maximum & (maximum + 1)) != 0) return std::nullopt;
    return Channel{mask, shift, maximum};
}

// The masks as read: contiguous, apart from one another and inside the pixel's bits.
DecodeResult<Masks> readChannels(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                 std::uint32_t alpha, int bitsPerPixel) {
    const std::uint64_t pixelBits = (std::uint64_t{1} << bitsPerPixel) - 1;
    if ((red & green) | (red & blue) | (red & alpha) | (green & blue) | (green & alpha) | (blue & alpha))
        return DecodeCause::BmpMasks;
    if ((red | green | blue | alpha) & ~pixelBits) return DecodeCause::BmpMasks;
    const auto r = channelOf(red), g = channelOf(green), b = channelOf(blue), a = channelOf(alpha);
    if (!r || !g || !b || !a) return DecodeCause::BmpMasks;
    return Masks{*r, *g, *b, *a};
}

// The compression, and the colour masks that may come with it; where the colour table starts.
DecodeResult<std::uint64_t> readCompression(ByteReader& reader, const InfoFields& fields,
                                            std::uint32_t headerSize, Container container, Layout& layout) {
    std::uint64_t tableOffset = headerSize;
    const int bits = fields.bitsPerPixel;
    if (isOs2Header(headerSize) && fields.compression > kCompressionRle4) return DecodeCause::BmpCompression;
    switch (fields.compression) {
        case kCompressionNone:
            if (bits == 16) {
                layout.masks =
                    Masks{*channelOf(k555RedMask), *channelOf(k555GreenMask), *channelOf(k555BlueMask), {}};
            }
            return tableOffset;
        case kCompressionRle8:
        case kCompressionRle4: {
            const bool eight = fields.compression == kCompressionRle8;
            if (container == Container::IconImage) return DecodeCause::BmpCompression;
            if (bits != (eight ? 8 : 4)) return DecodeCause::BmpCompressionDepth;
            if (layout.topDown) return DecodeCause::BmpTopDownCompressed;
            layout.encoding = eight ? Encoding::Rle8 : Encoding::Rle4;
            return tableOffset;
        }
        case kCompressionBitfields:
        case kCompressionAlphaBitfields: {
            if (bits != 16 && bits != 32) return DecodeCause::BmpMasksDepth;
            const bool withAlpha = fields.compression == kCompressionAlphaBitfields;
            const std::uint32_t red = reader.u32(kMasksOffset);
            const std::uint32_t green = reader.u32(kMasksOffset + 4);
            const std::uint32_t blue = reader.u32(kMasksOffset + 8);
            // The alpha mask: after the others with alpha bitfields, inside the headers that have one.
            const bool alphaPresent = withAlpha || headerSize >= kV3HeaderSize;
            const std::uint32_t alpha = alphaPresent ? reader.u32(kAlphaMaskOffset) : 0;
            if (reader.failed()) return DecodeCause::BmpHeaderCut;
            // A plain info header keeps the masks after it; the longer headers hold them inside.
            if (headerSize == kInfoHeaderSize) tableOffset += withAlpha ? 16 : 12;
            // The usual 32-bit masks are read as they always were: B, G, R bytes, the fourth ignored.
            if (!withAlpha && bits == 32 && red == kStandardRedMask && green == kStandardGreenMask &&
                blue == kStandardBlueMask)
                return tableOffset;
            auto masks = readChannels(red, green, blue, alpha, bits);
            if (!masks) return masks.cause();
            layout.masks = *masks;
            return tableOffset;
        }
        default:
            return DecodeCause::BmpCompression;
    }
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
    const auto tableOffset = readCompression(reader, *fields, headerSize, container, layout);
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
    if (layout.encoding != Encoding::Rows) return readRunLengths(rows, layout, image);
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
            case 16:
                readMaskedRow<2>(source, layout, target);
                break;
            case 24:
                readDirectRow<3>(source, layout, target);
                break;
            case 32:
                if (layout.masks)
                    readMaskedRow<4>(source, layout, target);
                else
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

#include "picture/IconDecoder.h"

#include <array>
#include <cstring>
#include <utility>

#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"
#include "picture/Dib.h"
#include "picture/PngDecoder.h"
#include "picture/Sniff.h"

namespace vantrel::picture {

namespace {

// ICONDIR: a reserved word (0), the resource type (1 icon, 2 cursor), the image count;
// then one 16-byte ICONDIRENTRY per image, whose last two fields are the image's size
// and offset in the file. The directory's own width, height and depth are hints that
// writers get wrong; the image's header says what it holds.
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;
constexpr std::uint64_t kDirectoryHeaderSize = 6;
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint64_t kEntryBytesField = 8;
constexpr std::uint64_t kEntryOffsetField = 12;

// Images may be whole PNG files; their IHDR follows the signature: width and height
// (big-endian) at 16 and 20, bit depth at 24, colour type at 25.
constexpr std::uint64_t kPngWidthField = 16;
constexpr std::uint64_t kPngHeightField = 20;
constexpr std::uint64_t kPngDepthField = 24;
constexpr std::uint64_t kPngColourTypeField = 25;

enum class Storage { Bitmap, Png };

struct Candidate {
    ByteView bytes;
    Storage storage = Storage::Bitmap;
    std::int64_t area = 0;
    int bitsPerPixel = 0;
    std::optional<dib::Layout> layout;  // a bitmap's header as read, so it is read once
};

// What an entry's image holds, from its own header; the cause when the header cannot be
// read (such an entry is passed over).
DecodeResult<Candidate> inspect(ByteView image) {
    Candidate candidate;
    candidate.bytes = image;
    if (sniffFormat(image) == PictureFormat::Png) {
        ByteReader reader(image);
        const std::int64_t width = reader.u32BigEndian(kPngWidthField);
        const std::int64_t height = reader.u32BigEndian(kPngHeightField);
        const int depth = reader.u8(kPngDepthField);
        const int colourType = reader.u8(kPngColourTypeField);
        if (reader.failed()) return DecodeCause::PngHeaderCut;
        if (const auto cause = limitsCause(width, height)) return *cause;
        // Channels by colour type: grey 1, RGB 3, palette 1, grey and alpha 2, RGBA 4.
        constexpr std::array<int, 7> kChannels{1, 0, 3, 1, 2, 0, 4};
        if (colourType >= static_cast<int>(kChannels.size()) || kChannels[colourType] == 0)
            return DecodeCause::PngColourType;
        candidate.storage = Storage::Png;
        candidate.area = width * height;
        candidate.bitsPerPixel = depth * kChannels[colourType];
        return candidate;
    }
    auto layout = dib::readHeader(image, dib::Container::IconImage);
    if (!layout) return layout.cause();
    candidate.layout = std::move(*layout);
    candidate.area = std::int64_t{candidate.layout->width} * candidate.layout->height;
    candidate.bitsPerPixel = candidate.layout->bitsPerPixel;
    return candidate;
}

// An icon or cursor directory's header.
struct Directory {
    std::uint16_t type = 0;
    std::uint16_t count = 0;
};

// Refused when the file holds no icon or cursor directory or its entries run past the end.
DecodeResult<Directory> readDirectory(ByteReader& reader) {
    const std::uint16_t reserved = reader.u16(0);
    const Directory directory{reader.u16(2), reader.u16(4)};
    if (reader.failed()) return DecodeCause::IconDirectoryCut;
    if (reserved != 0 || (directory.type != kIconType && directory.type != kCursorType))
        return DecodeCause::IconDirectory;
    if (directory.count == 0) return DecodeCause::IconNoImages;
    if (!reader.contains(kDirectoryHeaderSize, directory.count * kEntrySize))
        return DecodeCause::IconDirectoryCut;
    return directory;
}

// Entry `index` of a directory that readDirectory accepted; refused when its bytes lie
// outside the file or its header does not read (such an entry is passed over).
DecodeResult<Candidate> readEntry(ByteReader& reader, std::uint64_t index) {
    const std::uint64_t entry = kDirectoryHeaderSize + index * kEntrySize;
    const std::uint64_t size = reader.u32(entry + kEntryBytesField);
    const std::uint64_t offset = reader.u32(entry + kEntryOffsetField);
    // 64-bit: a wrapping offset lands outside too.
    if (!reader.contains(offset, size)) return DecodeCause::IconImageOutsideFile;
    return inspect(reader.view(offset, size));
}

// Reads the directory and picks the image to show: the largest, then the deepest, the
// first of equals. When every entry is passed over, the last one's cause is the file's.
DecodeResult<Candidate> chooseImage(ByteView bytes) {
    ByteReader reader(bytes);
    const auto directory = readDirectory(reader);
    if (!directory) return directory.cause();
    std::optional<Candidate> best;
    DecodeCause passedOver = DecodeCause::IconNoImages;
    for (std::uint64_t i = 0; i < directory->count; ++i) {
        auto candidate = readEntry(reader, i);
        if (!candidate) {
            passedOver = candidate.cause();
            continue;
        }
        if (!best || candidate->area > best->area ||
            (candidate->area == best->area && candidate->bitsPerPixel > best->bitsPerPixel)) {
            best = std::move(*candidate);
        }
    }
    if (!best) return passedOver;
    return std::move(*best);
}

// The colour image and the AND mask below it (one bit per pixel, set = transparent, rows
// bottom-up and padded to 4 bytes). A 32-bit image whose fourth bytes are not all zero
// carries its own alpha, which is used instead of the mask.
Decoded decodeBitmap(ByteView bytes, const dib::Layout& layout) {
    const dib::Layout mask{.width = layout.width,
                           .height = layout.height,
                           .bitsPerPixel = 1,
                           .stride = dib::rowStride(static_cast<std::uint64_t>(layout.width), 1)};
    ByteReader reader(bytes);
    const ByteView colourRows = reader.view(layout.headerBytes, layout.pixelBytes());
    const ByteView maskRows = reader.view(layout.headerBytes + layout.pixelBytes(), mask.pixelBytes());
    if (reader.failed()) return DecodeCause::IconImageCut;

    auto image = createImage(layout.width, layout.height, Coverage::Present);
    if (!image) return image;
    if (const auto cause = dib::readRows(colourRows, layout, *image)) return *cause;

    bool useAlpha = false;
    if (layout.bitsPerPixel == 32) {
        for (int y = 0; y < layout.height && !useAlpha; ++y) {
            const std::uint8_t* row = colourRows.data() + dib::storedRowOffset(layout, y);
            for (int x = 0; x < layout.width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
            }
        }
    }
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* coverage = image->coverageRow(y);
        if (useAlpha) {
            const std::uint8_t* row = colourRows.data() + dib::storedRowOffset(layout, y);
            for (int x = 0; x < layout.width; ++x) coverage[x] = row[x * 4 + 3];
        } else {
            const std::uint8_t* row = maskRows.data() + dib::storedRowOffset(mask, y);
            for (int x = 0; x < layout.width; ++x) coverage[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        }
    }
    if (!image->hasTransparency()) image->dropCoverage();
    return image;
}

// An entry's image as it is stored.
Decoded decodeEntry(const Candidate& entry) {
    if (entry.storage == Storage::Png) return decodePng(entry.bytes);
    return decodeBitmap(entry.bytes, *entry.layout);
}

}  // namespace

Decoded decodeIcon(ByteView bytes) {
    const auto chosen = chooseImage(bytes);
    if (!chosen) return chosen.cause();
    // The chosen image decodes or the file gives no picture; the others are not tried.
    return decodeEntry(*chosen);
}

std::vector<Image> decodeIconImages(ByteView bytes) {
    std::vector<Image> images;
    ByteReader reader(bytes);
    const auto directory = readDirectory(reader);
    if (!directory || directory->type != kIconType) return images;
    for (std::uint64_t i = 0; i < directory->count; ++i) {
        const auto entry = readEntry(reader, i);
        if (!entry) continue;
        if (auto image = decodeEntry(*entry)) images.push_back(std::move(*image));
    }
    return images;
}

// The largest entry of the directory (a PNG entry by its own header).
std::uint64_t iconDecodeCost(ByteView bytes, bool /*whole: decoded whole always*/) {
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ByteReader reader(bytes);
    const int count = reader.u16(4);
    std::uint64_t largest = 0;
    for (int i = 0; i < count && !reader.failed(); ++i) {
        const std::uint64_t entry = 6 + std::uint64_t{16} * i;
        cost::Size size{reader.u8(entry) == 0 ? 256 : reader.u8(entry),
                        reader.u8(entry + 1) == 0 ? 256 : reader.u8(entry + 1)};
        const std::uint64_t offset = reader.u32(entry + 12);
        const ByteView data =
            reader.contains(offset, 24) ? bytes.subspan(static_cast<std::size_t>(offset), 24) : ByteView{};
        if (data.size() == 24 && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
            ByteReader png(data);
            size = {png.u32BigEndian(16), png.u32BigEndian(20)};
        }
        largest = std::max(largest, size.pixels() * cost::kPictureBytes * 2);
    }
    return largest;
}

}  // namespace vantrel::picture

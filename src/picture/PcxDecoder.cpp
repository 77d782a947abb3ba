#include "picture/PcxDecoder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"

namespace vantrel::picture {

namespace {

// The 128-byte header: manufacturer, version, encoding, bits per pixel, the window
// (xmin, ymin, xmax, ymax, inclusive), ..., planes at 65, bytes per line (per plane) at 66.
constexpr std::uint64_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kRunLengthEncoding = 1;
constexpr std::uint64_t kBitsPerPixelField = 3;
constexpr std::uint64_t kWindowField = 4;
constexpr std::uint64_t kPlanesField = 65;
constexpr std::uint64_t kBytesPerLineField = 66;

// A 256-colour file ends with the marker byte and 256 red-green-blue triples.
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr std::uint64_t kPaletteBytes = 256 * 3;

// A byte with its top two bits set is a run: the low six bits count the copies of the
// byte after it.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::uint8_t kRunCount = 0x3F;
// So two bytes of data give at most 63 bytes of a line, and no byte more than 32.
constexpr std::uint64_t kMaxBytesPerDataByte = 32;

enum class Kind { Palette256, TrueColour, Monochrome };

struct Header {
    Kind kind = Kind::Palette256;
    int width = 0;
    int height = 0;
    int planes = 0;
    std::uint64_t bytesPerLine = 0;  // per plane
};

DecodeResult<Header> readHeader(ByteReader& reader) {
    if (reader.size() < kHeaderSize) return DecodeCause::PcxHeaderCut;
    if (reader.u8(0) != kManufacturer || reader.u8(2) != kRunLengthEncoding) return DecodeCause::PcxHeader;
    const int bitsPerPixel = reader.u8(kBitsPerPixelField);
    const std::int64_t width = std::int64_t{reader.u16(kWindowField + 4)} - reader.u16(kWindowField) + 1;
    const std::int64_t height = std::int64_t{reader.u16(kWindowField + 6)} - reader.u16(kWindowField + 2) + 1;
    Header header;
    header.planes = reader.u8(kPlanesField);
    header.bytesPerLine = reader.u16(kBytesPerLineField);
    if (reader.failed()) return DecodeCause::PcxHeaderCut;
    if (width < 1 || height < 1) return DecodeCause::PcxWindow;
    if (const auto cause = limitsCause(width, height)) return *cause;

    if (bitsPerPixel == 8 && header.planes == 1) {
        header.kind = Kind::Palette256;
    } else if (bitsPerPixel == 8 && header.planes == 3) {
        header.kind = Kind::TrueColour;
    } else if (bitsPerPixel == 1 && header.planes == 1) {
        header.kind = Kind::Monochrome;
    } else {
        return DecodeCause::PcxDepth;
    }
    const std::uint64_t neededPerLine = (static_cast<std::uint64_t>(width) * bitsPerPixel + 7) / 8;
    if (header.bytesPerLine < neededPerLine) return DecodeCause::PcxBytesPerLine;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}

// Expands one scan line (all its planes) from `data` at `position`. A run may not go
// past the end of the line, and the line must be complete.
std::optional<DecodeCause> readLine(ByteView data, std::size_t& position, std::vector<std::uint8_t>& line) {
    std::size_t filled = 0;
    while (filled < line.size()) {
        if (position >= data.size()) return DecodeCause::PcxDataCut;
        std::uint8_t value = data[position++];
        std::size_t count = 1;
        if ((value & kRunFlag) == kRunFlag) {
            count = value & kRunCount;
            if (position >= data.size()) return DecodeCause::PcxDataCut;
            value = data[position++];
        }
        if (count > line.size() - filled) return DecodeCause::PcxRunPastLine;
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), count, value);
        filled += count;
    }
    return std::nullopt;
}

// The 256-colour palette after the marker at the end of the file; where the line data ends.
std::optional<DecodeCause> readPalette(ByteView bytes, std::uint64_t& dataEnd, const std::uint8_t*& palette) {
    if (bytes.size() < kHeaderSize + 1 + kPaletteBytes) return DecodeCause::PcxPaletteMissing;
    dataEnd = bytes.size() - kPaletteBytes - 1;
    if (bytes[dataEnd] != kPaletteMarker) return DecodeCause::PcxPaletteMarker;
    palette = bytes.data() + dataEnd + 1;
    return std::nullopt;
}

void writeRow(const Header& header, const std::vector<std::uint8_t>& line, const std::uint8_t* palette,
              std::uint8_t* target) {
    const std::size_t plane = static_cast<std::size_t>(header.bytesPerLine);
    for (int x = 0; x < header.width; ++x, target += 3) {
        switch (header.kind) {
            case Kind::Palette256: {
                const std::uint8_t* colour = palette + line[x] * 3;  // every index has an entry
                target[0] = colour[2];
                target[1] = colour[1];
                target[2] = colour[0];
                break;
            }
            case Kind::TrueColour:
                target[0] = line[2 * plane + x];
                target[1] = line[plane + x];
                target[2] = line[x];
                break;
            case Kind::Monochrome: {
                const bool white = (line[x / 8] >> (7 - x % 8)) & 1;
                target[0] = target[1] = target[2] = white ? 255 : 0;
                break;
            }
        }
    }
}

}  // namespace

Decoded decodePcx(ByteView bytes) {
    ByteReader reader(bytes);
    const auto header = readHeader(reader);
    if (!header) return header.cause();

    std::uint64_t dataEnd = bytes.size();
    const std::uint8_t* palette = nullptr;
    if (header->kind == Kind::Palette256) {
        if (const auto cause = readPalette(bytes, dataEnd, palette)) return *cause;
    }
    const ByteView data = bytes.subspan(kHeaderSize, dataEnd - kHeaderSize);

    // A picture larger than its data can hold is refused before anything is allocated.
    const std::uint64_t lineBytes = header->bytesPerLine * header->planes;
    if (lineBytes * header->height > data.size() * kMaxBytesPerDataByte) return DecodeCause::PcxDataCut;

    auto image = createImage(header->width, header->height);
    if (!image) return image;
    std::vector<std::uint8_t> line;
    try {
        line.resize(lineBytes);
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    std::size_t position = 0;
    for (int y = 0; y < header->height; ++y) {
        if (const auto cause = readLine(data, position, line)) return *cause;
        writeRow(*header, line, palette, image->row(y));
    }
    return image;
}

std::optional<DecodeCause> pcxHeadRefusal(ByteView head) {
    ByteReader reader(head);
    const auto header = readHeader(reader);
    if (header || header.cause() == DecodeCause::PcxHeaderCut) return std::nullopt;
    return header.cause();
}

// Decoded whole: the picture.
std::uint64_t pcxDecodeCost(ByteView bytes, bool /*whole: decoded whole always*/) {
    ByteReader reader(bytes);
    const cost::Size size{std::int64_t{reader.u16(8)} - reader.u16(4) + 1,
                          std::int64_t{reader.u16(10)} - reader.u16(6) + 1};
    return reader.failed() ? 0 : size.pixels() * cost::kPictureBytes;
}

}  // namespace vantrel::picture

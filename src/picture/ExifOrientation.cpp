#include "picture/ExifOrientation.h"

#include <algorithm>
#include <array>

namespace vantrel::picture {

namespace {

constexpr std::array<std::uint8_t, 6> kExifSignature = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffHeaderBytes = 8;  // byte order, 42, first directory's offset
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::size_t kIfdCountBytes = 2;
constexpr std::size_t kIfdEntryBytes = 12;  // tag, type, count, value or its offset
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Numbers of the TIFF structure in its own byte order. The caller checks every offset
// against size() before reading at it.
class TiffReader {
public:
    TiffReader(ByteView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    std::size_t size() const { return m_bytes.size(); }
    std::uint16_t u16(std::size_t at) const {
        const unsigned a = m_bytes[at], b = m_bytes[at + 1];
        return static_cast<std::uint16_t>(m_bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t high = u16(at), low = u16(at + 2);
        return m_bigEndian ? (high << 16) | low : (low << 16) | high;
    }

private:
    ByteView m_bytes;
    bool m_bigEndian;
};

ExifOrientation refused(ExifRefusal refusal) {
    return {Orientation::Normal, refusal};
}

// The orientation entry at `at` (its 12 bytes are inside the block).
ExifOrientation readOrientationEntry(const TiffReader& tiff, std::size_t at) {
    const std::uint16_t type = tiff.u16(at + 2);
    const std::uint32_t count = tiff.u32(at + 4);
    if (type != kTypeShort || count != 1) return refused(ExifRefusal::OrientationType);
    // One SHORT sits in the first two bytes of the value field, in the block's byte order.
    const std::uint16_t value = tiff.u16(at + 8);
    if (value < 1 || value > 8) return refused(ExifRefusal::OrientationValue);
    return {orientationFromNumber(value), std::nullopt};
}

}  // namespace

std::string_view describe(ExifRefusal refusal) {
    switch (refusal) {
        case ExifRefusal::NotExif:
            return "the block is not EXIF";
        case ExifRefusal::TiffHeaderCut:
            return "EXIF ends inside its TIFF header";
        case ExifRefusal::ByteOrder:
            return "EXIF names no byte order";
        case ExifRefusal::TiffMagic:
            return "EXIF's TIFF header lacks its number 42";
        case ExifRefusal::FirstIfdOutside:
            return "EXIF's first directory lies outside the block";
        case ExifRefusal::IfdEntriesCut:
            return "EXIF's first directory runs past the block";
        case ExifRefusal::OrientationType:
            return "EXIF's orientation is not one short number";
        case ExifRefusal::OrientationValue:
            return "EXIF's orientation is not 1 to 8";
    }
    return "EXIF is damaged";
}

ExifOrientation readExifOrientation(ByteView app1) {
    if (app1.size() < kExifSignature.size() ||
        !std::equal(kExifSignature.begin(), kExifSignature.end(), app1.begin()))
        return refused(ExifRefusal::NotExif);
    const ByteView bytes = app1.subspan(kExifSignature.size());
    if (bytes.size() < kTiffHeaderBytes) return refused(ExifRefusal::TiffHeaderCut);

    bool bigEndian = false;
    if (bytes[0] == 'M' && bytes[1] == 'M') {
        bigEndian = true;
    } else if (!(bytes[0] == 'I' && bytes[1] == 'I')) {
        return refused(ExifRefusal::ByteOrder);
    }
    const TiffReader tiff(bytes, bigEndian);
    if (tiff.u16(2) != kTiffMagic) return refused(ExifRefusal::TiffMagic);

    // The directory: a count, then that many entries. Each sum below is checked to stay
    // within the block before it is made, so none can wrap.
    const std::uint32_t ifd = tiff.u32(4);
    if (ifd > tiff.size() || tiff.size() - ifd < kIfdCountBytes) return refused(ExifRefusal::FirstIfdOutside);
    const std::size_t entries = tiff.u16(ifd);
    const std::size_t first = ifd + kIfdCountBytes;
    if (entries > (tiff.size() - first) / kIfdEntryBytes) return refused(ExifRefusal::IfdEntriesCut);

    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = first + i * kIfdEntryBytes;
        if (tiff.u16(at) == kOrientationTag) return readOrientationEntry(tiff, at);
    }
    return {};  // no orientation: the picture is stored upright
}

}  // namespace vantrel::picture

#include "picture/Sniff.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vantrel::picture {

namespace {

// Shorter files are never pictures, whatever their first bytes.
constexpr std::size_t kMinimumPictureBytes = 6;

constexpr std::array<std::uint8_t, 2> kJpegStart{0xFF, 0xD8};
constexpr std::array<std::uint8_t, 2> kBmpSignature{'B', 'M'};
constexpr std::array<std::uint8_t, 4> kIconSignature{0x00, 0x00, 0x01, 0x00};
constexpr std::array<std::uint8_t, 4> kCursorSignature{0x00, 0x00, 0x02, 0x00};
constexpr std::array<std::uint8_t, 6> kGif87aSignature{'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> kGif89aSignature{'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// PCX header: manufacturer 0x0A, version, encoding 1 (run-length), bits per pixel.
constexpr std::uint8_t kPcxManufacturer = 0x0A;
constexpr std::uint8_t kPcxLastVersion = 5;
constexpr std::uint8_t kPcxRunLength = 0x01;
constexpr std::uint8_t kPcxVersionWithoutPalette = 3;

template <std::size_t N>
bool startsWith(ByteView bytes, const std::array<std::uint8_t, N>& signature) {
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The icon directory's image count, a little-endian word after the four signature bytes.
bool hasImages(ByteView bytes) {
    return (bytes[4] | (bytes[5] << 8)) > 0;
}

}  // namespace

PictureFormat sniffFormat(ByteView bytes) {
    if (bytes.size() < kMinimumPictureBytes) return PictureFormat::Unknown;
    if (startsWith(bytes, kJpegStart)) return PictureFormat::Jpeg;
    if (startsWith(bytes, kBmpSignature)) return PictureFormat::Bmp;
    if (startsWith(bytes, kIconSignature) && hasImages(bytes)) return PictureFormat::Icon;
    if (startsWith(bytes, kCursorSignature) && hasImages(bytes)) return PictureFormat::Cursor;
    if (startsWith(bytes, kGif87aSignature) || startsWith(bytes, kGif89aSignature)) return PictureFormat::Gif;
    if (bytes[0] == kPcxManufacturer && bytes[2] == kPcxRunLength) {
        if (bytes[1] <= kPcxLastVersion && bytes[3] == 8) return PictureFormat::Pcx;
        if (bytes[1] == kPcxVersionWithoutPalette && bytes[3] == 1) return PictureFormat::Pcx;
    }
    if (startsWith(bytes, kPngSignature)) return PictureFormat::Png;
    return PictureFormat::Unknown;
}

}  // namespace vantrel::picture

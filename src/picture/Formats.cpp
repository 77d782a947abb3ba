#include "picture/Formats.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "picture/BmpDecoder.h"
#include "picture/GifDecoder.h"
#include "picture/IconDecoder.h"
#include "picture/JpegDecoder.h"
#include "picture/PcxDecoder.h"
#include "picture/PngDecoder.h"
#include "picture/WebpDecoder.h"
#if VANTREL_READS_HEIF
#include "picture/HeifDecoder.h"
#endif
#if VANTREL_READS_TIFF
#include "picture/TiffDecoder.h"
#endif

namespace vantrel::picture {

namespace {

constexpr std::array<std::uint8_t, 2> kJpegStart{0xFF, 0xD8};
constexpr std::array<std::uint8_t, 2> kBmpSignature{'B', 'M'};
constexpr std::array<std::uint8_t, 4> kIconSignature{0x00, 0x00, 0x01, 0x00};
constexpr std::array<std::uint8_t, 4> kCursorSignature{0x00, 0x00, 0x02, 0x00};
constexpr std::array<std::uint8_t, 6> kGif87aSignature{'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> kGif89aSignature{'G', 'I', 'F', '8', '9', 'a'};
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// TIFF: the byte order ("II" little-endian, "MM" big-endian), then 42 (TIFF) or 43 (BigTIFF).
constexpr std::array<std::uint8_t, 4> kTiffLittleSignature{'I', 'I', 42, 0};
constexpr std::array<std::uint8_t, 4> kTiffBigSignature{'M', 'M', 0, 42};
constexpr std::array<std::uint8_t, 4> kBigTiffLittleSignature{'I', 'I', 43, 0};
constexpr std::array<std::uint8_t, 4> kBigTiffBigSignature{'M', 'M', 0, 43};

// RIFF container: "RIFF", a little-endian length, the form type "WEBP".
constexpr std::array<std::uint8_t, 4> kRiffSignature{'R', 'I', 'F', 'F'};
constexpr std::array<std::uint8_t, 4> kWebpForm{'W', 'E', 'B', 'P'};
constexpr std::size_t kRiffFormAt = 8;

// ISO base media files start with the file type box: a big-endian size, "ftyp", the major
// brand, a minor version, then compatible brands up to the box's end.
using Brand = std::array<std::uint8_t, 4>;
constexpr Brand kFileTypeBox{'f', 't', 'y', 'p'};
constexpr std::size_t kBoxTypeAt = 4;
constexpr std::size_t kMajorBrandAt = 8;
constexpr std::size_t kCompatibleBrandsAt = 16;
// HEVC-coded still pictures and sequences, and the generic image brands (HEIF's own).
constexpr Brand kHeifBrands[] = {{'h', 'e', 'i', 'c'}, {'h', 'e', 'i', 'x'}, {'h', 'e', 'v', 'c'}};
constexpr Brand kGenericBrands[] = {{'m', 'i', 'f', '1'}, {'m', 's', 'f', '1'}};
constexpr Brand kAvifBrands[] = {{'a', 'v', 'i', 'f'}, {'a', 'v', 'i', 's'}};

// PCX header: manufacturer 0x0A, version, encoding 1 (run-length), bits per pixel.
constexpr std::uint8_t kPcxManufacturer = 0x0A;
constexpr std::uint8_t kPcxLastVersion = 5;
constexpr std::uint8_t kPcxRunLength = 0x01;
constexpr std::uint8_t kPcxVersionWithoutPalette = 3;

static_assert(kPngSignature.size() <= kSignatureBytes);
static_assert(kRiffFormAt + kWebpForm.size() <= kSignatureBytes && kMajorBrandAt + 4 <= kSignatureBytes);

template <std::size_t N>
bool startsWith(ByteView bytes, const std::array<std::uint8_t, N>& signature) {
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The icon directory's image count, a little-endian word after the four signature bytes.
bool hasImages(ByteView bytes) {
    return (bytes[4] | (bytes[5] << 8)) > 0;
}

bool isJpeg(ByteView bytes) {
    return startsWith(bytes, kJpegStart);
}
bool isBmp(ByteView bytes) {
    return startsWith(bytes, kBmpSignature);
}
bool isIcon(ByteView bytes) {
    return startsWith(bytes, kIconSignature) && hasImages(bytes);
}
bool isCursor(ByteView bytes) {
    return startsWith(bytes, kCursorSignature) && hasImages(bytes);
}
bool isGif(ByteView bytes) {
    return startsWith(bytes, kGif87aSignature) || startsWith(bytes, kGif89aSignature);
}
bool isPng(ByteView bytes) {
    return startsWith(bytes, kPngSignature);
}
[[maybe_unused]] bool isTiff(ByteView bytes) {
    return startsWith(bytes, kTiffLittleSignature) || startsWith(bytes, kTiffBigSignature) ||
           startsWith(bytes, kBigTiffLittleSignature) || startsWith(bytes, kBigTiffBigSignature);
}

bool isWebp(ByteView bytes) {
    return startsWith(bytes, kRiffSignature) && bytes.size() >= kRiffFormAt + kWebpForm.size() &&
           std::equal(kWebpForm.begin(), kWebpForm.end(), bytes.begin() + kRiffFormAt);
}

[[maybe_unused]] bool brandAt(ByteView bytes, std::size_t at, std::span<const Brand> brands) {
    if (bytes.size() < at + 4) return false;
    return std::any_of(brands.begin(), brands.end(), [&](const Brand& brand) {
        return std::equal(brand.begin(), brand.end(), bytes.begin() + at);
    });
}

// The file starts with a file type box, far enough to hold its major brand.
[[maybe_unused]] bool hasFileTypeBox(ByteView bytes) {
    return bytes.size() >= kMajorBrandAt + 4 &&
           std::equal(kFileTypeBox.begin(), kFileTypeBox.end(), bytes.begin() + kBoxTypeAt);
}

// An AV1 brand among the compatible brands of the file type box (within the bytes there are).
[[maybe_unused]] bool listsAvif(ByteView bytes) {
    const std::uint64_t boxSize =
        (std::uint64_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    const std::uint64_t end = std::min<std::uint64_t>(boxSize, bytes.size());
    for (std::uint64_t at = kCompatibleBrandsAt; at + 4 <= end; at += 4)
        if (brandAt(bytes, at, kAvifBrands)) return true;
    return false;
}

// AVIF: major brand avif or avis, or a generic image brand with an AV1 brand listed.
[[maybe_unused]] bool isAvif(ByteView bytes) {
    if (!hasFileTypeBox(bytes)) return false;
    return brandAt(bytes, kMajorBrandAt, kAvifBrands) ||
           (brandAt(bytes, kMajorBrandAt, kGenericBrands) && listsAvif(bytes));
}

// HEIF: an HEVC brand, or a generic image brand without an AV1 brand listed.
[[maybe_unused]] bool isHeif(ByteView bytes) {
    if (!hasFileTypeBox(bytes)) return false;
    return brandAt(bytes, kMajorBrandAt, kHeifBrands) ||
           (brandAt(bytes, kMajorBrandAt, kGenericBrands) && !listsAvif(bytes));
}

// 256 colours (version 0 to 5, 8 bits per pixel) or monochrome (version 3, 1 bit).
bool isPcx(ByteView bytes) {
    if (bytes[0] != kPcxManufacturer || bytes[2] != kPcxRunLength) return false;
    if (bytes[1] <= kPcxLastVersion && bytes[3] == 8) return true;
    return bytes[1] == kPcxVersionWithoutPalette && bytes[3] == 1;
}

constexpr std::string_view kBmpMime[] = {"image/bmp", "image/x-bmp"};
constexpr std::string_view kBmpExtensions[] = {"bmp", "dib"};
constexpr std::string_view kJpegMime[] = {"image/jpeg"};
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe", "jfif"};
constexpr std::string_view kPngMime[] = {"image/png"};
constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kWebpMime[] = {"image/webp"};
constexpr std::string_view kWebpExtensions[] = {"webp"};
[[maybe_unused]] constexpr std::string_view kHeifMime[] = {"image/heic", "image/heif", "image/heic-sequence",
                                                           "image/heif-sequence"};
[[maybe_unused]] constexpr std::string_view kHeifExtensions[] = {"heic", "heif", "hif"};
[[maybe_unused]] constexpr std::string_view kAvifMime[] = {"image/avif"};
[[maybe_unused]] constexpr std::string_view kAvifExtensions[] = {"avif"};
constexpr std::string_view kGifMime[] = {"image/gif"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kIconMime[] = {"image/vnd.microsoft.icon", "image/x-icon"};
constexpr std::string_view kIconExtensions[] = {"ico"};
constexpr std::string_view kCursorMime[] = {"image/x-win-bitmap"};
constexpr std::string_view kCursorExtensions[] = {"cur"};
constexpr std::string_view kPcxMime[] = {"image/vnd.zbrush.pcx", "image/x-pcx"};
constexpr std::string_view kPcxExtensions[] = {"pcx"};
[[maybe_unused]] constexpr std::string_view kTiffMime[] = {"image/tiff"};
[[maybe_unused]] constexpr std::string_view kTiffExtensions[] = {"tif", "tiff"};

// Signatures:
//   "BM"                                    BMP
//   FF D8                                   JPEG
//   89 "PNG" 0D 0A 1A 0A                    PNG (beyond the classic table)
//   "RIFF", 4 bytes, "WEBP"                 WebP
//   size, "ftyp", heic heix hevc            HEIF; mif1 or msf1 too, unless an AV1 brand is listed
//   size, "ftyp", avif avis                 AVIF; mif1 or msf1 too, with avif or avis listed
//   "GIF87a" or "GIF89a"                    GIF (first image)
//   00 00 01 00, image count above 0        icon
//   00 00 02 00, image count above 0        cursor
//   0A, version byte <= 5, 01, 08           PCX, 256 colours
//   0A 03 01 01                             PCX, monochrome
//   "II" 2A 00 or "MM" 00 2A                TIFF (2B for BigTIFF)
// The rows of the formats this build reads: TIFF and HEIF (with AVIF) only where it has
// their libraries, as CMake says (the web build has neither), so that every text lists what
// it reads.
constexpr FormatInfo kFormats[] = {
    {PictureFormat::Bmp, "BMP", kBmpMime, kBmpExtensions,
     "1, 4, 8 bits with a palette, uncompressed or run-length (RLE4, RLE8, skips black); 16, 24 and 32 bits "
     "with any colour masks (alpha blended over black); bottom-up and top-down; Windows and OS/2 headers",
     isBmp, decodeBmp, nullptr, bmpHeadRefusal, bmpDecodeCost},
    {PictureFormat::Jpeg, "JPEG", kJpegMime, kJpegExtensions,
     "baseline and progressive; greyscale, colour, CMYK and YCCK; a file that lacks only its end marker",
     isJpeg, decodeJpeg, decodeJpegScaledPicture, jpegHeadRefusal, jpegDecodeCost},
    {PictureFormat::Png, "PNG", kPngMime, kPngExtensions,
     "every colour type and depth, 16 bits scaled to 8; its transparent parts are blended over what is below",
     isPng, decodePng, decodePngScaled, pngHeadRefusal, pngDecodeCost},
    {PictureFormat::Webp, "WebP", kWebpMime, kWebpExtensions,
     "lossy, lossless and extended; the first frame of an animation; turned upright by its EXIF orientation; "
     "its transparent parts are blended over what is below",
     isWebp, decodeWebp, decodeWebpScaled, webpHeadRefusal, webpDecodeCost},
#if VANTREL_READS_HEIF
    // libheif reads the whole file: the boxes that size the picture may lie anywhere.
    {PictureFormat::Heif, "HEIF", kHeifMime, kHeifExtensions,
     "HEIC photos: the primary image, turned and mirrored as the file says, deeper colours reduced to 8 "
     "bits; "
     "its transparent parts are blended over what is below",
     isHeif, decodeHeif, nullptr, nullptr, heifDecodeCost},
    {PictureFormat::Avif, "AVIF", kAvifMime, kAvifExtensions,
     "the primary image, turned and mirrored as the file says, deeper colours reduced to 8 bits; its "
     "transparent parts are blended over what is below",
     isAvif, decodeHeif, nullptr, nullptr, heifDecodeCost},
#endif
    {PictureFormat::Gif, "GIF", kGifMime, kGifExtensions, "the first image, opaque", isGif, decodeGif,
     nullptr, gifHeadRefusal, gifDecodeCost},
    // An icon's or a cursor's size lies in its directory and its images.
    {PictureFormat::Icon, "icon", kIconMime, kIconExtensions,
     "the largest, deepest image, with its transparent parts (mask or alpha; PNG entries too)", isIcon,
     decodeIcon, nullptr, nullptr, iconDecodeCost},
    {PictureFormat::Cursor, "cursor", kCursorMime, kCursorExtensions,
     "the largest, deepest image, with its transparent parts", isCursor, decodeIcon, nullptr, nullptr,
     iconDecodeCost},
    {PictureFormat::Pcx, "PCX", kPcxMime, kPcxExtensions,
     "256 colours with the trailing palette, monochrome, 24 bits in three planes", isPcx, decodePcx, nullptr,
     pcxHeadRefusal, pcxDecodeCost},
#if VANTREL_READS_TIFF
    // A TIFF's size lies in its first directory, which may be anywhere in the file.
    {PictureFormat::Tiff, "TIFF", kTiffMime, kTiffExtensions,
     "the first page: strips or tiles, bilevel, grey, palette, RGB, CMYK or YCbCr, 1 to 16 bits, "
     "uncompressed, "
     "PackBits, LZW, Deflate or JPEG; turned upright by its orientation; its transparent parts are blended "
     "over "
     "what is below",
     isTiff, decodeTiff, decodeTiffScaled, nullptr, tiffDecodeCost},
#endif
};

}  // namespace

std::span<const FormatInfo> pictureFormats() {
    return kFormats;
}

const FormatInfo* formatOf(ByteView bytes) {
    if (bytes.size() < kMinimumPictureBytes) return nullptr;
    for (const FormatInfo& info : kFormats)
        if (info.matches(bytes)) return &info;
    return nullptr;
}

const FormatInfo* formatInfo(PictureFormat format) {
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

std::string formatNames(std::string_view lastSeparator) {
    std::string names;
    for (std::size_t i = 0; i < std::size(kFormats); ++i) {
        if (i > 0) names += i + 1 == std::size(kFormats) ? lastSeparator : std::string_view(", ");
        names += kFormats[i].name;
    }
    return names;
}

}  // namespace vantrel::picture

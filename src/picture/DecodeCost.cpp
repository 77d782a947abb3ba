#include "picture/DecodeCost.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <optional>

#include "picture/ByteReader.h"
#include "picture/HeifBoxes.h"
#include "picture/Image.h"
#include "picture/JpegDecoder.h"
#include "picture/Picture.h"
#include "picture/Reduce.h"
#include "picture/Sniff.h"
#include "picture/TiffDecoder.h"
#include "picture/WebpLibrary.h"

namespace vantrel::picture {

namespace {

// What every decoding takes besides its pixels: the libraries' state, tables, rows.
constexpr std::uint64_t kBase = std::uint64_t{4} << 20;
// A picture with its coverage plane, and its upright copy when it is turned.
constexpr std::uint64_t kPictureBytes = 4 * 2;
// Rows a decoder reads or converts at once (TIFF's bands and its strip, libwebp's rows).
constexpr std::uint64_t kRowsAtOnce = 64 * 8;

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint64_t pixels() const {
        const std::int64_t w = std::clamp<std::int64_t>(width, 0, kMaxSide);
        const std::int64_t h = std::clamp<std::int64_t>(height, 0, kMaxSide);
        return static_cast<std::uint64_t>(std::min(w * h, kMaxPixels));
    }
};

// Pixels of the picture that forDrawing keeps: reduced as Picture keeps it, or whole.
std::uint64_t keptPixels(const Size& size, bool whole) {
    if (whole || size.width < 1 || size.height < 1) return size.pixels();
    const int scale = reductionFor(static_cast<int>(std::min<std::int64_t>(size.width, kMaxSide)),
                                   static_cast<int>(std::min<std::int64_t>(size.height, kMaxSide)),
                                   Picture::kReducedShortSide);
    return size.pixels() / (static_cast<std::uint64_t>(scale) * scale) + 1;
}

std::uint64_t kept(const Size& size, bool whole) {
    return keptPixels(size, whole) * kPictureBytes;
}

std::uint64_t jpegCost(ByteView bytes, bool whole) {
    const std::optional<JpegFacts> facts = jpegFacts(bytes);
    if (!facts) return 0;
    return static_cast<std::uint64_t>(facts->coefficientBytes) + kept({facts->width, facts->height}, whole);
}

std::uint64_t pngCost(ByteView bytes, bool whole) {
    ByteReader reader(bytes);
    const Size size{reader.u32BigEndian(16), reader.u32BigEndian(20)};
    const bool interlaced = reader.u8(28) != 0;
    if (reader.failed()) return 0;
    std::uint64_t cost = kept(size, whole);
    // Interlaced: every row is held (whole) or every reduced pixel's sums (16 bytes each).
    if (interlaced) cost += whole ? size.pixels() * 4 : keptPixels(size, whole) * 16;
    return cost + static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * 16;
}

std::uint64_t tiffCost(ByteView bytes, bool whole) {
    const std::optional<std::pair<int, int>> stored = tiffSize(bytes);
    if (!stored) return 0;
    const Size size{stored->first, stored->second};
    return kept(size, whole) + static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * kRowsAtOnce;
}

std::uint64_t webpCost(ByteView bytes, bool whole) {
    const WebpLibrary* webp = webpLibrary();
    WebPBitstreamFeatures features;
    if (webp == nullptr || webp->WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return 0;
    const Size size{features.width, features.height};
    // libwebp holds a lossless picture whole in 32 bits a pixel, and a lossy one's alpha
    // (itself lossless) so and a plane and more besides, beside its rows; an animation's
    // first frame is composed on two canvases and decoded whole.
    constexpr int kLossless = 2;
    if (features.has_animation) return size.pixels() * 4 * 2 + size.pixels() * kPictureBytes;
    std::uint64_t library = static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * 4 * kRowsAtOnce;
    if (features.format == kLossless)
        library += size.pixels() * 4;
    else if (features.has_alpha)
        library += size.pixels() * 6;
    return library + kept(size, whole);
}

std::uint64_t heifCost(ByteView bytes) {
    const HeifImages images = readHeifImages(bytes);
    if (images.refusal) return 0;
    const std::int64_t limit = kMaxPixels;
    const std::int64_t pixels = std::min(images.outputPixels, limit);
    const std::int64_t frames = std::min(images.frameBytes, limit * 6);
    return static_cast<std::uint64_t>(HeifImages{{}, pixels, frames, images.av1}.decodeBytes());
}

// The classic formats are decoded whole: the picture, and for GIF its indices.
std::uint64_t bmpCost(ByteView bytes) {
    ByteReader reader(bytes);
    const std::uint32_t header = reader.u32(14);
    Size size;
    if (header == 12) {
        size = {reader.u16(18), reader.u16(20)};
    } else {
        size = {reader.i32(18), std::abs(static_cast<std::int64_t>(reader.i32(22)))};
    }
    return reader.failed() ? 0 : size.pixels() * kPictureBytes;
}

std::uint64_t gifCost(ByteView bytes) {
    ByteReader reader(bytes);
    const Size screen{reader.u16(6), reader.u16(8)};
    return reader.failed() ? 0 : screen.pixels() * (kPictureBytes + 1);
}

std::uint64_t pcxCost(ByteView bytes) {
    ByteReader reader(bytes);
    const Size size{std::int64_t{reader.u16(8)} - reader.u16(4) + 1, std::int64_t{reader.u16(10)} - reader.u16(6) + 1};
    return reader.failed() ? 0 : size.pixels() * kPictureBytes;
}

// The largest entry of the directory (a PNG entry by its own header).
std::uint64_t iconCost(ByteView bytes) {
    ByteReader reader(bytes);
    const int count = reader.u16(4);
    std::uint64_t largest = 0;
    for (int i = 0; i < count && !reader.failed(); ++i) {
        const std::uint64_t entry = 6 + std::uint64_t{16} * i;
        Size size{reader.u8(entry) == 0 ? 256 : reader.u8(entry), reader.u8(entry + 1) == 0 ? 256 : reader.u8(entry + 1)};
        const std::uint64_t offset = reader.u32(entry + 12);
        const ByteView data = reader.contains(offset, 24) ? bytes.subspan(static_cast<std::size_t>(offset), 24) : ByteView{};
        if (data.size() == 24 && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0) {
            ByteReader png(data);
            size = {png.u32BigEndian(16), png.u32BigEndian(20)};
        }
        largest = std::max(largest, size.pixels() * kPictureBytes * 2);
    }
    return largest;
}

}  // namespace

std::uint64_t decodeCost(ByteView bytes, bool whole) {
    std::uint64_t cost = 0;
    switch (sniffFormat(bytes)) {
        case PictureFormat::Jpeg:
            cost = jpegCost(bytes, whole);
            break;
        case PictureFormat::Png:
            cost = pngCost(bytes, whole);
            break;
        case PictureFormat::Tiff:
            cost = tiffCost(bytes, whole);
            break;
        case PictureFormat::Webp:
            cost = webpCost(bytes, whole);
            break;
        case PictureFormat::Heif:
        case PictureFormat::Avif:
            cost = heifCost(bytes);
            break;
        case PictureFormat::Bmp:
            cost = bmpCost(bytes);
            break;
        case PictureFormat::Gif:
            cost = gifCost(bytes);
            break;
        case PictureFormat::Pcx:
            cost = pcxCost(bytes);
            break;
        case PictureFormat::Icon:
        case PictureFormat::Cursor:
            cost = iconCost(bytes);
            break;
        case PictureFormat::Unknown:
            break;
    }
    return kBase + cost;
}

}  // namespace vantrel::picture

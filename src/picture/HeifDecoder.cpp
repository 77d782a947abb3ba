#include "picture/HeifDecoder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"
#include "picture/HeifBoxes.h"
#include "picture/HeifLibrary.h"

namespace vantrel::picture {

namespace {

constexpr int kRgbBytes = 3;
constexpr int kRgbaBytes = 4;
constexpr int kFull = 255;
constexpr const char* kAv1Decoder = "aom";

// Whether `bytes` could be had now: the decoders libheif drives say nothing (libde265) or
// only in words (aom) when their memory fails, and report it as damaged data, so a decoding
// that fails is asked whether a block of what its decoding takes could have been taken
// (under `ulimit -v` it could not). The block is taken and given back untouched.
bool memoryAtHand(std::int64_t bytes) {
    if (bytes <= 0) return true;
    void* block = std::malloc(static_cast<std::size_t>(bytes));
    std::free(block);
    return block != nullptr;
}

// The decoders' words for memory that failed (aom's "Memory allocation error").
bool saysMemory(const heif_error& error) {
    return error.message != nullptr && (std::strstr(error.message, "emory") != nullptr);
}

// Why libheif gave up, while reading the boxes (`decoding` false) or the coded image.
DecodeCause causeOf(const heif_error& error, bool decoding) {
    if (error.subcode == heif_suberror_End_of_data) return DecodeCause::HeifCut;
    if (error.subcode == heif_suberror_Security_limit_exceeded) return DecodeCause::HeifSecurityLimit;
    if (error.subcode == heif_suberror_No_or_invalid_primary_item ||
        error.subcode == heif_suberror_No_pitm_box)
        return DecodeCause::HeifNoPrimaryImage;
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            return DecodeCause::OutOfMemory;
        case heif_error_Unsupported_filetype:
        case heif_error_Unsupported_feature:
            return DecodeCause::HeifUnsupported;
        case heif_error_Decoder_plugin_error:
            return DecodeCause::HeifDataDamaged;
        default:
            return decoding ? DecodeCause::HeifDataDamaged : DecodeCause::HeifDamaged;
    }
}

// libheif reads a box that runs past the end of the file as if the file ended before it,
// and then misses the box ("no meta box"); so when it gives up, the top-level boxes are
// walked, and one that does not fit says the file is cut short. A box is a big-endian size (1: a 64-bit size
// follows the type; 0: up to the end of the file) and a four-letter type.
bool topLevelBoxesFit(ByteView bytes) {
    constexpr std::uint64_t kHeaderBytes = 8;
    constexpr std::uint64_t kLargeHeaderBytes = 16;
    ByteReader reader(bytes);
    std::uint64_t at = 0;
    while (at < bytes.size()) {
        if (!reader.contains(at, kHeaderBytes)) return false;
        std::uint64_t size = reader.u32BigEndian(at);
        std::uint64_t header = kHeaderBytes;
        if (size == 1) {
            if (!reader.contains(at, kLargeHeaderBytes)) return false;
            size = (std::uint64_t{reader.u32BigEndian(at + 8)} << 32) | reader.u32BigEndian(at + 12);
            header = kLargeHeaderBytes;
        } else if (size == 0) {
            return true;
        }
        if (size < header) return true;  // damaged, not cut: libheif says so
        if (size > bytes.size() - at) return false;
        at += size;
    }
    return true;
}

// What libheif hands out, given back by the function it names.
template <class Object, class Release>
using Held = std::unique_ptr<Object, Release>;

// Straight colour from colour multiplied by alpha: the inverse of blending over black.
std::uint8_t unpremultiplied(std::uint8_t colour, std::uint8_t alpha) {
    if (alpha == 0) return 0;
    const int value = (colour * kFull + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(value > kFull ? kFull : value);
}

// libheif's interleaved red, green, blue (and alpha) rows into the picture.
void takeRows(const std::uint8_t* rows, int stride, bool alpha, bool premultiplied, Image& image) {
    const int step = alpha ? kRgbaBytes : kRgbBytes;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* source = rows + static_cast<std::size_t>(y) * stride;
        std::uint8_t* target = image.row(y);
        std::uint8_t* coverage = alpha ? image.coverageRow(y) : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = source + x * step;
            const std::uint8_t a = alpha ? p[3] : kFull;
            const bool scale = premultiplied && a != kFull;
            target[x * 3 + 0] = scale ? unpremultiplied(p[2], a) : p[2];
            target[x * 3 + 1] = scale ? unpremultiplied(p[1], a) : p[1];
            target[x * 3 + 2] = scale ? unpremultiplied(p[0], a) : p[0];
            if (coverage) coverage[x] = a;
        }
    }
    if (alpha && !image.hasTransparency()) image.dropCoverage();
}

Decoded decodePrimary(const HeifLibrary& heif, const heif_image_handle* handle, const HeifImages& images) {
    const int width = heif.heif_image_handle_get_width(handle);
    const int height = heif.heif_image_handle_get_height(handle);
    if (const auto cause = limitsCause(width, height)) return *cause;
    const bool alpha = heif.heif_image_handle_has_alpha_channel(handle) != 0;

    Held<heif_decoding_options, decltype(heif.heif_decoding_options_free)> options(
        heif.heif_decoding_options_alloc(), heif.heif_decoding_options_free);
    if (!options) return DecodeCause::OutOfMemory;
    options->convert_hdr_to_8bit = 1;
    // AV1 through aom: dav1d, libheif's first choice, prints to the standard error on
    // damaged data, and libheif 1.15's dav1d plugin loses the block it wrapped an item's
    // data in when dav1d refuses it. libheif takes its usual decoder for a codec that aom
    // does not decode (HEVC), and for an AVIF's alpha image, whatever the options say.
    options->decoder_id = kAv1Decoder;
    heif_image* decodedImage = nullptr;
    const heif_error error = heif.heif_decode_image(
        handle, &decodedImage, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    Held<heif_image, decltype(heif.heif_image_release)> decoded(decodedImage, heif.heif_image_release);
    if (error.code != heif_error_Ok) {
        const DecodeCause cause = causeOf(error, true);
        if (cause == DecodeCause::HeifDataDamaged && (saysMemory(error) || !memoryAtHand(images.decodeBytes())))
            return DecodeCause::OutOfMemory;
        return cause;
    }
    if (!decoded) return DecodeCause::HeifDataDamaged;

    // The transformations may turn the picture or crop it; the decoded planes say its size.
    const int decodedWidth = heif.heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int decodedHeight = heif.heif_image_get_height(decoded.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* rows =
        heif.heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (!rows || heif.heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) != 8 ||
        stride < decodedWidth * (alpha ? kRgbaBytes : kRgbBytes))
        return DecodeCause::HeifDataDamaged;
    auto image = createImage(decodedWidth, decodedHeight, alpha ? Coverage::Present : Coverage::None);
    if (!image) return image;
    takeRows(rows, stride, alpha, heif.heif_image_is_premultiplied_alpha(decoded.get()) != 0, *image);
    return image;
}

Decoded decodeWithLibrary(const HeifLibrary& heif, ByteView bytes, const HeifImages& images);

}  // namespace

Decoded decodeHeif(ByteView bytes) {
    const HeifLibrary* const library = heifLibrary();
    if (library == nullptr) return decodeError(DecodeCause::HeifLibraryMissing);
    // What the decoder would allocate is checked first: the coded sizes, not the stated ones.
    const HeifImages images = readHeifImages(bytes);
    if (images.refusal) return *images.refusal;
    try {
        return decodeWithLibrary(*library, bytes, images);
    } catch (const std::bad_alloc&) {
        // libheif's C++ inside lets it through.
        return DecodeCause::OutOfMemory;
    }
}

namespace {

Decoded decodeWithLibrary(const HeifLibrary& heif, ByteView bytes, const HeifImages& images) {
    Held<heif_context, decltype(heif.heif_context_free)> context(heif.heif_context_alloc(),
                                                                 heif.heif_context_free);
    if (!context) return DecodeCause::OutOfMemory;
    heif.heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    heif_error error =
        heif.heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr);
    if (error.code != heif_error_Ok)
        return topLevelBoxesFit(bytes) ? causeOf(error, false) : DecodeCause::HeifCut;

    heif_image_handle* primary = nullptr;
    error = heif.heif_context_get_primary_image_handle(context.get(), &primary);
    Held<heif_image_handle, decltype(heif.heif_image_handle_release)> handle(primary,
                                                                             heif.heif_image_handle_release);
    if (error.code != heif_error_Ok) return causeOf(error, false);
    if (!handle) return DecodeCause::HeifNoPrimaryImage;
    Decoded image = decodePrimary(heif, handle.get(), images);
    if (!image && image.cause() != DecodeCause::HeifCut && image.cause() != DecodeCause::OutOfMemory &&
        !topLevelBoxesFit(bytes))
        return DecodeCause::HeifCut;
    return image;
}

}  // namespace

// What libheif and its codecs hold, by the boxes of the coded images (HeifBoxes.h).
std::uint64_t heifDecodeCost(ByteView bytes, bool /*whole: decoded whole always*/) {
    const HeifImages images = readHeifImages(bytes);
    if (images.refusal) return 0;
    const std::int64_t limit = kMaxPixels;
    const std::int64_t pixels = std::min(images.outputPixels, limit);
    const std::int64_t frames = std::min(images.frameBytes, limit * 6);
    return static_cast<std::uint64_t>(HeifImages{{}, pixels, frames, images.av1}.decodeBytes());
}

}  // namespace vantrel::picture

#include "picture/WebpDecoder.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "picture/DecodeCost.h"
#include "picture/ExifOrientation.h"
#include "picture/Orientation.h"
#include "picture/Reduce.h"
#include "picture/WebpLibrary.h"

namespace vantrel::picture {

namespace {

constexpr int kBgraBytes = 4;

// An extended file: "RIFF", size, "WEBP", then the VP8X chunk ("VP8X", size, flags and
// reserved bytes), whose canvas width and height less one are 24-bit little-endian numbers.
constexpr std::size_t kFirstChunkAt = 12;
constexpr std::uint8_t kExtendedChunk[] = {'V', 'P', '8', 'X'};
constexpr std::size_t kCanvasAt = 24;
constexpr std::size_t kCanvasEnd = kCanvasAt + 6;

// "RIFF" before the file's size and "WEBP": every WebP file the program takes. libwebp
// takes a bare VP8 or VP8L bitstream as well.
constexpr std::uint8_t kContainerTag[] = {'R', 'I', 'F', 'F'};

bool isContainer(ByteView bytes) {
    return bytes.size() >= sizeof kContainerTag &&
           std::memcmp(bytes.data(), kContainerTag, sizeof kContainerTag) == 0;
}

// Whether the picture's bitstream comes in a chunk that states its size: a container whose
// first chunk is "VP8 ", "VP8L" or "VP8X" (which names its picture's chunk in turn). libwebp
// also takes a bare bitstream, alone or straight after a container's header, and weighs its
// first partition against the bytes at hand.
bool bitstreamSizeStated(ByteView bytes) {
    if (!isContainer(bytes) || bytes.size() < kFirstChunkAt + 4) return false;
    const std::uint8_t* tag = bytes.data() + kFirstChunkAt;
    return std::memcmp(tag, "VP8 ", 4) == 0 || std::memcmp(tag, "VP8L", 4) == 0 ||
           std::memcmp(tag, kExtendedChunk, sizeof kExtendedChunk) == 0;
}

bool isExtended(ByteView bytes) {
    return bytes.size() >= kCanvasEnd &&
           std::memcmp(bytes.data() + kFirstChunkAt, kExtendedChunk, sizeof kExtendedChunk) == 0;
}

// The canvas size an extended file states, checked against the limits as it stands:
// libwebp refuses a canvas of more than 2^32 pixels as damage.
std::optional<DecodeCause> checkCanvasSize(ByteView bytes) {
    if (!isExtended(bytes)) return std::nullopt;
    const auto side = [&](std::size_t at) {
        return 1 + (std::int64_t{bytes[at]} | (std::int64_t{bytes[at + 1]} << 8) |
                    (std::int64_t{bytes[at + 2]} << 16));
    };
    return limitsCause(side(kCanvasAt), side(kCanvasAt + 3));
}

DecodeCause headerCause(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return DecodeCause::WebpHeaderCut;
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return DecodeCause::WebpUnsupported;
        case VP8_STATUS_OUT_OF_MEMORY:
            return DecodeCause::OutOfMemory;
        default:
            return DecodeCause::WebpHeaderDamaged;
    }
}

DecodeCause dataCause(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
        case VP8_STATUS_SUSPENDED:
            return DecodeCause::WebpDataCut;
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return DecodeCause::WebpUnsupported;
        case VP8_STATUS_OUT_OF_MEMORY:
            return DecodeCause::OutOfMemory;
        default:
            return DecodeCause::WebpDataDamaged;
    }
}

// Blue, green, red and alpha rows (`stride` bytes apart) into the picture and its
// coverage plane; the plane goes when every pixel is opaque.
void takeBgra(const std::uint8_t* bgra, std::size_t stride, Image& image) {
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* source = bgra + static_cast<std::size_t>(y) * stride;
        std::uint8_t* target = image.row(y);
        std::uint8_t* coverage = image.coverageRow(y);
        for (int x = 0; x < image.width(); ++x) {
            target[x * 3 + 0] = source[x * kBgraBytes + 0];
            target[x * 3 + 1] = source[x * kBgraBytes + 1];
            target[x * 3 + 2] = source[x * kBgraBytes + 2];
            coverage[x] = source[x * kBgraBytes + 3];
        }
    }
    if (!image.hasTransparency()) image.dropCoverage();
}

// A still picture, at 1/scale by libwebp's own scaling (its output buffers then that
// small): opaque ones straight into the picture's rows, the others through a blue, green,
// red, alpha buffer.
Decoded decodeStill(const WebpLibrary& webp, ByteView bytes, const WebPBitstreamFeatures& features, int scale) {
    auto image = createImage(reducedSide(features.width, scale), reducedSide(features.height, scale),
                             features.has_alpha ? Coverage::Present : Coverage::None);
    if (!image) return image;
    std::vector<std::uint8_t> buffer;
    WebPDecoderConfig config;
    if (!webp.WebPInitDecoderConfig(&config)) return DecodeCause::WebpUnsupported;
    if (scale != 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = image->width();
        config.options.scaled_height = image->height();
    }
    config.output.is_external_memory = 1;
    if (features.has_alpha) {
        try {
            buffer.resize(static_cast<std::size_t>(image->width()) * image->height() * kBgraBytes);
        } catch (const std::bad_alloc&) {
            return DecodeCause::OutOfMemory;
        }
        config.output.colorspace = MODE_BGRA;
        config.output.u.RGBA.rgba = buffer.data();
        config.output.u.RGBA.stride = image->width() * kBgraBytes;
        config.output.u.RGBA.size = buffer.size();
    } else {
        config.output.colorspace = MODE_BGR;
        config.output.u.RGBA.rgba = image->data();
        config.output.u.RGBA.stride = static_cast<int>(image->rowBytes());
        config.output.u.RGBA.size = image->rowBytes() * image->height();
    }
    const VP8StatusCode status = webp.WebPDecode(bytes.data(), bytes.size(), &config);
    webp.WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return dataCause(status);
    if (features.has_alpha)
        takeBgra(buffer.data(), static_cast<std::size_t>(image->width()) * kBgraBytes, *image);
    return image;
}

// Why the demuxer refuses an animation: the file ends before the frames it announces,
// or something in it is damaged.
DecodeCause animationCause(const WebpLibrary& webp, const WebPData& data) {
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxer* demuxer = webp.WebPDemuxPartial(&data, &state);
    webp.WebPDemuxDelete(demuxer);
    if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER)
        return DecodeCause::WebpDataCut;
    return DecodeCause::WebpAnimationDamaged;
}

// The first frame of an animation, composed on the canvas as a viewer shows it.
Decoded decodeFirstFrame(const WebpLibrary& webp, ByteView bytes) {
    WebPAnimDecoderOptions options;
    if (!webp.WebPAnimDecoderOptionsInit(&options)) return DecodeCause::WebpUnsupported;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = webp.WebPAnimDecoderNew(&data, &options);
    if (!decoder) return animationCause(webp, data);

    Decoded result = DecodeCause::WebpAnimationDamaged;
    WebPAnimInfo info;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (webp.WebPAnimDecoderGetInfo(decoder, &info)) {
        if (const auto cause = limitsCause(info.canvas_width, info.canvas_height)) {
            result = *cause;
        } else if (webp.WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
            result = createImage(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                                 Coverage::Present);
            if (result) takeBgra(canvas, std::size_t{info.canvas_width} * kBgraBytes, *result);
        }
    }
    webp.WebPAnimDecoderDelete(decoder);
    return result;
}

// What the EXIF reader takes: the block as a JPEG carries it, "Exif\0\0" and a TIFF
// structure. A WebP EXIF chunk holds the TIFF structure alone, though some writers keep the
// JPEG prefix in it.
constexpr std::uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};

// The orientation the file's EXIF chunk asks for; Normal without one, or when the chunks
// cannot be listed (the picture itself decoded, so it is shown as stored).
Orientation exifOrientation(const WebpLibrary& webp, ByteView bytes) {
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demuxer = webp.WebPDemux(&data);
    if (!demuxer) return Orientation::Normal;
    Orientation orientation = Orientation::Normal;
    WebPChunkIterator chunk;
    if (webp.WebPDemuxGetChunk(demuxer, "EXIF", 1, &chunk)) {
        const ByteView payload(chunk.chunk.bytes, chunk.chunk.size);
        if (payload.size() >= sizeof kExifPrefix &&
            std::memcmp(payload.data(), kExifPrefix, sizeof kExifPrefix) == 0) {
            orientation = readExifOrientation(payload).orientation;
        } else {
            try {
                Bytes block(std::begin(kExifPrefix), std::end(kExifPrefix));
                block.insert(block.end(), payload.begin(), payload.end());
                orientation = readExifOrientation(block).orientation;
            } catch (const std::bad_alloc&) {
                // Without memory for the copy the picture is shown as stored.
            }
        }
        webp.WebPDemuxReleaseChunkIterator(&chunk);
    }
    webp.WebPDemuxDelete(demuxer);
    return orientation;
}

// The checks of the headers, in decodeWebp's order; `features` is set when they pass.
std::optional<DecodeCause> checkHeaders(const WebpLibrary& webp, ByteView bytes,
                                        WebPBitstreamFeatures& features) {
    if (const auto cause = checkCanvasSize(bytes)) return *cause;
    const VP8StatusCode status = webp.WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK) return headerCause(status);
    return limitsCause(features.width, features.height);
}

}  // namespace

std::optional<DecodeCause> webpHeadRefusal(ByteView head) {
    // Before the end of an extended file's canvas size, its first check is still unknown.
    if (head.size() < kCanvasEnd) return std::nullopt;
    const WebpLibrary* const webp = webpLibrary();
    if (webp == nullptr) return DecodeCause::WebpLibraryMissing;
    WebPBitstreamFeatures features;
    const std::optional<DecodeCause> cause = checkHeaders(*webp, head, features);
    // Headers that run past the head may yet be whole in the file.
    if (cause == DecodeCause::WebpHeaderCut) return std::nullopt;
    // A bare bitstream (alone or in a container without its chunk) states no size of its
    // own: libwebp weighs its first partition against the bytes at hand, so a head too short
    // for it looks damaged where the whole file may not be.
    if (cause == DecodeCause::WebpHeaderDamaged && !bitstreamSizeStated(head)) return std::nullopt;
    return cause;
}

Decoded decodeWebp(ByteView bytes) {
    DecodeResult<ScaledPicture> decoded = decodeWebpScaled(bytes, [](int, int) { return 1; });
    if (!decoded) return decoded.cause();
    return std::move(decoded->image);
}

DecodeResult<ScaledPicture> decodeWebpScaled(ByteView bytes, const ScaleChoice& choose) {
    const WebpLibrary* const library = webpLibrary();
    if (library == nullptr) return decodeError(DecodeCause::WebpLibraryMissing);
    const WebpLibrary& webp = *library;
    WebPBitstreamFeatures features;
    if (const auto cause = checkHeaders(webp, bytes, features)) return *cause;
    // Only an extended file has chunks besides the picture's.
    const Orientation orientation = isExtended(bytes) ? exifOrientation(webp, bytes) : Orientation::Normal;
    const bool swapped = swapsSides(orientation);
    const int width = swapped ? features.height : features.width;
    const int height = swapped ? features.width : features.height;
    // An animation's first frame is composed on its canvas whole.
    const int asked = choose(width, height);
    const int scale = features.has_animation ? 1 : asked;
    Decoded image =
        features.has_animation ? decodeFirstFrame(webp, bytes) : decodeStill(webp, bytes, features, scale);
    if (!image) return image.cause();
    Decoded upright = orientImage(std::move(*image), orientation);
    if (!upright) return upright.cause();
    return ScaledPicture{std::move(*upright), scale, width, height};
}

std::uint64_t webpDecodeCost(ByteView bytes, bool whole) {
    const WebpLibrary* webp = webpLibrary();
    WebPBitstreamFeatures features;
    if (webp == nullptr || webp->WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return 0;
    const cost::Size size{features.width, features.height};
    // libwebp holds a lossless picture whole in 32 bits a pixel, and a lossy one's alpha
    // (itself lossless) so and a plane and more besides, beside its rows; an animation's
    // first frame is composed on two canvases and decoded whole.
    constexpr int kLossless = 2;
    if (features.has_animation) return size.pixels() * 4 * 2 + size.pixels() * cost::kPictureBytes;
    std::uint64_t library =
        static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * 4 * cost::kRowsAtOnce;
    if (features.format == kLossless)
        library += size.pixels() * 4;
    else if (features.has_alpha)
        library += size.pixels() * 6;
    return library + cost::kept(size, whole);
}

}  // namespace vantrel::picture

#include "picture/PngDecoder.h"

#include <png.h>

#include <cstring>
#include <new>
#include <vector>

#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

namespace {

// Ancillary chunks (ICC profiles, compressed text) are held in memory while libpng reads
// them; none that we could use is anywhere near this. The image data is streamed.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// Text, sPLT and unknown chunks kept at once; a file made of tiny chunks stops here.
constexpr png_uint_32 kMaxCachedChunks = 128;

// The signature, then chunks: a big-endian length, a four-letter type, the data, a CRC.
constexpr std::uint64_t kSignatureBytes = 8;
constexpr std::uint64_t kChunkOverhead = 12;
constexpr std::uint8_t kImageDataType[] = {'I', 'D', 'A', 'T'};
constexpr std::uint8_t kHeaderType[] = {'I', 'H', 'D', 'R'};

// Deflate gives at most 1032 bytes for one byte of compressed data (258-byte matches at a
// bit or two each). A picture that needs more than its remaining bytes can give is cut
// short, and is refused before anything is allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// libpng reports a fatal error by calling the error function, which must not return;
// png_longjmp goes back to the setjmp of whichever function below made the call. Those
// functions hold no object with a destructor, so the jump skips nothing; the C++ objects
// live in decodePng's frame, which a jump never crosses.
struct Session {
    png_structp png;
    png_infop info;
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position;
    int passes;
    // After the transformations: 3 (blue, green, red), 4 (and alpha) or 1 (a palette
    // index; we look the colours up ourselves, so that an index past the palette is
    // caught rather than read as black).
    int channels;
    std::uint64_t filteredBytes;  // the image data once inflated (at least; interlacing adds some)
    int paletteEntries;
    std::uint8_t palette[256 * 3];  // blue, green, red
    std::uint8_t paletteAlpha[256];
    bool paletteTransparent;  // some entry has alpha below 255
    bool cut;                 // the file ended where libpng wanted more
    DecodeCause cause;        // why a function below returned false
};

void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep target, png_size_t count) {
    auto* session = static_cast<Session*>(png_get_io_ptr(png));
    if (count > session->size - session->position) {
        session->cut = true;
        png_error(png, "file cut short");
    }
    std::memcpy(target, session->bytes + session->position, count);
    session->position += count;
}

// The colour table and its transparency (entries past the tRNS list are opaque).
bool readPalette(Session& session) {
    png_colorp colours = nullptr;
    int entries = 0;
    if (!png_get_PLTE(session.png, session.info, &colours, &entries) || entries < 1 || entries > 256)
        return false;
    session.paletteEntries = entries;
    for (int i = 0; i < entries; ++i) {
        session.palette[i * 3 + 0] = colours[i].blue;
        session.palette[i * 3 + 1] = colours[i].green;
        session.palette[i * 3 + 2] = colours[i].red;
        session.paletteAlpha[i] = 255;
    }
    png_bytep alpha = nullptr;
    int alphaEntries = 0;
    if (png_get_tRNS(session.png, session.info, &alpha, &alphaEntries, nullptr)) {
        for (int i = 0; i < alphaEntries && i < entries; ++i) {
            session.paletteAlpha[i] = alpha[i];
            if (alpha[i] != 255) session.paletteTransparent = true;
        }
    }
    return true;
}

// Reads up to the image data and sets the transformations that give 8-bit blue, green,
// red and, when the file has any transparency, alpha; palette pictures give one index
// per byte.
bool readHeader(Session& session) {
    png_structp png = session.png;
    png_infop info = session.info;
    if (setjmp(png_jmpbuf(png))) {
        session.cause = session.cut ? DecodeCause::PngHeaderCut : DecodeCause::PngHeaderDamaged;
        return false;
    }

    png_set_read_fn(png, &session, readFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(bitDepth) * png_get_channels(png, info);
    session.filteredBytes = std::uint64_t{png_get_image_height(png, info)} *
                            (1 + (bitsPerPixel * png_get_image_width(png, info) + 7) / 8);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        if (!readPalette(session)) {
            session.cause = DecodeCause::PngPaletteMissing;
            return false;
        }
        png_set_packing(png);
    } else {
        if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (bitDepth == 16) png_set_scale_16(png);
        if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        png_set_bgr(png);
    }
    session.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    session.channels = png_get_channels(png, info);
    int expected = 3;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        expected = 1;
    } else if ((colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS)) {
        expected = 4;
    }
    session.cause = DecodeCause::PngHeaderDamaged;
    if (session.channels != expected || png_get_bit_depth(png, info) != 8) return false;
    return png_get_rowbytes(png, info) ==
           static_cast<std::size_t>(png_get_image_width(png, info)) * session.channels;
}

// One row in libpng's layout to ours. False for a palette index past the colour table.
bool convertRow(const Session& session, const std::uint8_t* row, int width, std::uint8_t* target,
                std::uint8_t* coverage) {
    if (session.channels == 4) {
        for (int x = 0; x < width; ++x) {
            target[x * 3 + 0] = row[x * 4 + 0];
            target[x * 3 + 1] = row[x * 4 + 1];
            target[x * 3 + 2] = row[x * 4 + 2];
            coverage[x] = row[x * 4 + 3];
        }
        return true;
    }
    for (int x = 0; x < width; ++x) {
        const int index = row[x];
        if (index >= session.paletteEntries) return false;
        target[x * 3 + 0] = session.palette[index * 3 + 0];
        target[x * 3 + 1] = session.palette[index * 3 + 1];
        target[x * 3 + 2] = session.palette[index * 3 + 2];
        if (coverage) coverage[x] = session.paletteAlpha[index];
    }
    return true;
}

// Reads every pass. Three channels go straight into `pixels` (rows of width * 3 bytes,
// like PNG's own); the others go through `buffer` (one row, or every row when
// interlaced, as each pass adds to the rows of the passes before) into `pixels` and
// `coverage` (null when the picture has none).
bool readRows(Session& session, int width, int height, std::uint8_t* pixels, std::uint8_t* coverage,
              std::uint8_t* buffer) {
    png_structp png = session.png;
    if (setjmp(png_jmpbuf(png))) {
        session.cause = session.cut ? DecodeCause::PngDataCut : DecodeCause::PngDataDamaged;
        return false;
    }

    const std::size_t rowBytes = static_cast<std::size_t>(width) * session.channels;
    for (int pass = 0; pass < session.passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* target = pixels + static_cast<std::size_t>(y) * width * 3;
            if (session.channels == 3) {
                png_read_row(png, target, nullptr);
                continue;
            }
            std::uint8_t* row = buffer + (session.passes > 1 ? static_cast<std::size_t>(y) * rowBytes : 0);
            png_read_row(png, row, nullptr);
            if (pass + 1 < session.passes) continue;
            std::uint8_t* alpha = coverage ? coverage + static_cast<std::size_t>(y) * width : nullptr;
            if (!convertRow(session, row, width, target, alpha)) {
                session.cause = DecodeCause::PngIndexPastPalette;
                return false;
            }
        }
    }
    // The chunks after the image data are not needed.
    return true;
}

// One pixel in libpng's layout to blue, green, red and coverage. False for a palette
// index past the colour table.
bool convertPixel(const Session& session, const std::uint8_t* in, std::uint8_t* bgr, std::uint8_t* coverage) {
    if (session.channels == 3) {
        std::memcpy(bgr, in, 3);
        return true;
    }
    if (session.channels == 4) {
        std::memcpy(bgr, in, 3);
        *coverage = in[3];
        return true;
    }
    const int index = in[0];
    if (index >= session.paletteEntries) return false;
    std::memcpy(bgr, session.palette + index * 3, 3);
    *coverage = session.paletteAlpha[index];
    return true;
}

// Reads every pass into `reduced`: each row goes into `row` (one row of libpng's layout; on
// a pass of an interlaced file libpng writes only the pixels that pass brings), and those
// pixels are converted into `bgr` and `coverage` (a row's worth each) and added.
bool readRowsReduced(Session& session, int width, int height, ReducedPicture& reduced, std::uint8_t* row,
                     std::uint8_t* bgr, std::uint8_t* coverage, bool alpha) {
    png_structp png = session.png;
    if (setjmp(png_jmpbuf(png))) {
        session.cause = session.cut ? DecodeCause::PngDataCut : DecodeCause::PngDataDamaged;
        return false;
    }
    const bool interlaced = session.passes > 1;
    for (int pass = 0; pass < session.passes; ++pass) {
        const int x0 = interlaced ? static_cast<int>(PNG_PASS_START_COL(pass)) : 0;
        const int step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        const int count = x0 < width ? (width - x0 + step - 1) / step : 0;
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            if (count == 0 || (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass))) continue;
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* in = row + static_cast<std::size_t>(x0 + i * step) * session.channels;
                if (!convertPixel(session, in, bgr + static_cast<std::size_t>(i) * 3, coverage + i)) {
                    session.cause = DecodeCause::PngIndexPastPalette;
                    return false;
                }
            }
            reduced.add(y, x0, step, count, bgr, alpha ? coverage : nullptr);
        }
    }
    return true;
}

// The picture at 1/scale through the reducer.
Decoded decodeReduced(Session& session, int width, int height, int scale, bool alpha) {
    // An interlaced file's passes each bring pixels of every part of the picture.
    DecodeResult<ReducedPicture> reduced = ReducedPicture::create(
        width, height, scale, alpha ? Coverage::Present : Coverage::None,
        session.passes > 1 ? ReducedPicture::Order::AnyPixels : ReducedPicture::Order::Rows);
    if (!reduced) return reduced.cause();
    std::vector<std::uint8_t> buffers;
    try {
        buffers.resize(static_cast<std::size_t>(width) * (session.channels + 3 + 1));
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    std::uint8_t* row = buffers.data();
    std::uint8_t* bgr = row + static_cast<std::size_t>(width) * session.channels;
    std::uint8_t* coverage = bgr + static_cast<std::size_t>(width) * 3;
    if (!readRowsReduced(session, width, height, *reduced, row, bgr, coverage, alpha)) return session.cause;
    return reduced->take();
}

// How the chunks before the image data lie in `bytes`.
enum class ChunkWalk {
    ImageData,  // every chunk before the image data lies inside, and its type was reached
    PastEnd,    // a chunk before the image data claims more bytes than are left
    Cut,        // the bytes end between chunks, before the image data
};

ChunkWalk reachesImageData(ByteView bytes) {
    ByteReader reader(bytes);
    std::uint64_t at = kSignatureBytes;
    while (reader.contains(at, 8)) {
        const std::uint64_t length = reader.u32BigEndian(at);
        if (std::memcmp(bytes.data() + at + 4, kImageDataType, sizeof kImageDataType) == 0)
            return ChunkWalk::ImageData;
        if (kChunkOverhead + length > bytes.size() - at) return ChunkWalk::PastEnd;
        at += kChunkOverhead + length;
    }
    return ChunkWalk::Cut;
}

// libpng reads an ancillary chunk into a buffer of the length the chunk declares, and a
// length beyond the chunk memory limit is only a warning to it; so a chunk claiming more
// bytes than the file has left (a damaged or cut file) would have it allocate up to
// 2 GiB before it finds the data missing. Every chunk before the image data must lie
// inside the file. The image data itself is streamed, and what follows it is not read.
bool chunksBeforeImageDataFit(ByteView bytes) {
    return reachesImageData(bytes) != ChunkWalk::PastEnd;
}

// The size IHDR states, checked against the limits before libpng reads it (libpng would
// refuse a size past its own user limits too, but as damage).
std::optional<DecodeCause> checkStatedSize(ByteView bytes) {
    // IHDR is the first chunk: length and type after the signature, then width and height.
    constexpr std::uint64_t kWidthField = kSignatureBytes + 8;
    ByteReader reader(bytes);
    const std::uint32_t width = reader.u32BigEndian(kWidthField);
    const std::uint32_t height = reader.u32BigEndian(kWidthField + 4);
    // Cut short, or another chunk first: libpng's own reading refuses it.
    if (reader.failed() ||
        std::memcmp(bytes.data() + kSignatureBytes + 4, kHeaderType, sizeof kHeaderType) != 0)
        return std::nullopt;
    return limitsCause(width, height);
}

DecodeResult<ScaledPicture> decode(Session& session, const ScaleChoice& choose) {
    if (!readHeader(session)) return session.cause;
    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    if (const auto cause = limitsCause(width, height)) return *cause;
    if (session.filteredBytes > (session.size - session.position) * kMaxInflateRatio)
        return DecodeCause::PngDataCut;

    const bool alpha = session.channels == 4 || session.paletteTransparent;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int scale = choose(w, h);
    if (scale != 1) {
        Decoded reduced = decodeReduced(session, w, h, scale, alpha);
        if (!reduced) return reduced.cause();
        return ScaledPicture{std::move(*reduced), scale, w, h};
    }
    auto image = createImage(static_cast<int>(width), static_cast<int>(height),
                             alpha ? Coverage::Present : Coverage::None);
    if (!image) return image.cause();
    std::vector<std::uint8_t> buffer;
    try {
        if (session.channels != 3) {
            buffer.resize(static_cast<std::size_t>(width) * session.channels *
                          (session.passes > 1 ? height : 1));
        }
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    if (!readRows(session, image->width(), image->height(), image->data(),
                  alpha ? image->coverage() : nullptr, buffer.data())) {
        return session.cause;
    }
    // A plane of nothing but opaque pixels tells the drawing nothing.
    if (alpha && !image->hasTransparency()) image->dropCoverage();
    return ScaledPicture{std::move(*image), 1, w, h};
}

}  // namespace

Decoded decodePng(ByteView bytes) {
    DecodeResult<ScaledPicture> decoded = decodePngScaled(bytes, [](int, int) { return 1; });
    if (!decoded) return decoded.cause();
    return std::move(decoded->image);
}

DecodeResult<ScaledPicture> decodePngScaled(ByteView bytes, const ScaleChoice& choose) {
    if (!chunksBeforeImageDataFit(bytes)) return DecodeCause::PngChunkPastEnd;
    if (const auto cause = checkStatedSize(bytes)) return *cause;
    Session session{};
    session.bytes = bytes.data();
    session.size = bytes.size();
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!session.png) return DecodeCause::OutOfMemory;
    session.info = png_create_info_struct(session.png);
    DecodeResult<ScaledPicture> image = DecodeCause::OutOfMemory;
    if (session.info) image = decode(session, choose);
    png_destroy_read_struct(&session.png, session.info ? &session.info : nullptr, nullptr);
    return image;
}

std::optional<DecodeCause> pngHeadRefusal(ByteView head) {
    // Only once the whole file's first check would pass the same way.
    if (reachesImageData(head) != ChunkWalk::ImageData) return std::nullopt;
    return checkStatedSize(head);
}

std::uint64_t pngDecodeCost(ByteView bytes, bool whole) {
    ByteReader reader(bytes);
    const cost::Size size{reader.u32BigEndian(16), reader.u32BigEndian(20)};
    const bool interlaced = reader.u8(28) != 0;
    if (reader.failed()) return 0;
    std::uint64_t cost = cost::kept(size, whole);
    // Interlaced: every row is held (whole) or every reduced pixel's sums (16 bytes each).
    if (interlaced) cost += whole ? size.pixels() * 4 : cost::keptPixels(size, whole) * 16;
    return cost + static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * 16;
}

}  // namespace vantrel::picture

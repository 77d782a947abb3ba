#include "picture/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "picture/DecodeCost.h"
#include "picture/Orientation.h"
#include "picture/Reduce.h"
#include "picture/TiffLibrary.h"

namespace vantrel::picture {

namespace {

// The largest block libtiff may take at once for a strip, a tile or a tag's values.
// libtiff's buffers are a strip or a tile (uncompressed single strips are cut into small
// ones as they are read), the largest picture within the limits in one compressed strip of
// four 8-bit samples taking 256 MiB, so a request above this is a damaged or hostile file.
constexpr tmsize_t kMaxLibraryBlock = tmsize_t{256} << 20;

// The file's bytes as libtiff's client procedures read them.
struct MemoryFile {
    ByteView bytes;
    std::uint64_t offset = 0;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size <= 0 || file->offset >= file->bytes.size()) return 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size), file->bytes.size() - file->offset);
    std::memcpy(buffer, file->bytes.data() + file->offset, static_cast<std::size_t>(count));
    file->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;  // read only
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = file->offset;
    if (whence == SEEK_END) base = file->bytes.size();
    // Offsets past the end are allowed (reads there give nothing); wrapping ones are not.
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    file->offset = base + offset;
    return file->offset;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// The bytes are in memory already, so libtiff may take them as a mapped file.
int mapProc(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file->bytes.data());  // read only: the mode has no "w"
    *size = file->bytes.size();
    return 1;
}

void unmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages are not for the user: the batch command gives the cause instead.
int quietHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;  // handled: the global handlers are not called
}

// The rows read at once: whole strips or rows of tiles, so that libtiff decodes each once,
// and at least this many rows, so that a file of one-row strips is not read a row a call.
constexpr std::uint32_t kBandRows = 64;

// One band of the raster (ABGR words, rows as stored, libtiff's colours premultiplied by
// alpha) into the reducer; colours with alpha are taken back to their own values, as PNG's
// are given. `bgr` and `coverage` hold a row each.
void addBand(const std::uint32_t* raster, std::uint32_t width, std::uint32_t top, std::uint32_t rows,
             ReducedPicture& reduced, std::uint8_t* bgr, std::uint8_t* coverage, bool alpha) {
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t* row = raster + static_cast<std::size_t>(r) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = TIFFGetA(p);
            const auto unpremultiply = [a](unsigned c) -> std::uint8_t {
                if (a == 255) return static_cast<std::uint8_t>(c);
                if (a == 0) return 0;
                return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            bgr[x * 3 + 0] = unpremultiply(TIFFGetB(p));
            bgr[x * 3 + 1] = unpremultiply(TIFFGetG(p));
            bgr[x * 3 + 2] = unpremultiply(TIFFGetR(p));
            coverage[x] = static_cast<std::uint8_t>(a);
        }
        reduced.add(static_cast<int>(top + r), 0, 1, static_cast<int>(width), bgr, alpha ? coverage : nullptr);
    }
}

// The picture as stored (rows in the file's own orientation), band by band, at 1/scale.
Decoded readBands(const TiffLibrary& libtiff, TIFF* tiff, std::uint32_t width, std::uint32_t height,
                  std::uint16_t orientation, int scale) {
    char message[1024] = {};
    TIFFRGBAImage img{};
    if (!libtiff.TIFFRGBAImageBegin(&img, tiff, 1, message)) return DecodeCause::TiffLayout;
    const struct End {
        const TiffLibrary& libtiff;
        TIFFRGBAImage& img;
        ~End() { libtiff.TIFFRGBAImageEnd(&img); }
    } end{libtiff, img};
    // Asking for the file's own orientation leaves the rows as stored (libtiff would flip
    // but never transpose); the orientation step every decoder shares turns them upright
    // (TIFF's Orientation values are EXIF's).
    img.req_orientation = orientation;

    std::uint32_t unit = 0;
    if (libtiff.TIFFIsTiled(tiff)) {
        libtiff.TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        libtiff.TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<std::uint32_t>(unit, 1, height);
    const std::uint32_t band = std::min(height, (kBandRows + unit - 1) / unit * unit);

    const bool alpha = img.alpha != 0;
    DecodeResult<ReducedPicture> reduced =
        ReducedPicture::create(static_cast<int>(width), static_cast<int>(height), scale,
                               alpha ? Coverage::Present : Coverage::None, ReducedPicture::Order::Rows);
    if (!reduced) return reduced.cause();
    std::vector<std::uint32_t> raster;
    std::vector<std::uint8_t> rows;
    try {
        raster.resize(static_cast<std::size_t>(width) * band);
        rows.resize(static_cast<std::size_t>(width) * 4);
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    for (std::uint32_t top = 0; top < height; top += band) {
        const std::uint32_t count = std::min(band, height - top);
        img.row_offset = static_cast<int>(top);
        img.col_offset = 0;
        if (!libtiff.TIFFRGBAImageGet(&img, raster.data(), width, count)) return DecodeCause::TiffDataDamaged;
        addBand(raster.data(), width, top, count, *reduced, rows.data(), rows.data() + std::size_t{width} * 3,
                alpha);
    }
    return reduced->take();
}


using OpenTiff = std::unique_ptr<TIFF, void (*)(TIFF*)>;

// The file opened by libtiff (its first directory read), or why not.
DecodeResult<OpenTiff> openTiff(const TiffLibrary& libtiff, MemoryFile& file) {
    std::unique_ptr<TIFFOpenOptions, decltype(libtiff.TIFFOpenOptionsFree)> options(
        libtiff.TIFFOpenOptionsAlloc(), libtiff.TIFFOpenOptionsFree);
    if (!options) return DecodeCause::OutOfMemory;
    libtiff.TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryBlock);
    libtiff.TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, nullptr);
    libtiff.TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);
    // "r": read, the bytes taken as a mapped file; strip chopping stays on.
    OpenTiff tiff(libtiff.TIFFClientOpenExt("picture", "r", &file, readProc, writeProc, seekProc, closeProc,
                                            sizeProc, mapProc, unmapProc, options.get()),
                  libtiff.TIFFClose);
    if (!tiff) return DecodeCause::TiffHeaderDamaged;
    return tiff;
}

// The first page's stored size.
bool storedSize(const TiffLibrary& libtiff, TIFF* tiff, std::uint32_t& width, std::uint32_t& height) {
    return libtiff.TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) &&
           libtiff.TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
}

}  // namespace

std::optional<std::pair<int, int>> tiffSize(ByteView bytes) {
    const TiffLibrary* const library = tiffLibrary();
    if (library == nullptr) return std::nullopt;
    MemoryFile file{bytes};
    DecodeResult<OpenTiff> tiff = openTiff(*library, file);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!tiff || !storedSize(*library, tiff->get(), width, height)) return std::nullopt;
    return std::pair<int, int>(static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                               static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX)));
}

Decoded decodeTiff(ByteView bytes) {
    DecodeResult<ScaledPicture> decoded = decodeTiffScaled(bytes, [](int, int) { return 1; });
    if (!decoded) return decoded.cause();
    return std::move(decoded->image);
}

DecodeResult<ScaledPicture> decodeTiffScaled(ByteView bytes, const ScaleChoice& choose) {
    const TiffLibrary* const library = tiffLibrary();
    if (library == nullptr) return decodeError(DecodeCause::TiffLibraryMissing);
    const TiffLibrary& libtiff = *library;
    MemoryFile file{bytes};
    DecodeResult<OpenTiff> opened = openTiff(libtiff, file);
    if (!opened) return opened.cause();
    OpenTiff& tiff = *opened;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!storedSize(libtiff, tiff.get(), width, height)) return DecodeCause::TiffHeaderDamaged;
    if (const auto cause = limitsCause(width, height)) return *cause;

    char message[1024] = {};
    if (!libtiff.TIFFRGBAImageOK(tiff.get(), message)) return DecodeCause::TiffLayout;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    libtiff.TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    const Orientation upright = orientationFromNumber(orientation);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int scale = swapsSides(upright) ? choose(h, w) : choose(w, h);

    Decoded stored = readBands(libtiff, tiff.get(), width, height, orientation, scale);
    if (!stored) return stored.cause();
    Decoded image = orientImage(std::move(*stored), upright);
    if (!image) return image.cause();
    return ScaledPicture{std::move(*image), scale, swapsSides(upright) ? h : w, swapsSides(upright) ? w : h};
}

std::uint64_t tiffDecodeCost(ByteView bytes, bool whole) {
    const std::optional<std::pair<int, int>> stored = tiffSize(bytes);
    if (!stored) return 0;
    const cost::Size size{stored->first, stored->second};
    return cost::kept(size, whole) +
           static_cast<std::uint64_t>(std::min<std::int64_t>(size.width, kMaxSide)) * cost::kRowsAtOnce;
}

}  // namespace vantrel::picture

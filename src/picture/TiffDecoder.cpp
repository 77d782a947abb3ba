#include "picture/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/Orientation.h"
#include "picture/TiffLibrary.h"

namespace vantrel::picture {

namespace {

// The largest block libtiff may take at once for a strip, a tile or a tag's values. The
// largest picture within the limits needs 256 MiB for its RGBA raster, which is ours;
// libtiff's buffers are a strip or a tile (uncompressed single strips are cut into small
// ones as they are read), so a request above this is a damaged or hostile file.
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

// The raster (ABGR words, rows as stored, libtiff's colours premultiplied by alpha) into
// the picture; colours with alpha are taken back to their own values, as PNG's are given.
Decoded toImage(const std::vector<std::uint32_t>& raster, std::uint32_t width, std::uint32_t height) {
    const bool anyAlpha =
        std::any_of(raster.begin(), raster.end(), [](std::uint32_t p) { return TIFFGetA(p) != 255; });
    auto image = createImage(static_cast<int>(width), static_cast<int>(height),
                             anyAlpha ? Coverage::Present : Coverage::None);
    if (!image) return image;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* target = image->row(static_cast<int>(y));
        std::uint8_t* coverage = anyAlpha ? image->coverageRow(static_cast<int>(y)) : nullptr;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = raster[static_cast<std::size_t>(y) * width + x];
            const unsigned alpha = TIFFGetA(p);
            const auto unpremultiply = [alpha](unsigned c) -> std::uint8_t {
                if (alpha == 255) return static_cast<std::uint8_t>(c);
                if (alpha == 0) return 0;
                return static_cast<std::uint8_t>(std::min(255u, (c * 255 + alpha / 2) / alpha));
            };
            target[x * 3 + 0] = unpremultiply(TIFFGetB(p));
            target[x * 3 + 1] = unpremultiply(TIFFGetG(p));
            target[x * 3 + 2] = unpremultiply(TIFFGetR(p));
            if (coverage) coverage[x] = static_cast<std::uint8_t>(alpha);
        }
    }
    return image;
}

}  // namespace

Decoded decodeTiff(ByteView bytes) {
    const TiffLibrary* const library = tiffLibrary();
    if (library == nullptr) return DecodeCause::TiffLibraryMissing;
    const TiffLibrary& libtiff = *library;
    std::unique_ptr<TIFFOpenOptions, decltype(libtiff.TIFFOpenOptionsFree)> options(
        libtiff.TIFFOpenOptionsAlloc(), libtiff.TIFFOpenOptionsFree);
    if (!options) return DecodeCause::OutOfMemory;
    libtiff.TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryBlock);
    libtiff.TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quietHandler, nullptr);
    libtiff.TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);

    MemoryFile file{bytes};
    // "r": read, the bytes taken as a mapped file; strip chopping stays on.
    std::unique_ptr<TIFF, decltype(libtiff.TIFFClose)> tiff(
        libtiff.TIFFClientOpenExt("picture", "r", &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  mapProc, unmapProc, options.get()),
        libtiff.TIFFClose);
    if (!tiff) return DecodeCause::TiffHeaderDamaged;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!libtiff.TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !libtiff.TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        return DecodeCause::TiffHeaderDamaged;
    if (const auto cause = limitsCause(width, height)) return *cause;

    char message[1024] = {};
    if (!libtiff.TIFFRGBAImageOK(tiff.get(), message)) return DecodeCause::TiffLayout;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    libtiff.TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;

    std::vector<std::uint32_t> raster;
    try {
        raster.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    // Asking for the file's own orientation leaves the rows as stored (libtiff would flip
    // but never transpose); the orientation step every decoder shares turns them upright
    // (TIFF's Orientation values are EXIF's).
    if (!libtiff.TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), orientation, 1))
        return DecodeCause::TiffDataDamaged;
    Decoded image = toImage(raster, width, height);
    if (!image) return image;
    return orientImage(std::move(*image), orientationFromNumber(orientation));
}

}  // namespace vantrel::picture

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "picture/Image.h"

namespace vantrel::picture {

// Why a picture file gives no picture. Each cause has one short English text (describe),
// which the batch command prints after the file name; the window shows no picture either
// way and says nothing.
enum class DecodeCause : std::uint8_t {
    // Any format.
    TooShort,          // fewer than 6 bytes
    UnknownSignature,  // the first bytes name no format of the table
    EmptyPicture,      // a side of 0 pixels
    SideTooLong,       // a side above kMaxSide
    TooManyPixels,     // more than kMaxPixels in all
    OutOfMemory,
    WholePictureNotKept,  // a picture read for small draws only, drawn larger (Picture.h)

    // BMP, and the bitmaps inside icon and cursor files.
    BmpHeaderCut,
    BmpHeaderSize,
    BmpDepth,
    BmpWidthZero,
    BmpWidthNegative,
    BmpHeightZero,
    BmpTopDownIcon,
    BmpMasksDepth,
    BmpMasks,
    BmpCompression,
    BmpCompressionDepth,
    BmpTopDownCompressed,
    BmpColourTableTooLong,
    BmpColourTableCut,
    BmpPixelOffsetInHeaders,
    BmpPixelOffsetPastEnd,
    BmpPixelsCut,
    BmpIndexPastTable,
    BmpRunPastLine,
    BmpRunPastBitmap,
    BmpRunLengthCut,

    // Icon and cursor.
    IconDirectory,
    IconNoImages,
    IconDirectoryCut,
    IconImageOutsideFile,
    IconImageCut,

    // PCX.
    PcxHeaderCut,
    PcxHeader,
    PcxWindow,
    PcxDepth,
    PcxBytesPerLine,
    PcxPaletteMissing,
    PcxPaletteMarker,
    PcxDataCut,
    PcxRunPastLine,

    // GIF.
    GifHeaderCut,
    GifNoImage,
    GifBlocksDamaged,
    GifImageDescriptor,
    GifCodeSize,
    GifNoColourTable,
    GifDataCut,
    GifEndCodeEarly,
    GifCodePastTable,
    GifIndexPastTable,

    // JPEG.
    JpegHeaderCut,
    JpegHeaderDamaged,
    JpegNoImage,
    JpegTooManyScans,
    JpegScanCut,
    JpegScanDamaged,
    JpegMemoryLimit,

    // PNG.
    PngHeaderCut,
    PngChunkPastEnd,
    PngColourType,
    PngHeaderDamaged,
    PngPaletteMissing,
    PngDataCut,
    PngDataDamaged,
    PngIndexPastPalette,

    // TIFF.
    TiffHeaderDamaged,
    TiffLayout,
    TiffDataDamaged,

    // WebP.
    WebpHeaderCut,
    WebpHeaderDamaged,
    WebpUnsupported,
    WebpDataCut,
    WebpDataDamaged,
    WebpAnimationDamaged,

    // HEIF and AVIF (AV1 in a HEIF container).
    HeifCut,
    HeifDamaged,
    HeifNoPrimaryImage,
    HeifSecurityLimit,
    HeifCodedSizeLarger,
    HeifUnsupported,
    HeifDataDamaged,

    // A format whose library is loaded at its first picture.
    HeifLibraryMissing,
    TiffLibraryMissing,
    WebpLibraryMissing,
};

// The cause's text: lower case, no full stop, e.g. "JPEG data ends inside a scan".
std::string_view describe(DecodeCause cause);

struct DecodeError {
    DecodeCause cause;
};

// A decoder's answer: the value, or why there is none. Reads like std::optional (a value
// is tested with has_value() or as a bool, reached with * and ->), so that callers which
// need no reason stay as they were; cause() says why when there is no value.
template <typename T>
class DecodeResult {
public:
    DecodeResult(T value) : m_value(std::move(value)) {}
    DecodeResult(DecodeCause cause) : m_cause(cause) {}
    DecodeResult(DecodeError error) : m_cause(error.cause) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // Why there is no value; meaningless when there is one.
    DecodeCause cause() const { return m_cause; }
    // The value as the callers that need only "picture or no picture" take it.
    std::optional<T> take() && { return std::move(m_value); }

private:
    std::optional<T> m_value;
    DecodeCause m_cause = DecodeCause::UnknownSignature;
};

using Decoded = DecodeResult<Image>;

// Why width x height may not be allocated (see withinLimits); nothing when it may.
std::optional<DecodeCause> limitsCause(std::int64_t width, std::int64_t height);

// Image::create, with the reason when it gives nothing: the limits, or memory.
Decoded createImage(int width, int height, Coverage coverage = Coverage::None);

}  // namespace vantrel::picture

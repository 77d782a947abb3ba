/*
 * Pairs causes with the arguments of their texts, and checks a picture's size before its pixels
 * are allocated: createImage calls Image::create only once limitsCause finds nothing wrong.
 */
#include "picture/DecodeResult.h"

#include "io/ErrorText.h"
#include "picture/JpegDecoder.h"

namespace vantrel::picture {

// The texts of the two limits spell out their values (io/ErrorText.cpp, translations/).
static_assert(kMaxSide == 16384 && kMaxPixels == 67108864, "the limit texts of the causes need updating");
static_assert(kMaxJpegDecoderMemory == 576L << 20, "the JPEG memory text of its cause needs updating");

io::Error decodeError(DecodeCause cause) {
    switch (cause) {
        case DecodeCause::HeifLibraryMissing:
            return io::Error(cause).with(VANTREL_HEIF_SONAME);
        case DecodeCause::TiffLibraryMissing:
            return io::Error(cause).with(VANTREL_TIFF_SONAME);
        case DecodeCause::WebpLibraryMissing:
            return io::Error(cause).with(VANTREL_WEBPDEMUX_SONAME);
        default:
            return cause;
    }
}

std::string describe(DecodeCause cause) {
    return io::englishText(decodeError(cause));
}

std::optional<DecodeCause> limitsCause(std::int64_t width, std::int64_t height) {
    // Has to come first: -1 x -1 would pass both checks below, its product being 1.
    if (width < 1 || height < 1) return DecodeCause::EmptyPicture;
    if (width > kMaxSide || height > kMaxSide) return DecodeCause::SideTooLong;
    // Both sides are at most 16384 here, so the 64-bit product cannot overflow; 8192 x 8192 just
    // fits, 8193 x 8192 does not.
    if (width * height > kMaxPixels) return DecodeCause::TooManyPixels;
    return std::nullopt;
}

Decoded createImage(int width, int height, Coverage coverage) {
    if (const auto cause = limitsCause(width, height)) return *cause;
    std::optional<Image> image = Image::create(width, height, coverage);
    // The size has passed the limits by now, so an empty result is put down to memory.
    if (!image) return DecodeCause::OutOfMemory;
    return std::move(*image);
}

}  // namespace vantrel::picture

/*
 * Finds a file's format by its first bytes through formatOf() and hands the work to that format's
 * table entry, whose optional functions may be null.
 */
#include "picture/Decode.h"

#include "picture/Formats.h"

namespace vantrel::picture {

Decoded decodePictureWithReason(ByteView bytes) {
    if (const FormatInfo* format = formatOf(bytes)) return format->decode(bytes);
    return bytes.size() < kMinimumPictureBytes ? DecodeCause::TooShort : DecodeCause::UnknownSignature;
}

DecodeResult<ScaledPicture> decodePictureScaled(ByteView bytes, const ScaleChoice& choose) {
    const FormatInfo* format = formatOf(bytes);
    // Formats without a scaled decoder fall through to a whole decoding.
    if (format != nullptr && format->decodeScaled != nullptr) return format->decodeScaled(bytes, choose);
    Decoded whole = decodePictureWithReason(bytes);
    if (!whole) return whole.error();
    const int width = whole->width();
    const int height = whole->height();
    (void)choose(width, height);
    // The size was read beforehand because this moves the image out of `whole`.
    return ScaledPicture{std::move(*whole), 1, width, height};
}

std::optional<DecodeCause> refusalFromHead(ByteView head) {
    if (const FormatInfo* format = formatOf(head))
        return format->headRefusal != nullptr ? format->headRefusal(head) : std::nullopt;
    // A head too short for the longest signature may still begin one.
    if (head.size() < kSignatureBytes) return std::nullopt;
    // The head covers the longest signature and matched none, so further bytes cannot change the
    // answer.
    return DecodeCause::UnknownSignature;
}

std::optional<Image> decodePicture(ByteView bytes) {
    return decodePictureWithReason(bytes).take();
}

}  // namespace vantrel::picture

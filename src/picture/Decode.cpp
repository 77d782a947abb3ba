#include "picture/Decode.h"

#include "picture/BmpDecoder.h"
#include "picture/GifDecoder.h"
#include "picture/HeifDecoder.h"
#include "picture/IconDecoder.h"
#include "picture/JpegDecoder.h"
#include "picture/PcxDecoder.h"
#include "picture/PngDecoder.h"
#include "picture/Sniff.h"
#include "picture/TiffDecoder.h"
#include "picture/WebpDecoder.h"

namespace vantrel::picture {

Decoded decodePictureWithReason(ByteView bytes) {
    switch (sniffFormat(bytes)) {
        case PictureFormat::Jpeg:
            return decodeJpeg(bytes);
        case PictureFormat::Bmp:
            return decodeBmp(bytes);
        case PictureFormat::Icon:
        case PictureFormat::Cursor:
            return decodeIcon(bytes);
        case PictureFormat::Gif:
            return decodeGif(bytes);
        case PictureFormat::Pcx:
            return decodePcx(bytes);
        case PictureFormat::Png:
            return decodePng(bytes);
        case PictureFormat::Tiff:
            return decodeTiff(bytes);
        case PictureFormat::Webp:
            return decodeWebp(bytes);
        case PictureFormat::Heif:
        case PictureFormat::Avif:
            return decodeHeif(bytes);
        case PictureFormat::Unknown:
            break;
    }
    return bytes.size() < kMinimumPictureBytes ? DecodeCause::TooShort : DecodeCause::UnknownSignature;
}

DecodeResult<ScaledPicture> decodePictureScaled(ByteView bytes, const ScaleChoice& choose) {
    switch (sniffFormat(bytes)) {
        case PictureFormat::Jpeg: {
            DecodeResult<ReducedJpeg> jpeg = decodeJpegScaled(bytes, choose);
            if (!jpeg) return jpeg.cause();
            return ScaledPicture{std::move(jpeg->image), jpeg->scale, jpeg->width, jpeg->height};
        }
        case PictureFormat::Png:
            return decodePngScaled(bytes, choose);
        case PictureFormat::Tiff:
            return decodeTiffScaled(bytes, choose);
        case PictureFormat::Webp:
            return decodeWebpScaled(bytes, choose);
        default:
            break;
    }
    Decoded whole = decodePictureWithReason(bytes);
    if (!whole) return whole.cause();
    const int width = whole->width();
    const int height = whole->height();
    (void)choose(width, height);
    return ScaledPicture{std::move(*whole), 1, width, height};
}

std::optional<DecodeCause> refusalFromHead(ByteView head) {
    switch (sniffFormat(head)) {
        case PictureFormat::Bmp:
            return bmpHeadRefusal(head);
        case PictureFormat::Gif:
            return gifHeadRefusal(head);
        case PictureFormat::Pcx:
            return pcxHeadRefusal(head);
        case PictureFormat::Png:
            return pngHeadRefusal(head);
        case PictureFormat::Jpeg:
            return jpegHeadRefusal(head);
        case PictureFormat::Webp:
            return webpHeadRefusal(head);
        case PictureFormat::Icon:
        case PictureFormat::Cursor:
        case PictureFormat::Tiff:
        // libheif reads the whole file: the boxes that size the picture may lie anywhere.
        case PictureFormat::Heif:
        case PictureFormat::Avif:
            return std::nullopt;
        case PictureFormat::Unknown:
            break;
    }
    // A head too short for the longest signature may still begin one.
    if (head.size() < kSignatureBytes) return std::nullopt;
    return DecodeCause::UnknownSignature;
}

std::optional<Image> decodePicture(ByteView bytes) {
    return decodePictureWithReason(bytes).take();
}

}  // namespace vantrel::picture

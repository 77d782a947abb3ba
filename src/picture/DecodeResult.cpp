#include "picture/DecodeResult.h"

#include "picture/JpegDecoder.h"

namespace vantrel::picture {

// The texts of the two limits spell out their values.
static_assert(kMaxSide == 16384 && kMaxPixels == 67108864, "the limit texts of describe() need updating");
static_assert(kMaxJpegDecoderMemory == 576L << 20, "the JPEG memory text of describe() needs updating");

std::string_view describe(DecodeCause cause) {
    switch (cause) {
        case DecodeCause::TooShort:
            return "fewer than 6 bytes";
        case DecodeCause::UnknownSignature:
            return "unknown signature";
        case DecodeCause::EmptyPicture:
            return "picture has a side of 0 pixels";
        case DecodeCause::SideTooLong:
            return "picture exceeds 16384 pixels on a side";
        case DecodeCause::TooManyPixels:
            return "picture exceeds 67108864 pixels";
        case DecodeCause::OutOfMemory:
            return "not enough memory for the picture";
        case DecodeCause::WholePictureNotKept:
            return "the picture was read for smaller draws only";

        case DecodeCause::BmpHeaderCut:
            return "BMP file ends inside its headers";
        case DecodeCause::BmpHeaderSize:
            return "BMP info header size is not 12, 16, 40, 52, 56, 64, 108 or 124";
        case DecodeCause::BmpDepth:
            return "BMP bit depth is not 1, 4, 8, 16, 24 or 32";
        case DecodeCause::BmpWidthZero:
            return "BMP width is 0";
        case DecodeCause::BmpWidthNegative:
            return "BMP width is negative";
        case DecodeCause::BmpHeightZero:
            return "BMP height is 0";
        case DecodeCause::BmpTopDownIcon:
            return "icon image is stored top-down";
        case DecodeCause::BmpMasksDepth:
            return "BMP colour masks with a depth other than 16 or 32 bits";
        case DecodeCause::BmpMasks:
            return "BMP colour masks overlap, have gaps or exceed the depth";
        case DecodeCause::BmpCompression:
            return "BMP compression is not none, run-length or colour masks";
        case DecodeCause::BmpCompressionDepth:
            return "BMP run-length compression does not match the bit depth";
        case DecodeCause::BmpTopDownCompressed:
            return "BMP run-length pixels are stored top-down";
        case DecodeCause::BmpColourTableTooLong:
            return "BMP colour table is longer than its depth allows";
        case DecodeCause::BmpColourTableCut:
            return "BMP colour table is cut short";
        case DecodeCause::BmpPixelOffsetInHeaders:
            return "BMP pixel offset points into its headers";
        case DecodeCause::BmpPixelOffsetPastEnd:
            return "BMP pixel offset is past the end of the file";
        case DecodeCause::BmpPixelsCut:
            return "BMP pixels end before the last row";
        case DecodeCause::BmpIndexPastTable:
            return "BMP pixel names a colour past the colour table";
        case DecodeCause::BmpRunPastLine:
            return "BMP run or skip goes past the end of its line";
        case DecodeCause::BmpRunPastBitmap:
            return "BMP skip goes past the last row";
        case DecodeCause::BmpRunLengthCut:
            return "BMP run-length data ends before the last row";

        case DecodeCause::IconDirectory:
            return "icon directory has an unknown type";
        case DecodeCause::IconNoImages:
            return "icon directory lists no images";
        case DecodeCause::IconDirectoryCut:
            return "icon directory is longer than the file";
        case DecodeCause::IconImageOutsideFile:
            return "icon image lies outside the file";
        case DecodeCause::IconImageCut:
            return "icon image ends inside its colours or mask";

        case DecodeCause::PcxHeaderCut:
            return "PCX file ends inside its header";
        case DecodeCause::PcxHeader:
            return "PCX header is not run-length encoded";
        case DecodeCause::PcxWindow:
            return "PCX window ends before it starts";
        case DecodeCause::PcxDepth:
            return "PCX depth and planes are not 8 x 1, 8 x 3 or 1 x 1";
        case DecodeCause::PcxBytesPerLine:
            return "PCX bytes per line are too few for the width";
        case DecodeCause::PcxPaletteMissing:
            return "PCX file is too short for its palette";
        case DecodeCause::PcxPaletteMarker:
            return "PCX palette marker is missing";
        case DecodeCause::PcxDataCut:
            return "PCX data ends before the last line";
        case DecodeCause::PcxRunPastLine:
            return "PCX run goes past the end of its line";

        case DecodeCause::GifHeaderCut:
            return "GIF file ends inside its header";
        case DecodeCause::GifNoImage:
            return "GIF has no image before its trailer";
        case DecodeCause::GifBlocksDamaged:
            return "GIF blocks before the first image are damaged";
        case DecodeCause::GifImageDescriptor:
            return "GIF image descriptor is damaged";
        case DecodeCause::GifCodeSize:
            return "GIF code size is out of range (1 to 8)";
        case DecodeCause::GifNoColourTable:
            return "GIF image has no colour table";
        case DecodeCause::GifDataCut:
            return "GIF data ends before the last pixel";
        case DecodeCause::GifEndCodeEarly:
            return "GIF end code comes before the last pixel";
        case DecodeCause::GifCodePastTable:
            return "GIF code is past the end of the dictionary";
        case DecodeCause::GifIndexPastTable:
            return "GIF pixel names a colour past the colour table";

        case DecodeCause::JpegHeaderCut:
            return "JPEG data ends inside its headers";
        case DecodeCause::JpegHeaderDamaged:
            return "JPEG headers are damaged";
        case DecodeCause::JpegNoImage:
            return "JPEG ends before its first scan";
        case DecodeCause::JpegTooManyScans:
            return "JPEG has more than 100 scans";
        case DecodeCause::JpegScanCut:
            return "JPEG data ends inside a scan";
        case DecodeCause::JpegScanDamaged:
            return "JPEG scan data is damaged";
        case DecodeCause::JpegMemoryLimit:
            return "JPEG decoding needs more memory than 576 MiB";

        case DecodeCause::PngHeaderCut:
            return "PNG file ends inside its header";
        case DecodeCause::PngChunkPastEnd:
            return "PNG chunk is longer than the file";
        case DecodeCause::PngColourType:
            return "PNG colour type is unknown";
        case DecodeCause::PngHeaderDamaged:
            return "PNG chunks before the image data are damaged";
        case DecodeCause::PngPaletteMissing:
            return "PNG palette is missing";
        case DecodeCause::PngDataCut:
            return "PNG image data ends before the last row";
        case DecodeCause::PngDataDamaged:
            return "PNG image data is damaged";
        case DecodeCause::PngIndexPastPalette:
            return "PNG pixel names a colour past the palette";

        case DecodeCause::TiffHeaderDamaged:
            return "TIFF header or first directory is damaged or cut short";
        case DecodeCause::TiffLayout:
            return "TIFF layout is not one that can be read";
        case DecodeCause::TiffDataDamaged:
            return "TIFF image data is damaged or cut short";

        case DecodeCause::WebpHeaderCut:
            return "WebP file ends inside its headers";
        case DecodeCause::WebpHeaderDamaged:
            return "WebP headers are damaged";
        case DecodeCause::WebpUnsupported:
            return "WebP file uses a feature that cannot be read";
        case DecodeCause::WebpDataCut:
            return "WebP data ends before the last pixel";
        case DecodeCause::WebpDataDamaged:
            return "WebP image data is damaged";
        case DecodeCause::WebpAnimationDamaged:
            return "WebP animation's first frame is damaged";

        case DecodeCause::HeifCut:
            return "HEIF file ends inside a box";
        case DecodeCause::HeifDamaged:
            return "HEIF boxes are damaged";
        case DecodeCause::HeifNoPrimaryImage:
            return "HEIF file has no primary image";
        case DecodeCause::HeifSecurityLimit:
            return "HEIF file exceeds libheif's limits (16384 pixels on a side, or too many boxes or items)";
        case DecodeCause::HeifCodedSizeLarger:
            return "HEIF coded image is larger than the size the file states";
        case DecodeCause::HeifUnsupported:
            return "HEIF file uses a feature that cannot be read";
        case DecodeCause::HeifDataDamaged:
            return "HEIF image data is damaged";

        case DecodeCause::HeifLibraryMissing:
            return "HEIF and AVIF pictures need " VANTREL_HEIF_SONAME ", which cannot be loaded";
        case DecodeCause::TiffLibraryMissing:
            return "TIFF pictures need " VANTREL_TIFF_SONAME ", which cannot be loaded";
        case DecodeCause::WebpLibraryMissing:
            return "WebP pictures need " VANTREL_WEBPDEMUX_SONAME ", which cannot be loaded";
    }
    return "unknown cause";  // no cause has this text: the fuzz targets check for it
}

std::optional<DecodeCause> limitsCause(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1) return DecodeCause::EmptyPicture;
    if (width > kMaxSide || height > kMaxSide) return DecodeCause::SideTooLong;
    if (width * height > kMaxPixels) return DecodeCause::TooManyPixels;
    return std::nullopt;
}

Decoded createImage(int width, int height, Coverage coverage) {
    if (const auto cause = limitsCause(width, height)) return *cause;
    std::optional<Image> image = Image::create(width, height, coverage);
    if (!image) return DecodeCause::OutOfMemory;
    return std::move(*image);
}

}  // namespace vantrel::picture

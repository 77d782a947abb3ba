/*
 * Turns an error into one line of text in a chosen language. The cause picks a fixed source text,
 * a translation function maps that text to the wanted language, and a scan over the result puts in
 * the arguments and, for one number past them, the text of the error beneath, made by the same
 * steps. The source text doubles as the lookup key of the translations, so both sides must hold it
 * byte for byte. System errors leave this path at once and take their description from the error
 * number. The two short forms at the end differ only in the translation they pass.
 */
#include "io/ErrorText.h"

#include <cstddef>
#include <utility>

#include "io/SystemError.h"

namespace vantrel::io {

namespace generated {
// Written at build time from translations/vantrel_en.ts (cmake/EnglishTexts.cmake).
extern const std::pair<std::string_view, std::string_view> kEnglishTexts[];
// The array is declared without a bound, so its length cannot be worked out here and has to come
// with it. The count must match the generated array exactly, since the search below trusts it as
// its only limit.
extern const std::size_t kEnglishTextCount;
}  // namespace generated

// Returns views of string literals, so the result stays valid for the whole run and takes no
// memory. It gives the raw text with its %n marks still in place; only errorText fills them.
// Rewording a text here changes its key: a Chinese text that no longer matches the English table
// comes out of englishText in Chinese.
std::string_view sourceText(Cause cause) {
    switch (cause) {
        // errorText returns before it asks for this text, so the empty view reaches only callers
        // that look up the cause directly.
        case Cause::System:
            return {};
        case Cause::Unknown:
            return "未知错误";
        // Wraps another error with a name. With the argument "a.png" and EmptyFile beneath, %1
        // takes the argument and %2, the first number past the arguments, takes the reason:
        // "a.png: the file is empty".
        case Cause::InFile:
            return "%1: %2";
        case Cause::NotRegularFile:
            return "不是普通文件";
        case Cause::StreamSilent:
            return "读取超时：数据流长时间没有数据";
        // Two causes share one text, so the shown line cannot tell them apart; code that must do
        // so has to compare cause().
        case Cause::ReadMemory:
        case Cause::FileTooLarge:
            return "为读取文件分配内存失败";
        case Cause::EmptyFile:
            return "the file is empty";
        case Cause::NotCreated:
            return "对象还未创建";
        case Cause::NoSource:
            return "没有指定载入文件路径和图片数据";
        case Cause::NotPictureData:
            return "不是有效的图片数据";
        // There is no %n here, so errorText leaves out whatever lies beneath; a caller that wants
        // the decoder's cause shown must read reason() itself.
        case Cause::NotAPicture:
            return "读入图片文件失败";
        case Cause::BitmapMemory:
            return "为位图分配内存失败";
        case Cause::RecordMemory:
            return "为帧图片信息分配内存时出错";
        case Cause::NoFrames:
            return "还没有加入任何图片";
        // The limit is written into the text instead of being an argument, so a changed limit
        // means a changed key here and in the translations.
        case Cause::AnimationTooLarge:
            return "动画帧占用的内存超过 1 GiB";
        case Cause::ImageQuantMissing:
            return "the high-quality conversion needs %1, which cannot be loaded";
        case Cause::ImageQuantFailed:
            return "libimagequant failed (error %1)";
        case Cause::SizeLimitNeedsHighQuality:
            return "a size limit needs the high quality: the classic bytes are fixed";
        // The order of the arguments counts: first the limit asked for, then the smallest size
        // reached.
        case Cause::SizeLimitMissed:
            return "no setting makes the file %1 bytes or smaller: the smallest reached is %2 bytes";
        case Cause::TooShort:
            return "fewer than 6 bytes";
        case Cause::UnknownSignature:
            return "unknown signature";
        case Cause::EmptyPicture:
            return "picture has a side of 0 pixels";
        case Cause::SideTooLong:
            return "picture exceeds 16384 pixels on a side";
        // A separate limit from the one on the sides: 16384 x 16384 is 268435456 pixels, so a
        // picture can pass the side check and still be four times too large for this one.
        case Cause::TooManyPixels:
            return "picture exceeds 67108864 pixels";
        case Cause::OutOfMemory:
            return "not enough memory for the picture";
        case Cause::WholePictureNotKept:
            return "the picture was read for smaller draws only";
        case Cause::BmpHeaderCut:
            return "BMP file ends inside its headers";
        case Cause::BmpHeaderSize:
            return "BMP info header size is not 12, 16, 40, 52, 56, 64, 108 or 124";
        case Cause::BmpDepth:
            return "BMP bit depth is not 1, 4, 8, 16, 24 or 32";
        case Cause::BmpWidthZero:
            return "BMP width is 0";
        case Cause::BmpWidthNegative:
            return "BMP width is negative";
        case Cause::BmpHeightZero:
            return "BMP height is 0";
        case Cause::BmpTopDownIcon:
            return "icon image is stored top-down";
        case Cause::BmpMasksDepth:
            return "BMP colour masks with a depth other than 16 or 32 bits";
        case Cause::BmpMasks:
            return "BMP colour masks overlap, have gaps or exceed the depth";
        case Cause::BmpCompression:
            return "BMP compression is not none, run-length or colour masks";
        case Cause::BmpCompressionDepth:
            return "BMP run-length compression does not match the bit depth";
        case Cause::BmpTopDownCompressed:
            return "BMP run-length pixels are stored top-down";
        case Cause::BmpColourTableTooLong:
            return "BMP colour table is longer than its depth allows";
        case Cause::BmpColourTableCut:
            return "BMP colour table is cut short";
        case Cause::BmpPixelOffsetInHeaders:
            return "BMP pixel offset points into its headers";
        case Cause::BmpPixelOffsetPastEnd:
            return "BMP pixel offset is past the end of the file";
        case Cause::BmpPixelsCut:
            return "BMP pixels end before the last row";
        case Cause::BmpIndexPastTable:
            return "BMP pixel names a colour past the colour table";
        case Cause::BmpRunPastLine:
            return "BMP run or skip goes past the end of its line";
        case Cause::BmpRunPastBitmap:
            return "BMP skip goes past the last row";
        case Cause::BmpRunLengthCut:
            return "BMP run-length data ends before the last row";
        case Cause::IconDirectory:
            return "icon directory has an unknown type";
        case Cause::IconNoImages:
            return "icon directory lists no images";
        case Cause::IconDirectoryCut:
            return "icon directory is longer than the file";
        case Cause::IconImageOutsideFile:
            return "icon image lies outside the file";
        case Cause::IconImageCut:
            return "icon image ends inside its colours or mask";
        case Cause::PcxHeaderCut:
            return "PCX file ends inside its header";
        case Cause::PcxHeader:
            return "PCX header is not run-length encoded";
        case Cause::PcxWindow:
            return "PCX window ends before it starts";
        case Cause::PcxDepth:
            return "PCX depth and planes are not 8 x 1, 8 x 3 or 1 x 1";
        case Cause::PcxBytesPerLine:
            return "PCX bytes per line are too few for the width";
        case Cause::PcxPaletteMissing:
            return "PCX file is too short for its palette";
        case Cause::PcxPaletteMarker:
            return "PCX palette marker is missing";
        case Cause::PcxDataCut:
            return "PCX data ends before the last line";
        case Cause::PcxRunPastLine:
            return "PCX run goes past the end of its line";
        case Cause::GifHeaderCut:
            return "GIF file ends inside its header";
        case Cause::GifNoImage:
            return "GIF has no image before its trailer";
        case Cause::GifBlocksDamaged:
            return "GIF blocks before the first image are damaged";
        case Cause::GifImageDescriptor:
            return "GIF image descriptor is damaged";
        case Cause::GifCodeSize:
            return "GIF code size is out of range (1 to 8)";
        case Cause::GifNoColourTable:
            return "GIF image has no colour table";
        case Cause::GifDataCut:
            return "GIF data ends before the last pixel";
        case Cause::GifEndCodeEarly:
            return "GIF end code comes before the last pixel";
        case Cause::GifCodePastTable:
            return "GIF code is past the end of the dictionary";
        case Cause::GifIndexPastTable:
            return "GIF pixel names a colour past the colour table";
        case Cause::JpegHeaderCut:
            return "JPEG data ends inside its headers";
        case Cause::JpegHeaderDamaged:
            return "JPEG headers are damaged";
        case Cause::JpegNoImage:
            return "JPEG ends before its first scan";
        case Cause::JpegTooManyScans:
            return "JPEG has more than 100 scans";
        case Cause::JpegScanCut:
            return "JPEG data ends inside a scan";
        case Cause::JpegScanDamaged:
            return "JPEG scan data is damaged";
        case Cause::JpegMemoryLimit:
            return "JPEG decoding needs more memory than 576 MiB";
        case Cause::PngHeaderCut:
            return "PNG file ends inside its header";
        case Cause::PngChunkPastEnd:
            return "PNG chunk is longer than the file";
        case Cause::PngColourType:
            return "PNG colour type is unknown";
        case Cause::PngHeaderDamaged:
            return "PNG chunks before the image data are damaged";
        case Cause::PngPaletteMissing:
            return "PNG palette is missing";
        case Cause::PngDataCut:
            return "PNG image data ends before the last row";
        case Cause::PngDataDamaged:
            return "PNG image data is damaged";
        case Cause::PngIndexPastPalette:
            return "PNG pixel names a colour past the palette";
        case Cause::TiffHeaderDamaged:
            return "TIFF header or first directory is damaged or cut short";
        case Cause::TiffLayout:
            return "TIFF layout is not one that can be read";
        case Cause::TiffDataDamaged:
            return "TIFF image data is damaged or cut short";
        case Cause::WebpHeaderCut:
            return "WebP file ends inside its headers";
        case Cause::WebpHeaderDamaged:
            return "WebP headers are damaged";
        case Cause::WebpUnsupported:
            return "WebP file uses a feature that cannot be read";
        case Cause::WebpDataCut:
            return "WebP data ends before the last pixel";
        case Cause::WebpDataDamaged:
            return "WebP image data is damaged";
        case Cause::WebpAnimationDamaged:
            return "WebP animation's first frame is damaged";
        case Cause::HeifCut:
            return "HEIF file ends inside a box";
        case Cause::HeifDamaged:
            return "HEIF boxes are damaged";
        case Cause::HeifNoPrimaryImage:
            return "HEIF file has no primary image";
        case Cause::HeifSecurityLimit:
            return "HEIF file exceeds libheif's limits (16384 pixels on a side, or too many boxes or items)";
        case Cause::HeifCodedSizeLarger:
            return "HEIF coded image is larger than the size the file states";
        case Cause::HeifUnsupported:
            return "HEIF file uses a feature that cannot be read";
        case Cause::HeifDataDamaged:
            return "HEIF image data is damaged";
        case Cause::HeifLibraryMissing:
            return "HEIF and AVIF pictures need %1, which cannot be loaded";
        case Cause::TiffLibraryMissing:
            return "TIFF pictures need %1, which cannot be loaded";
        case Cause::WebpLibraryMissing:
            return "WebP pictures need %1, which cannot be loaded";
        // With one argument the error beneath fills %2. With two arguments the second fills it,
        // and the reason is not shown.
        case Cause::PictureUnreadable:
            return "not a picture that can be read (%1): %2";
        case Cause::SquareTooSmall:
            return "the square's SIZE must be at least 1";
        // Takes five arguments in this order: the three numbers of the square, then the picture's
        // width and height.
        case Cause::SquareOutside:
            return "the square %1,%2,%3 does not lie inside the %4 x %5 picture";
        case Cause::FramesNotDrawn:
            return "not enough memory to draw its frames; no GIF is written";
        // The reason lands in mid-sentence: argument "3" with OutOfMemory beneath gives "frame 3:
        // not enough memory for the picture; no GIF is written".
        case Cause::FrameNotComposed:
            return "frame %1: %2; no GIF is written";
        case Cause::AvatarOutOfMemory:
            return "not enough memory to make the avatar; no GIF is written";
        case Cause::FramesFolderNotMade:
            return "cannot make the frames folder: %1";
        case Cause::ArtworkNotReadableNow:
            return "cannot read the artwork now (%1); no avatar is made";
        case Cause::ArtworkEmpty:
            return "empty file";
        case Cause::ArtworkNotAPicture:
            return "not a picture";
        case Cause::PlainBackground:
            return "frame %1 has a plain background";
        case Cause::NoBadge:
            return "its frames have no badge";
        // The numbers follow the order of the arguments, not of the sentence: the refused size is
        // added first, then the smallest and largest allowed. Sizes 50, 100 and 900 give "an
        // avatar is 100 to 900 pixels on a side, not 50".
        case Cause::AvatarSizeOutside:
            return "an avatar is %2 to %3 pixels on a side, not %1";
        case Cause::ArtworkFolderUnread:
            return "cannot read the artwork folder: %1";
        case Cause::ArtworkNoFirstFrame:
            return "missing: the background frames begin with it";
        case Cause::ArtworkPieceOutOfTurn:
            return "%1 is missing before it";
        // One argument serves both places, so the same limit holds for frames and badges.
        case Cause::ArtworkTooManyPieces:
            return "an artwork folder holds at most %1 background frames and %1 badges";
        case Cause::ArtworkFrameNotSquare:
            return "%1 x %2, not square";
        case Cause::ArtworkFrameSizeOutside:
            return "%1 x %1: the background frames are %2 to %3 pixels on a side";
        // Three arguments fill five places: this frame's side, the name of the other frame and
        // that one's side. "200", "b.png" and "240" give "200 x 200, but b.png is 240 x 240".
        case Cause::ArtworkFrameSizeDiffers:
            return "%1 x %1, but %2 is %3 x %3: the background frames are all of one size";
        case Cause::ArtworkRefused:
            return "the artwork is not used";
        case Cause::PictureIsFolder:
            return "a folder, not a picture: a batch with -r (--recursive) makes the pictures under it";
        case Cause::ArtworkFolderRefused:
            return "the artwork folder cannot be used (see above); no avatar is made";
        case Cause::CannotOpenPicture:
            return "无法打开图片 %1";
        case Cause::CannotWriteAnimation:
            return "无法写入动画文件 %1";
        case Cause::CannotWriteFrame:
            return "无法写入帧文件 %1";
        case Cause::OtherUsersFolder:
            return "it belongs to another user";
        case Cause::OthersMayWrite:
            return "others may write to it";
        case Cause::OthersMayEnter:
            return "others may enter it";
        case Cause::SymbolicLink:
            return "it is a symbolic link";
        case Cause::NoHome:
            return "neither XDG_CACHE_HOME nor HOME names a folder";
    }
    // Reached only by a value that has no case above. As the switch has no default label,
    // compilers that check switches over enums can warn when a new cause lacks its text.
    return "未知错误";
}

// Takes no memory. The result views either the generated table or the caller's own characters, so
// when nothing matches it lives only as long as `source` does.
std::string_view englishText(std::string_view source) {
    // Walks the table from the start and takes the first exact match, %n marks included. The text
    // must therefore be looked up before its arguments are put in, as errorText does.
    for (std::size_t i = 0; i < generated::kEnglishTextCount; ++i)
        if (generated::kEnglishTexts[i].first == source) return generated::kEnglishTexts[i].second;
    return source;
}

// Calls itself for the error beneath, with the same translation, so the whole chain comes out in
// one language apart from system descriptions. The recursion ends because each error owns the one
// below it, so a chain cannot loop. The subject is not part of the result at any level.
std::string errorText(const Error& error, const Translation& translate) {
    // Must come before the lookup, as this cause has an empty source text. Arguments and a reason
    // attached to a system error are not shown.
    if (error.cause() == Cause::System) return systemErrorText(error.errnum());
    // Translating before the arguments go in keeps the key intact and lets a translation place %1
    // and %2 in another order.
    const std::string text = translate(sourceText(error.cause()));
    const std::vector<std::string>& arguments = error.arguments();
    std::string shown;
    shown.reserve(text.size());
    // Going byte by byte is sound in UTF-8 text: '%' and the digits are ASCII and never occur
    // inside a longer sequence, so Chinese characters are copied whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\0' stands in for a missing next byte, so a '%' at the very end fails the digit
        // test and is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only %1 to %9 are marks. "%0" and "%%" stay as written, and "%12" is read as %1 followed
        // by a plain '2'.
        if (text[i] != '%' || next < '1' || next > '9') {
            shown += text[i];
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(next - '1');
        // With one argument, %1 gives n = 0 and takes it, %2 gives n = 1 and takes the reason, and
        // %3 adds nothing, so a mark with nothing to fill it vanishes. What is put in goes to
        // `shown`, not `text`, so a file name that contains "%1" is not expanded again.
        if (n < arguments.size())
            shown += arguments[n];
        else if (n == arguments.size() && error.reason())
            shown += errorText(*error.reason(), translate);
        // Steps over the digit; the loop's own step then passes the '%'.
        ++i;
    }
    return shown;
}

// Unlike the overload for a Cause, this fills the marks and describes system errors. A bare Cause
// still picks the other overload, as an exact match wins over the conversion to Error.
std::string sourceText(const Error& error) {
    return errorText(error, [](std::string_view source) { return std::string(source); });
}

std::string englishText(const Error& error) {
    // The argument is a string_view, so this calls the table lookup and not the enclosing function
    // again. It runs once for each level of the chain whose text is shown, system errors aside.
    return errorText(error, [](std::string_view source) { return std::string(englishText(source)); });
}

}  // namespace vantrel::io

#pragma once

#include <cstdint>

// Why something failed, in every layer of the program: the one list of causes that an
// io::Error (Error.h) carries with its arguments. Each cause has one source text
// (ErrorText.h): the classic Chinese where the classic program has one (the composer's texts,
// the window's), English where it is the program's own, each the key of its translation
// (translations/vantrel_en.ts, vantrel_zh_CN.ts): the window shows it in the language in use,
// vantrel-cli in English. Arguments are the %1, %2 ... of the text; a reason beneath the
// error (Error::reason) is the first of them beyond those given, where the text has a place
// for it.
namespace vantrel::io {

enum class Cause : std::uint16_t {
    // Any layer.
    System,   // the system's description of `errnum` (strerror's text)
    Unknown,  // a failure that brings no description of its own
    InFile,   // %1: a file's name, then %2 why it failed

    // Reading and writing files (io/).
    NotRegularFile,  // a file read where only regular files are read
    StreamSilent,    // a pipe or device that sent nothing for the time a read waits
    ReadMemory,      // a file's contents beyond memory (argument, not in the text: the bytes wanted)
    FileTooLarge,    // a file above the cap of its read (the same text)
    EmptyFile,       // a picture file of no bytes

    // The composer (gif/): GifMaker's texts, the classic ones first.
    NotCreated,                 // GetError of an empty GifMaker
    NoSource,                   // AddFrame without a path or data
    NotPictureData,             // AddFrame of data shorter than 54 bytes
    NotAPicture,                // AddFrame of a picture that does not decode; the decoder's cause beneath
    BitmapMemory,               // no memory for a frame's palette image
    RecordMemory,               // no memory for a frame's record
    NoFrames,                   // SaveGif without frames
    AnimationTooLarge,          // a frame beyond what an animation may keep
    ImageQuantMissing,          // %1: libimagequant's file name
    ImageQuantFailed,           // %1: libimagequant's error number
    SizeLimitNeedsHighQuality,  // a size limit with the classic quality, whose bytes are fixed
    SizeLimitMissed,            // %1: the limit, %2: the smallest file reached, in bytes

    // Decoding pictures (picture/), any format.
    TooShort,
    UnknownSignature,  // the first bytes name no format of the table
    EmptyPicture,
    SideTooLong,
    TooManyPixels,
    OutOfMemory,
    WholePictureNotKept,  // a picture read for small draws only, drawn larger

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

    // A format whose library is loaded at its first picture; %1 is the library's file name.
    HeifLibraryMissing,  // %1: libheif's file name
    TiffLibraryMissing,  // %1: libtiff's file name
    WebpLibraryMissing,  // %1: libwebpdemux's file name

    // The avatar job (avatar/); a reason beneath is the last %n.
    PictureUnreadable,  // %1: the formats read; %2: the decoder's reason
    SquareTooSmall,     // --crop X,Y,SIZE
    SquareOutside,      // --crop's square, then the picture's size
    FramesNotDrawn,
    FrameNotComposed,  // %1: the frame; %2: the composer's reason
    AvatarOutOfMemory,
    FramesFolderNotMade,      // %1: the system's reason
    ArtworkNotReadableNow,    // %1: the reason, which may pass
    ArtworkEmpty,             // a piece of artwork of no bytes
    ArtworkNotAPicture,       // a piece of artwork that does not decode
    PlainBackground,          // what a missing background frame means
    NoBadge,                  // what a missing badge means
    AvatarSizeOutside,        // %1: the size asked; %2, %3: the smallest and the largest
    ArtworkFolderUnread,      // the artwork folder cannot be read; %1: the system's reason
    ArtworkNoFirstFrame,      // a user's artwork folder without its first background frame
    ArtworkPieceOutOfTurn,    // %1: the piece that should come before it
    ArtworkTooManyPieces,     // %1: the most a folder holds of each kind
    ArtworkFrameNotSquare,    // %1 x %2: its size
    ArtworkFrameSizeOutside,  // %1: its side; %2, %3: the smallest and the largest
    ArtworkFrameSizeDiffers,  // %1: its side; %2: the first frame's name; %3: that frame's side
    ArtworkRefused,           // what a refused piece of a user's artwork means
    ArtworkFolderRefused,     // a user's artwork folder, once what it lacks is reported
    PictureIsFolder,          // vantrel-cli's picture that is a folder

    // What the window could not do, with the file's path (%1); the reason follows on its line.
    CannotOpenPicture,     // message after an open of a file that gives no picture; the file's path
    CannotWriteAnimation,  // why a save failed: the animation's path, then the reason
    CannotWriteFrame,      // why a save failed: the frame file's path, then the reason

    // Places for the skin files and frames (avatar/Places.h).
    OtherUsersFolder,
    OthersMayWrite,
    OthersMayEnter,
    SymbolicLink,
    NoHome,
};

// The last cause of the list, so that a table of them all can be gone through.
inline constexpr Cause kLastCause = Cause::NoHome;

}  // namespace vantrel::io

#pragma once

#include <string>
#include <string_view>

// The files of the program's portable folder and how many there are of each, defined once
// for the artwork generator, the frame script, the batch command, the skin, the build and
// the install. CMake reads every line of the form
//     inline constexpr TYPE kName = VALUE;
// of this file into VANTREL_FILES_kName (cmake/LayoutConstants.cmake), so keep each of them on
// one line with a plain literal value.
namespace vantrel::files {

// img/: the artwork, drawn at build time. Background frames img/v1.bmp ... img/v30.bmp,
// badges img/u1.bmp ... img/u14.bmp.
inline constexpr std::string_view kArtworkFolder = "img";
inline constexpr int kFrameCount = 30;
inline constexpr std::string_view kBackgroundFramePrefix = "v";
inline constexpr int kBadgeCount = 14;
inline constexpr std::string_view kBadgePrefix = "u";

// r/: the work folder that receives the frames of a save, r/1.bmp ... r/30.bmp.
inline constexpr std::string_view kFramesFolder = "r";

// Every numbered picture file ends so; the numbers are decimal without leading zeros.
inline constexpr std::string_view kBitmapExtension = ".bmp";

// Written beside the program at every start: the skin data and the skin component.
inline constexpr std::string_view kSkinDataFile = "SkinH.She";
inline constexpr std::string_view kSkinLibraryFile = "SkinH_EL.dll";

// Drawn by the artwork generator: the preview picture and the icon the program carries,
// and the full-colour icon that the install lays beside the program.
inline constexpr std::string_view kPreviewFile = "preview.jpg";
inline constexpr std::string_view kIconFile = "vantrel.ico";
inline constexpr std::string_view kIconPngFile = "vantrel.png";

// "<prefix><number>.bmp".
inline std::string numberedBitmapName(std::string_view prefix, int number) {
    std::string name(prefix);
    name += std::to_string(number);
    name += kBitmapExtension;
    return name;
}

// Background frame 1..kFrameCount, badge 1..kBadgeCount, frame file 1..kFrameCount, as
// named inside their folders.
inline std::string backgroundFrameName(int frame) {
    return numberedBitmapName(kBackgroundFramePrefix, frame);
}
inline std::string badgeName(int badge) {
    return numberedBitmapName(kBadgePrefix, badge);
}
inline std::string frameFileName(int frame) {
    return numberedBitmapName({}, frame);
}

}  // namespace vantrel::files

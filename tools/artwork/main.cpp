// vantrel-artwork: draws the program's artwork into the output folders.
//
//   vantrel-artwork IMG_DIR ARTWORK_DIR [SIZE=FILE...]
//
// IMG_DIR receives the background frames and the badges (v1.bmp..v30.bmp, u1.bmp..u14.bmp),
// ARTWORK_DIR the preview picture and the two icons (preview.jpg, vantrel.ico, vantrel.png),
// all named as layout/ProgramFiles.h says; and the icon drawn at SIZE pixels into FILE for
// each SIZE=FILE (the icon theme's sizes of a system install). Every run gives the same bytes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Pictures.h"
#include "layout/ProgramFiles.h"
#include "picture/BmpEncoder.h"

namespace {

using namespace vantrel::artwork;

// Quality of the preview JPEG: high enough that the small pixel letters stay clean.
constexpr int kPreviewQuality = 92;

// Exit codes.
constexpr int kSucceeded = 0;
constexpr int kWriteFailed = 1;
constexpr int kUsage = 2;

bool write(const std::filesystem::path& path, const vantrel::Bytes& bytes) {
    if (writeFile(path.string(), bytes)) return true;
    std::fprintf(stderr, "vantrel-artwork: cannot write %s\n", path.string().c_str());
    return false;
}

bool writeAll(const std::filesystem::path& imgDir, const std::filesystem::path& artworkDir,
              const std::vector<std::pair<int, std::string>>& themeIcons) {
    std::error_code error;
    std::filesystem::create_directories(imgDir, error);
    std::filesystem::create_directories(artworkDir, error);
    bool ok = true;
    for (int i = 1; i <= kFrameCount; ++i) {
        ok &= write(imgDir / vantrel::files::backgroundFrameName(i),
                    vantrel::picture::encodeBmp24(drawBackgroundFrame(i).toImage()));
    }
    for (int j = 1; j <= kBadgeCount; ++j) {
        ok &= write(imgDir / vantrel::files::badgeName(j),
                    vantrel::picture::encodeBmp24(drawBadge(j).toImage()));
    }
    ok &= write(artworkDir / vantrel::files::kPreviewFile, encodeJpeg(drawPreview(), kPreviewQuality));
    ok &= write(artworkDir / vantrel::files::kIconFile,
                encodeIco({iconImage(16), iconImage(32), iconImage(48)}));
    ok &= write(artworkDir / vantrel::files::kIconPngFile, encodePng(drawIcon(kIconPngSize)));
    for (const auto& [size, file] : themeIcons) ok &= write(file, encodePng(drawIcon(size)));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // An icon of more than this many pixels on a side is no icon.
    constexpr int kLargestIcon = 1024;
    std::vector<std::pair<int, std::string>> themeIcons;
    bool usage = argc < 3;
    for (int i = 3; i < argc && !usage; ++i) {
        const std::string word = argv[i];
        const auto equals = word.find('=');
        const int size = equals == std::string::npos ? 0 : std::atoi(word.substr(0, equals).c_str());
        usage = size < 1 || size > kLargestIcon || equals + 1 == word.size();
        if (!usage) themeIcons.emplace_back(size, word.substr(equals + 1));
    }
    if (usage) {
        std::fprintf(stderr, "usage: vantrel-artwork IMG_DIR ARTWORK_DIR [SIZE=FILE...]\n");
        return kUsage;
    }
    return writeAll(argv[1], argv[2], themeIcons) ? kSucceeded : kWriteFailed;
}

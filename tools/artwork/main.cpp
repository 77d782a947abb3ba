// vantrel-artwork: draws the program's artwork into the output folders.
//
//   vantrel-artwork IMG_DIR ARTWORK_DIR
//
// IMG_DIR receives the background frames and the badges (v1.bmp..v30.bmp, u1.bmp..u14.bmp),
// ARTWORK_DIR the preview picture and the two icons (preview.jpg, vantrel.ico, vantrel.png),
// all named as layout/ProgramFiles.h says. Every run gives the same bytes.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Artwork.h"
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

bool writeAll(const std::filesystem::path& imgDir, const std::filesystem::path& artworkDir) {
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
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-artwork IMG_DIR ARTWORK_DIR\n");
        return kUsage;
    }
    return writeAll(argv[1], argv[2]) ? kSucceeded : kWriteFailed;
}

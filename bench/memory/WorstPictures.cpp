// Writes, for bench/memory.sh, the picture of each format that costs the most memory to
// read within the limits (16384 x 4096 pixels: the longest side and all the pixels the
// limits allow) in a file under 10 MB, each by the decoder tests' own fixture writers or
// by the format's library, plus a large progressive photo-like JPEG.
//
//   vantrel-bench-worst-pictures DIR
//
// The pictures are the fixture's flat colours, so they compress to little; what they cost
// to decode is their size, not their content.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/decoders/BmpWriter.h"
#include "picture/decoders/HeifWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PngWriter.h"
#include "picture/decoders/TiffWriter.h"
#include "picture/decoders/WebpWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel::picture::testing;
using vantrel::Bytes;

constexpr int kWide = 16384;
constexpr int kHigh = 4096;
// WebP's sides stop at 16383.
constexpr int kWebpWide = 16383;

bool save(const fs::path& path, const Bytes& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "worst-pictures: %s was not written\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-bench-worst-pictures DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    bool ok = true;
    ok &= save(dir / "jpeg-progressive-cmyk.jpg", writeJpeg({.model = JpegModel::CmykAdobe,
                                                             .coding = JpegCoding::Progressive,
                                                             .width = kWide,
                                                             .height = kHigh}));
    ok &= save(dir / "jpeg-progressive.jpg",
               writeJpeg({.coding = JpegCoding::Progressive, .width = kWide, .height = kHigh}));
    ok &= save(dir / "png-rgba16-interlaced.png", writePng({.model = PngModel::Rgba,
                                                            .bitDepth = 16,
                                                            .interlaced = true,
                                                            .width = kWide,
                                                            .height = kHigh}));
    ok &= save(dir / "png-rgba.png", writePng({.model = PngModel::Rgba, .width = kWide, .height = kHigh}));
    ok &= save(dir / "tiff-rgba.tif", writeTiff({.compression = COMPRESSION_ADOBE_DEFLATE,
                                                 .alpha = true,
                                                 .width = kWide,
                                                 .height = kHigh}));
    ok &= save(dir / "webp-lossless-alpha.webp", writeWebp({.coding = WebpCoding::Lossless,
                                                            .alpha = true,
                                                            .width = kWebpWide,
                                                            .height = kHigh}));
    ok &= save(dir / "webp-lossy-alpha.webp",
               writeWebp({.coding = WebpCoding::Lossy, .alpha = true, .width = kWebpWide, .height = kHigh}));
    if (heifEncoderMissing(HeifCodec::Hevc).empty())
        ok &= save(dir / "heic.heic", writeHeif({.codec = HeifCodec::Hevc, .width = kWide, .height = kHigh}));
    if (heifEncoderMissing(HeifCodec::Av1).empty())
        ok &= save(dir / "avif-12bit.avif",
                   writeHeif({.codec = HeifCodec::Av1, .bitDepth = 12, .width = kWide, .height = kHigh}));
    ok &= save(dir / "bmp-rle8.bmp", writeIndexedFile(kWide, kHigh, 8, kBmpRle8,
                                                      runLengthData(indexedFixture(kWide, kHigh), 8)));
    return ok ? 0 : 1;
}

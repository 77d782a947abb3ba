// Writes the seed corpora of the fuzz targets, one folder per target under DIR, from the
// same fixture writers the decoder tests use, so no opaque file is kept in the tree.
//
//   vantrel-fuzz-seeds DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/decoders/BmpWriter.h"
#include "picture/decoders/GifWriter.h"
#include "picture/decoders/IconWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PcxWriter.h"
#include "picture/decoders/PngWriter.h"
#include "picture/decoders/TestPicture.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel::picture::testing;
using vantrel::Bytes;

struct Seed {
    std::string name;
    Bytes bytes;
};

std::vector<Seed> bmpSeeds() {
    std::vector<Seed> seeds;
    for (int bits : {1, 4, 8, 24, 32}) {
        seeds.push_back({"depth" + std::to_string(bits) + ".bmp", writeBmp({.bitsPerPixel = bits})});
    }
    for (std::uint32_t header : {12u, 52u, 56u, 108u, 124u}) {
        seeds.push_back({"header" + std::to_string(header) + ".bmp", writeBmp({.headerSize = header})});
    }
    seeds.push_back({"top-down.bmp", writeBmp({.order = RowOrder::TopDown})});
    seeds.push_back({"bitfields.bmp", writeBmp({.bitsPerPixel = 32, .bitfields = true})});
    seeds.push_back({"colours-used.bmp", writeBmp({.bitsPerPixel = 8, .coloursUsed = 3})});
    seeds.push_back({"palette4-core.bmp", writeBmp({.bitsPerPixel = 4, .headerSize = 12})});
    return seeds;
}

std::vector<Seed> jpegSeeds() {
    std::vector<Seed> seeds;
    const struct {
        const char* name;
        JpegModel model;
    } models[] = {{"ycbcr", JpegModel::YCbCr},    {"rgb", JpegModel::Rgb},
                  {"grey", JpegModel::Grey},      {"cmyk-adobe", JpegModel::CmykAdobe},
                  {"cmyk", JpegModel::CmykPlain}, {"ycck", JpegModel::Ycck}};
    for (const auto& m : models) {
        seeds.push_back({std::string(m.name) + ".jpg", writeJpeg({.model = m.model})});
        seeds.push_back({std::string(m.name) + "-progressive.jpg",
                         writeJpeg({.model = m.model, .coding = JpegCoding::Progressive})});
    }
    seeds.push_back({"odd-size.jpg", writeJpeg({.width = 33, .height = 17})});
    return seeds;
}

std::vector<Seed> gifSeeds() {
    std::vector<Seed> seeds{
        {"plain.gif", writeGif({})},
        {"local-table.gif", writeGif({.localTable = true})},
        {"interlaced.gif", writeGif({.interlaced = true})},
        {"transparent.gif", writeGif({.transparentIndex = 1})},
        {"two-images.gif", writeGif({.secondImage = true})},
        {"gif87a.gif", writeGif({.gif87a = true})},
        {"off-screen.gif", writeGif({.screenWidth = 4, .screenHeight = 4, .left = 10, .top = 3})},
        {"big-screen.gif", writeGif({.screenWidth = 60000, .screenHeight = 60000})},
    };
    for (int codeSize : {1, 3, 8}) {
        const Colours colours = codeSize == 1 ? Colours::Two : Colours::Three;
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x)
                indices.push_back(
                    static_cast<std::uint8_t>(pictureIndex(x, y, kPictureWidth, kPictureHeight, colours)));
        }
        seeds.push_back({"code-size" + std::to_string(codeSize) + ".gif",
                         writeRawGif({.tableBits = codeSize,
                                      .minCodeSize = codeSize,
                                      .lzw = lzwEncode(indices, codeSize, FullDictionary::Clear).data})});
    }
    constexpr int kSide = 160;
    const std::vector<std::uint8_t> start = noise(30000);
    const std::size_t count = lzwEncode(start, 2, FullDictionary::KeepGoing).indices.size();
    const int rows = static_cast<int>(count / kSide);
    const std::vector<std::uint8_t> cut(start.begin(), start.begin() + rows * kSide);
    seeds.push_back(
        {"full-dictionary.gif", writeRawGif({.screenWidth = kSide,
                                             .screenHeight = rows,
                                             .width = kSide,
                                             .height = rows,
                                             .lzw = lzwEncode(cut, 2, FullDictionary::KeepGoing).data})});
    return seeds;
}

std::vector<Seed> iconSeeds() {
    std::vector<Seed> seeds;
    for (int bits : {1, 4, 8, 24, 32}) {
        seeds.push_back({"depth" + std::to_string(bits) + ".ico", writeIcon({{.bitsPerPixel = bits}})});
    }
    seeds.push_back({"alpha.ico", writeIcon({{.bitsPerPixel = 32, .alpha = IconAlpha::Picture}})});
    seeds.push_back({"png-entry.ico", writeIcon({{.png = true}})});
    seeds.push_back(
        {"two-entries.ico", writeIcon({{.width = 5, .height = 3}, {.bitsPerPixel = 8, .inverted = true}})});
    seeds.push_back({"cursor.cur", writeIcon({{.bitsPerPixel = 24}}, 2)});
    return seeds;
}

std::vector<Seed> pcxSeeds() {
    return {
        {"palette256.pcx", writePcx({})},
        {"true-colour.pcx", writePcx({.kind = PcxKind::TrueColour})},
        {"monochrome.pcx", writePcx({.kind = PcxKind::Monochrome, .version = 3})},
        {"padded-window.pcx", writePcx({.xmin = 5, .ymin = 9, .extraBytesPerLine = 1})},
        {"version0.pcx", writePcx({.version = 0})},
    };
}

std::vector<Seed> pngSeeds() {
    std::vector<Seed> seeds{
        {"rgb.png", writePng({})},
        {"rgba.png", writePng({.model = PngModel::Rgba})},
        {"palette.png", writePng({.model = PngModel::Palette})},
        {"palette-trns.png", writePng({.model = PngModel::PaletteWithTransparency})},
        {"grey.png", writePng({.model = PngModel::Grey})},
        {"grey-alpha.png", writePng({.model = PngModel::GreyAlpha})},
        {"grey1.png", writePng({.model = PngModel::Grey1})},
        {"rgb16.png", writePng({.bitDepth = 16})},
        {"rgba16.png", writePng({.model = PngModel::Rgba, .bitDepth = 16})},
        {"interlaced.png", writePng({.interlaced = true})},
        {"interlaced-rgba.png", writePng({.model = PngModel::Rgba, .interlaced = true})},
    };
    return seeds;
}

// The composer's input: a settings byte (see ComposerFuzz.cpp), then a picture file.
std::vector<Seed> composerSeeds() {
    const Seed pictures[] = {
        {"bmp", writeBmp({})}, {"jpeg", writeJpeg({})},
        {"gif", writeGif({})}, {"icon", writeIcon({{.bitsPerPixel = 32, .alpha = IconAlpha::Picture}})},
        {"pcx", writePcx({})}, {"png", writePng({.model = PngModel::Rgba})},
    };
    const std::uint8_t settings[] = {0x00, 0x05, 0x1E, 0x4A};
    std::vector<Seed> seeds;
    for (const Seed& picture : pictures) {
        for (std::uint8_t s : settings) {
            Bytes bytes{s};
            bytes.insert(bytes.end(), picture.bytes.begin(), picture.bytes.end());
            char name[32];
            std::snprintf(name, sizeof name, "%s-%02x", picture.name.c_str(), s);
            seeds.push_back({name, std::move(bytes)});
        }
    }
    return seeds;
}

// The round trip's input: four bytes of settings (see RoundTripFuzz.cpp), then pixels.
std::vector<Seed> roundTripSeeds() {
    std::vector<Seed> seeds;
    Bytes fixture{0x00, kPictureWidth - 1, 0x00, 10};
    for (std::uint8_t index : pictureIndices()) fixture.push_back(index);
    seeds.push_back({"fixture", fixture});

    Bytes gradient{0x06, 255, 0x2F, 7};  // interlaced, two frames, 16 copies, a comment
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 256; ++x) gradient.push_back(static_cast<std::uint8_t>(x + y));
    }
    seeds.push_back({"gradient", gradient});

    Bytes noisy{0x14, 99, 0x07, 3};
    for (std::uint8_t index : noise(100 * 30)) noisy.push_back(static_cast<std::uint8_t>(index * 85));
    seeds.push_back({"noise", noisy});

    Bytes raw{0x2D, 40, 0xF3, 255};  // raw colours, two frames, long comments
    std::uint32_t state = 7;
    for (int i = 0; i < 41 * 20 * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        raw.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    seeds.push_back({"raw-colours", raw});
    return seeds;
}

bool writeSeeds(const fs::path& dir, const std::vector<Seed>& seeds) {
    std::error_code error;
    fs::create_directories(dir, error);
    for (const Seed& seed : seeds) {
        std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "vantrel-fuzz-seeds: cannot write %s\n", (dir / seed.name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-fuzz-seeds DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    const bool ok = writeSeeds(root / "bmp", bmpSeeds()) && writeSeeds(root / "jpeg", jpegSeeds()) &&
                    writeSeeds(root / "gif", gifSeeds()) && writeSeeds(root / "icon", iconSeeds()) &&
                    writeSeeds(root / "pcx", pcxSeeds()) && writeSeeds(root / "png", pngSeeds()) &&
                    writeSeeds(root / "composer", composerSeeds()) &&
                    writeSeeds(root / "roundtrip", roundTripSeeds());
    return ok ? 0 : 1;
}

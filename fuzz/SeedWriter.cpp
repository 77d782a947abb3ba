// Writes the seed corpora of the fuzz targets, one folder per target under DIR, from the
// same fixture writers the decoder tests use, so no opaque file is kept in the tree; the
// skin data's seeds are the program's own skin file (written by vantrel-skin-data) and
// variants of it.
//
//   vantrel-fuzz-seeds DIR SKIN_FILE
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "picture/decoders/BmpWriter.h"
#include "picture/decoders/ExifWriter.h"
#include "picture/decoders/GifWriter.h"
#include "picture/decoders/HeifWriter.h"
#include "picture/decoders/IconWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PcxWriter.h"
#include "picture/decoders/PngWriter.h"
#include "picture/decoders/TestPicture.h"
#include "picture/decoders/TiffWriter.h"
#include "picture/decoders/WebpWriter.h"
#include "skin/SkinData.h"

namespace {

namespace fs = std::filesystem;
using namespace vantrel::picture::testing;
using vantrel::Bytes;

// One corpus file: writeSeeds uses the name as the file name and writes the bytes unchanged, so
// names must differ within a list or a later seed overwrites an earlier one.
struct Seed {
    std::string name;
    Bytes bytes;
};

// Each seed sets only the options it is about and leaves the rest at the writer's defaults, so a
// file differs from the plain one in the feature its name states.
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
    for (std::uint32_t header : {16u, 64u}) {
        seeds.push_back({"os2-header" + std::to_string(header) + ".bmp",
                         writeBmp({.bitsPerPixel = 8, .headerSize = header})});
    }
    // Run-length data with runs, literal runs, skips across rows and the end codes.
    IndexedPicture skipping = indexedFixture(23, 9);
    // No two neighbours in row 4 are equal (the row starts 0, 1, 2, 1, 2, 0, 2, 0, 1), so it
    // offers no run and calls for literal data.
    for (int x = 0; x < skipping.width; ++x) skipping.indices[4 * skipping.width + x] = (x * 7 + x / 3) % 3;
    // The index -1 stands for a pixel the data leaves out. Here six pixels inside row 6 are
    // skipped, with drawn pixels on both sides.
    for (int x = 3; x < 9; ++x) skipping.indices[6 * skipping.width + x] = -1;
    // In row 2 the gap takes the last eight pixels, 15 to 22 of 23, so it reaches the row's end.
    for (int x = 15; x < skipping.width; ++x) skipping.indices[2 * skipping.width + x] = -1;
    for (int bits : {4, 8}) {
        // The compression constant and the depth must go together: the same `bits` goes into the
        // file's header and into the run-length encoder.
        const std::uint32_t rle = bits == 8 ? kBmpRle8 : kBmpRle4;
        const std::string name = "rle" + std::to_string(bits);
        seeds.push_back({name + ".bmp", writeIndexedFile(kPictureWidth, kPictureHeight, bits, rle,
                                                         runLengthData(indexedFixture(), bits))});
        seeds.push_back({name + "-skips.bmp", writeIndexedFile(skipping.width, skipping.height, bits, rle,
                                                               runLengthData(skipping, bits))});
    }
    // Compression 0 carries no masks of its own; a 16-bit BMP of that kind is read as five bits a
    // channel.
    seeds.push_back({"rgb555.bmp", writeMaskedBmp({.compression = 0})});
    // The masks give red five bits, green six and blue five, so the channels need different
    // scaling to reach a full byte.
    seeds.push_back({"rgb565.bmp", writeMaskedBmp({.red = 0xF800, .green = 0x07E0, .blue = 0x001F})});
    // Each mask is ten bits wide (bits 20 to 29, 10 to 19 and 0 to 9), so a channel runs to 1023
    // and does not fit a byte as it stands.
    seeds.push_back({"rgb32-masks-v4.bmp", writeMaskedBmp({.bitsPerPixel = 32,
                                                           .red = 0x3FF00000,
                                                           .green = 0x000FFC00,
                                                           .blue = 0x000003FF,
                                                           .headerSize = 108})});
    // Alpha sits in the lowest byte and the colours above it. It grows by 19 a column, from 0 at
    // column 0 to 247 at column 13, and wraps after that: column 14 gives 266, stored as 10.
    seeds.push_back({"rgba32-alpha-bitfields.bmp",
                     writeMaskedBmp({.bitsPerPixel = 32,
                                     .compression = kBmpAlphaBitfields,
                                     .red = 0xFF000000,
                                     .green = 0x00FF0000,
                                     .blue = 0x0000FF00,
                                     .alpha = 0x000000FF,
                                     .alphaAt = [](int x, int) -> std::uint8_t { return x * 19; }})});
    return seeds;
}

// TIFF files written by libtiff in the usual layouts, compressions and orientations.
std::vector<Seed> tiffSeeds() {
    // A table of file name and writer options; whatever an entry does not name keeps the default
    // of TiffOptions. A new layout needs only a new line here.
    const struct {
        const char* name;
        TiffOptions options;
    } layouts[] = {
        {"rgb", {}},
        {"rgb-tiles", {.tiles = true}},
        {"rgb-planes", {.separatePlanes = true}},
        {"rgb16-lzw", {.compression = COMPRESSION_LZW, .bits = 16}},
        {"rgb-deflate-tiles", {.compression = COMPRESSION_ADOBE_DEFLATE, .tiles = true}},
        {"rgb-packbits", {.compression = COMPRESSION_PACKBITS}},
        {"rgba", {.alpha = true}},
        {"palette-lzw", {.colour = TiffColour::Palette, .compression = COMPRESSION_LZW}},
        {"grey16", {.colour = TiffColour::Grey, .bits = 16}},
        {"big-endian", {.bigEndian = true}},
        {"bigtiff", {.bigTiff = true}},
        {"orientation6", {.orientation = 6}},
        {"orientation3-tiles", {.tiles = true, .orientation = 3}},
    };
    std::vector<Seed> seeds;
    // The name becomes a std::string first, because two C strings cannot be joined with +.
    for (const auto& l : layouts) seeds.push_back({std::string(l.name) + ".tif", writeTiff(l.options)});
    return seeds;
}

// jpegReducedSeeds builds on this list as well, so each file added here also adds four seeds
// there.
std::vector<Seed> jpegSeeds() {
    std::vector<Seed> seeds;
    const struct {
        const char* name;
        JpegModel model;
    } models[] = {{"ycbcr", JpegModel::YCbCr},    {"rgb", JpegModel::Rgb},
                  {"grey", JpegModel::Grey},      {"cmyk-adobe", JpegModel::CmykAdobe},
                  {"cmyk", JpegModel::CmykPlain}, {"ycck", JpegModel::Ycck}};
    // Each colour model is written in both codings, baseline options first and then progressive,
    // which makes twelve files from six models.
    for (const auto& m : models) {
        seeds.push_back({std::string(m.name) + ".jpg", writeJpeg({.model = m.model})});
        seeds.push_back({std::string(m.name) + "-progressive.jpg",
                         writeJpeg({.model = m.model, .coding = JpegCoding::Progressive})});
    }
    // Neither side is a multiple of 8: 33 is four blocks and one pixel, 17 is two blocks and one
    // pixel. Reduced by 8 the picture must round up to 5 x 3.
    seeds.push_back({"odd-size.jpg", writeJpeg({.width = 33, .height = 17})});
    // Stored turned, with the EXIF block that turns them upright.
    seeds.push_back({"exif-6.jpg", orientedJpeg(6, orientationBlock(6), 33, 17)});
    // The second argument of orientationBlock selects the big-endian form, which the "mm" in the
    // name refers to.
    seeds.push_back({"exif-7-mm.jpg", orientedJpeg(7, orientationBlock(7, true))});
    return seeds;
}

std::vector<Seed> gifSeeds() {
    // In off-screen.gif the image starts at column 10 of a screen 4 pixels wide. big-screen.gif
    // declares 3,600,000,000 screen pixels in a small file, so sizing a buffer by the screen alone
    // would be costly.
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
    // The smallest, a middle and the largest code size. With size 1 the value 2 is already the
    // clear code, so the picture may use only the indices 0 and 1; hence the two-colour variant.
    for (int codeSize : {1, 3, 8}) {
        const Colours colours = codeSize == 1 ? Colours::Two : Colours::Three;
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x)
                indices.push_back(
                    static_cast<std::uint8_t>(pictureIndex(x, y, kPictureWidth, kPictureHeight, colours)));
        }
        // The colour table, the declared minimum code size and the encoder all take the same
        // codeSize. If they differed, the codes would be read at the wrong width.
        seeds.push_back({"code-size" + std::to_string(codeSize) + ".gif",
                         writeRawGif({.tableBits = codeSize,
                                      .minCodeSize = codeSize,
                                      .lzw = lzwEncode(indices, codeSize, FullDictionary::Clear).data})});
    }
    // GIF codes are at most 12 bits wide, so the dictionary ends at 4096 codes. This seed is about
    // what follows when the encoder does not clear it at that point.
    constexpr int kSide = 160;
    const std::vector<std::uint8_t> start = noise(30000);
    // A first encoding only tells how many indices the encoder's result covers; its data is thrown
    // away.
    const std::size_t count = lzwEncode(start, 2, FullDictionary::KeepGoing).indices.size();
    // Rounded down to whole rows: 10000 indices, for example, would give 62 rows of 160 and drop
    // the last 80.
    const int rows = static_cast<int>(count / kSide);
    const std::vector<std::uint8_t> cut(start.begin(), start.begin() + rows * kSide);
    // The shortened pixels are encoded again, so that the stream holds exactly kSide * rows
    // indices, the size the image descriptor declares.
    seeds.push_back(
        {"full-dictionary.gif", writeRawGif({.screenWidth = kSide,
                                             .screenHeight = rows,
                                             .width = kSide,
                                             .height = rows,
                                             .lzw = lzwEncode(cut, 2, FullDictionary::KeepGoing).data})});
    return seeds;
}

// writeIcon takes a list of entries, so the outer braces are the list and the inner ones a single
// entry's options.
std::vector<Seed> iconSeeds() {
    std::vector<Seed> seeds;
    for (int bits : {1, 4, 8, 24, 32}) {
        seeds.push_back({"depth" + std::to_string(bits) + ".ico", writeIcon({{.bitsPerPixel = bits}})});
    }
    seeds.push_back({"alpha.ico", writeIcon({{.bitsPerPixel = 32, .alpha = IconAlpha::Picture}})});
    seeds.push_back({"png-entry.ico", writeIcon({{.png = true}})});
    // Two entries of different depth, the first stated as 5 x 3 and the second with inverted set,
    // so the decoder has a choice to make between them.
    seeds.push_back(
        {"two-entries.ico", writeIcon({{.width = 5, .height = 3}, {.bitsPerPixel = 8, .inverted = true}})});
    // The 2 is the resource type in the file's header, which marks a cursor; an icon has 1 there.
    seeds.push_back({"cursor.cur", writeIcon({{.bitsPerPixel = 24}}, 2)});
    return seeds;
}

std::vector<Seed> pcxSeeds() {
    // padded-window.pcx starts at (5, 9) and has a spare byte on every line, so neither its right
    // edge nor its line length can be taken for its width.
    return {
        {"palette256.pcx", writePcx({})},
        {"true-colour.pcx", writePcx({.kind = PcxKind::TrueColour})},
        {"monochrome.pcx", writePcx({.kind = PcxKind::Monochrome, .version = 3})},
        {"padded-window.pcx", writePcx({.xmin = 5, .ymin = 9, .extraBytesPerLine = 1})},
        {"version0.pcx", writePcx({.version = 0})},
    };
}

std::vector<Seed> pngSeeds() {
    // PngFuzz.cpp repairs the chunk CRCs before its second decoding, so mutations of these files
    // still reach the chunk they changed. That makes a seed for each colour layout, depth and
    // interlacing worth having.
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

// The reduced JPEG decoding's input: the byte choosing the shorter side to keep (see
// JpegReducedFuzz.cpp), then a JPEG file. Small files with small sides reach every scale;
// the large ones are reduced as the avatar reduces a photo.
std::vector<Seed> jpegReducedSeeds() {
    // The 15 ordinary JPEG seeds and the two large ones below are each combined with four sides,
    // which gives 68 files.
    std::vector<Seed> files = jpegSeeds();
    // With 256 pixels to keep, the shorter side of 608 allows a reduction by 2 (304 pixels) but
    // not by 4 (152).
    files.push_back({"large.jpg", writeJpeg({.width = 640, .height = 608})});
    files.push_back(
        {"large-progressive-grey.jpg",
         writeJpeg(
             {.model = JpegModel::Grey, .coding = JpegCoding::Progressive, .width = 1216, .height = 640})});
    // The target adds one to the byte. The 33 x 17 file is reduced by 8 for sides 1 and 3 (17
    // becomes 3), by 2 for side 6 (9 pixels, where 4 would leave 5), and not at all for 256.
    const std::uint8_t sides[] = {0, 2, 5, 255};  // keep 1, 3, 6 and 256 pixels
    std::vector<Seed> seeds;
    for (const Seed& file : files) {
        for (std::uint8_t side : sides) {
            // The braces make a list of one byte; parentheses would instead ask for `side` zero
            // bytes.
            Bytes bytes{side};
            bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
            // `side` is widened to int before the addition, so 255 yields "256-" and does not wrap
            // to 0.
            seeds.push_back({std::to_string(side + 1) + "-" + file.name, std::move(bytes)});
        }
    }
    return seeds;
}

// The EXIF reader's input: APP1 contents, every orientation in both byte orders and a few
// damaged directories.
std::vector<Seed> exifSeeds() {
    std::vector<Seed> seeds;
    // The eight valid values in both byte orders; the names carry the order's mark, ii or mm, and
    // the value.
    for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
        seeds.push_back({"ii-" + std::to_string(orientation), orientationBlock(orientation)});
        seeds.push_back({"mm-" + std::to_string(orientation), orientationBlock(orientation, true)});
    }
    // The only entry is the image width, so the reader has to come to the directory's end without
    // finding an orientation.
    seeds.push_back({"no-tag", exifBlock({{0x0100, kLong, 1, 640}})});
    // The right tag and a valid value, but stored as a 32-bit number where the orientation is
    // normally a 16-bit one.
    seeds.push_back({"long-type", exifBlock({{kOrientationTag, kLong, 1, 6}})});
    // One past the last orientation defined, in the big-endian form.
    seeds.push_back({"value-9", orientationBlock(9, true)});
    return seeds;
}

// An EXIF block (little-endian TIFF) with one entry: the orientation, 6 (turned a quarter).
const Bytes kExifTurned{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                        0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};

// A bare VP8 key frame (no RIFF container) of 4166 x 16216 pixels, beyond the limits, whose
// first partition is longer than half the file: its head alone once looked damaged. A
// finding of the fuzzer's, kept so that every run tries it.
Bytes bareVp8BeyondTheLimits() {
    // The height's second byte is not in this list but is the first 0xFF of the filling below:
    // 0x58 and 0xFF, cut to 14 bits, give 16216. Changing the filling would change the size. The
    // whole frame is 72 bytes long.
    Bytes bytes{0x52, 0x06, 0x00, 0x9d, 0x01, 0x2a, 0x46, 0x50, 0x58};
    bytes.insert(bytes.end(), 61, 0xFF);
    bytes.insert(bytes.end(), {0x49, 0x50});
    return bytes;
}

// The same frame straight after a RIFF container's header, with no chunk of its own: libwebp
// takes it as a bare bitstream too (another finding of the fuzzer's, of the same kind).
Bytes containedBareVp8() {
    const Bytes frame = bareVp8BeyondTheLimits();
    Bytes bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    // A RIFF size leaves out the tag and the size field themselves: 4 bytes of "WEBP" and the 72
    // of the frame make 76. It is stored little-endian over the four zeros placed above.
    const auto riffSize = static_cast<std::uint32_t>(4 + frame.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

std::vector<Seed> webpSeeds() {
    return {
        {"lossless.webp", writeWebp({})},
        {"lossy.webp", writeWebp({.coding = WebpCoding::Lossy})},
        {"lossless-alpha.webp", writeWebp({.alpha = true})},
        {"lossy-alpha.webp", writeWebp({.coding = WebpCoding::Lossy, .alpha = true})},
        {"animated.webp", writeWebp({.animated = true})},
        {"animated-lossy-alpha.webp",
         writeWebp({.coding = WebpCoding::Lossy, .alpha = true, .animated = true})},
        {"exif.webp", writeWebp({.exif = kExifTurned})},
        {"bare-vp8-beyond-the-limits.webp", bareVp8BeyondTheLimits()},
        {"bare-vp8-in-a-container.webp", containedBareVp8()},
    };
}

// libheif's encoders (x265 for HEVC, aom or rav1e for AV1), when there are any; without
// them, the sniffable starts of a file type box alone.
std::vector<Seed> heifSeeds() {
    std::vector<Seed> seeds;
    // An empty answer means that the encoder is there. Which files this folder gets thus depends
    // on the libheif in use, and only the bare file type boxes at the end are written in every
    // case.
    if (heifEncoderMissing(HeifCodec::Hevc).empty()) {
        seeds.push_back({"plain.heic", writeHeif({})});
        seeds.push_back({"alpha.heic", writeHeif({.alpha = true})});
        seeds.push_back({"turned-mirrored.heic",
                         writeHeif({.orientation = heif_orientation_rotate_90_cw_then_flip_horizontally})});
        seeds.push_back({"exif.heic", writeHeif({.exif = kExifTurned})});
        seeds.push_back({"deep.heic", writeHeif({.bitDepth = 10})});
    }
    if (heifEncoderMissing(HeifCodec::Hevc).empty()) {
        // Coded at 2048 x 2048, stated 64 x 64: refused before its decoder allocates.
        seeds.push_back({"coded-larger.heic",
                         withHeifSize(writeHeif({.width = 2048, .height = 2048}), 64, 64)});
    }
    // Asked separately from HEVC, since libheif may have an encoder for one codec and not for the
    // other.
    if (heifEncoderMissing(HeifCodec::Av1).empty()) {
        seeds.push_back({"plain.avif", writeHeif({.codec = HeifCodec::Av1})});
        // Coded at 9000 x 9000 (past the pixel limit), stated 128 x 128: 19 KB that took
        // 1.45 GB before they were refused while the coded size was not looked at.
        seeds.push_back({"coded-larger.avif",
                         withHeifSize(writeHeif({.codec = HeifCodec::Av1, .width = 9000, .height = 9000}), 128, 128)});
        seeds.push_back({"alpha-turned.avif", writeHeif({.codec = HeifCodec::Av1,
                                                         .alpha = true,
                                                         .orientation = heif_orientation_rotate_180})});
    }
    // The box states its own length, 16: four bytes of size, four of type, four of brand and four
    // of minor version. Exactly four characters are copied, so the brand's terminating zero stays
    // out.
    for (const char* brand : {"heic", "mif1", "avif"}) {
        Bytes start{0, 0, 0, 16, 'f', 't', 'y', 'p'};
        start.insert(start.end(), brand, brand + 4);
        start.insert(start.end(), {0, 0, 0, 0});
        seeds.push_back({std::string("ftyp-") + brand, start});
    }
    return seeds;
}

// The composer's input: a settings byte (see ComposerFuzz.cpp), then a picture file.
std::vector<Seed> composerSeeds() {
    const Seed pictures[] = {
        {"bmp", writeBmp({})}, {"jpeg", writeJpeg({})},
        {"gif", writeGif({})}, {"icon", writeIcon({{.bitsPerPixel = 32, .alpha = IconAlpha::Picture}})},
        {"pcx", writePcx({})}, {"png", writePng({.model = PngModel::Rgba})},
    };
    // Every picture is paired with every settings byte, which makes 24 seeds.
    const std::uint8_t settings[] = {0x00, 0x05, 0x1E, 0x4A};
    std::vector<Seed> seeds;
    for (const Seed& picture : pictures) {
        for (std::uint8_t s : settings) {
            Bytes bytes{s};
            bytes.insert(bytes.end(), picture.bytes.begin(), picture.bytes.end());
            char name[32];
            // The settings byte goes into the name as two hex digits, as in "png-4a", which keeps
            // the four files of one picture apart.
            std::snprintf(name, sizeof name, "%s-%02x", picture.name.c_str(), s);
            seeds.push_back({name, std::move(bytes)});
        }
    }
    return seeds;
}

// The round trip's input: four bytes of settings (see RoundTripFuzz.cpp), then pixels.
// Images for the lossy LZW encoder (fuzz/LossyFuzz.cpp): a noisy gradient at level 40, an
// avatar's difference (a ring over transparent pixels, what lies beneath known) at level
// 80, interlaced noise at level 0.
std::vector<Seed> lossySeeds() {
    std::vector<Seed> seeds;
    // 0x06 selects code size 8, 159 a width of 160, and seed 3 a colour step of 4. The indices
    // stay at or below 159 + 4 = 163, so none is changed by the target's mask.
    Bytes gradient{0x06, 159, 40, 3};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) gradient.push_back(static_cast<std::uint8_t>(x + (x * 7 + y * 3) % 5));
    seeds.push_back({"gradient", gradient});
    // 0x72 gives code size 4 with transparency and with both the colours beneath and the wanted
    // ones supplied.
    Bytes difference{0x72, 47, 80, 1};
    // Only the outermost pixels get an index, 1 to 9, which fits in four bits; the inside is 0,
    // the transparent index.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            difference.push_back(x == 0 || y == 0 || x == 47 || y == 47 ? static_cast<std::uint8_t>(1 + (x + y) % 9) : 0);
    seeds.push_back({"difference", difference});
    // 0x0E is code size 8 and interlaced, 64 pixels wide and 21 rows high. The target compares
    // bytes with the exact encoder only when not interlaced, so this seed exercises the read-back
    // and the bound at level 0.
    Bytes interlaced{0x0E, 63, 0, 200};
    for (std::uint8_t index : noise(64 * 21)) interlaced.push_back(index);
    seeds.push_back({"interlaced", interlaced});
    return seeds;
}

std::vector<Seed> roundTripSeeds() {
    std::vector<Seed> seeds;
    // With no flag set the frame takes popular colours and indexed pixels, the one combination in
    // which the target also checks each pixel's colour. The 10 becomes a delay of 30.
    Bytes fixture{0x00, kPictureWidth - 1, 0x00, 10};
    for (std::uint8_t index : pictureIndices()) fixture.push_back(index);
    seeds.push_back({"fixture", fixture});

    // 0x2F repeats the 16 rows 16 times, so the frame is 256 x 256 with indices shifted by 37 per
    // copy, and adds a comment of 45 characters.
    Bytes gradient{0x06, 255, 0x2F, 7};  // interlaced, two frames, 16 copies, a comment
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 256; ++x) gradient.push_back(static_cast<std::uint8_t>(x + y));
    }
    seeds.push_back({"gradient", gradient});

    // 0x14 asks for a second frame and transparency; 0x07 turns the 30 rows of 100 pixels into
    // 240.
    Bytes noisy{0x14, 99, 0x07, 3};
    // The factor spreads small indices over the palette: 1, 2 and 3 become 85, 170 and 255.
    for (std::uint8_t index : noise(100 * 30)) noisy.push_back(static_cast<std::uint8_t>(index * 85));
    seeds.push_back({"noise", noisy});

    // 0xF3 means four copies, raw triples and 7 * 45 = 315 comment characters, more than the 255
    // that are kept. The last byte puts the frames at left 255 and top -255, which the stream
    // holds as 65281.
    Bytes raw{0x2D, 40, 0xF3, 255};  // raw colours, two frames, long comments
    // A fixed start makes the same file on every run. The top byte is taken because the low bits
    // of such a generator repeat quickly; the lowest merely alternates.
    std::uint32_t state = 7;
    for (int i = 0; i < 41 * 20 * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        raw.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    seeds.push_back({"raw-colours", raw});
    return seeds;
}

// The header is kept as its eight raw bytes, so skinFile can write a block back unchanged. Its
// length field has to agree with the payload's size.
struct SkinBlock {
    Bytes header;  // tag and payload length
    Bytes payload;
};

// The blocks of a skin file that the reader accepted.
std::vector<SkinBlock> skinBlocks(const Bytes& file) {
    std::vector<SkinBlock> blocks;
    // The blocks begin after the file's own eight header bytes.
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        // The length is little-endian in bytes 4 to 7 of the block. It is not compared with the
        // file's end, so the file must have passed parseSkinData first. The cast keeps a top byte
        // of 0x80 or more out of an int's sign bit.
        const std::size_t length = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) |
                                   (static_cast<std::size_t>(file[at + 7]) << 24);
        blocks.push_back({Bytes(file.begin() + at, file.begin() + at + 8),
                          Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)});
        at += 8 + length;
    }
    return blocks;
}

// Puts a file together from the first six bytes of `header`, a new block count and the blocks in
// the order given. The count is written as one byte followed by a zero, which allows for at most
// 255 blocks.
Bytes skinFile(const Bytes& header, const std::vector<SkinBlock>& blocks) {
    Bytes file(header.begin(), header.begin() + 6);
    file.push_back(static_cast<std::uint8_t>(blocks.size()));
    file.push_back(0);
    for (const SkinBlock& block : blocks) {
        file.insert(file.end(), block.header.begin(), block.header.end());
        file.insert(file.end(), block.payload.begin(), block.payload.end());
    }
    return file;
}

// The program's skin; the same blocks in reverse order; with a block of a later version
// that the reader skips; and with every metric at the low and at the high end of its range.
std::vector<Seed> skinSeeds(const Bytes& programSkin) {
    using namespace vantrel::skin;
    std::vector<Seed> seeds{{"program.She", programSkin}};
    const std::optional<VantrelSkinLook> look = parseSkinData(programSkin).look;
    // Without an accepted skin the block lengths cannot be relied on and there is no look to vary,
    // so the file itself remains the only seed.
    if (!look) return seeds;

    std::vector<SkinBlock> blocks = skinBlocks(programSkin);
    // Copied before the extra block goes in, so the reversed file holds the program's own blocks
    // and nothing else.
    std::vector<SkinBlock> reversed(blocks.rbegin(), blocks.rend());
    seeds.push_back({"reversed.She", skinFile(programSkin, reversed)});
    // The new block becomes the third, so known blocks stand before it; this needs at least two
    // blocks in the file. Its length field of 3 matches the three payload bytes, which lets a
    // reader step over it.
    blocks.insert(blocks.begin() + 2, SkinBlock{{'N', 'E', 'X', 'T', 3, 0, 0, 0}, {1, 2, 3}});
    seeds.push_back({"later-block.She", skinFile(programSkin, blocks)});

    // Starts from a copy of the program's look, so whatever is not set below keeps a valid value.
    VantrelSkinLook low = *look;
    low.captionHeight = VANTREL_SKIN_CAPTION_HEIGHT_MIN;
    // These four metrics have zero as their low end.
    low.iconSize = low.iconLeft = low.textGap = low.buttonRadius = 0;
    low.captionGradient = VANTREL_SKIN_GRADIENT_VERTICAL;
    low.captionBold = 0;
    low.borderWidth = VANTREL_SKIN_BORDER_WIDTH_MIN;
    low.closeBoxWidth = VANTREL_SKIN_CLOSE_WIDTH_MIN;
    low.closeGlyphSize = VANTREL_SKIN_CLOSE_GLYPH_MIN;
    seeds.push_back({"low.She", encodeSkinData(low)});
    VantrelSkinLook high = *look;
    high.captionHeight = VANTREL_SKIN_CAPTION_HEIGHT_MAX;
    high.iconSize = VANTREL_SKIN_ICON_SIZE_MAX;
    high.iconLeft = VANTREL_SKIN_ICON_LEFT_MAX;
    high.textGap = VANTREL_SKIN_TEXT_GAP_MAX;
    high.captionGradient = VANTREL_SKIN_GRADIENT_HORIZONTAL;
    high.captionBold = 1;
    high.borderWidth = VANTREL_SKIN_BORDER_WIDTH_MAX;
    high.closeBoxWidth = VANTREL_SKIN_CLOSE_WIDTH_MAX;
    high.closeGlyphSize = VANTREL_SKIN_CLOSE_GLYPH_MAX;
    high.buttonRadius = VANTREL_SKIN_BUTTON_RADIUS_MAX;
    seeds.push_back({"high.She", encodeSkinData(high)});
    return seeds;
}

bool writeSeeds(const fs::path& dir, const std::vector<Seed>& seeds) {
    std::error_code error;
    // With an error code passed in, a failure here throws nothing; it shows when the first file in
    // the folder cannot be opened.
    fs::create_directories(dir, error);
    for (const Seed& seed : seeds) {
        // Existing files of the same name are replaced, while others in the folder, such as
        // earlier findings, stay.
        std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        // Catches a failed opening too, since writing to a stream that is not open leaves it in a
        // failed state.
        if (!out) {
            std::fprintf(stderr, "vantrel-fuzz-seeds: cannot write %s\n", (dir / seed.name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-fuzz-seeds DIR SKIN_FILE\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::ifstream skin(argv[2], std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const Bytes programSkin((std::istreambuf_iterator<char>(skin)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and do not mark the stream at the end, so it is
    // normally still good here; a file that could not be opened has its fail bit set without the
    // end bit.
    if (!skin.good() && !skin.eof()) {
        std::fprintf(stderr, "vantrel-fuzz-seeds: cannot read %s\n", argv[2]);
        return 1;
    }
    // The chain stops at the first folder that cannot be written, leaving the later ones
    // untouched. The exit code is then 1, as for an unreadable skin file, while wrong usage gives
    // 2.
    const bool ok =
        writeSeeds(root / "bmp", bmpSeeds()) && writeSeeds(root / "jpeg", jpegSeeds()) &&
        writeSeeds(root / "jpeg-reduced", jpegReducedSeeds()) && writeSeeds(root / "exif", exifSeeds()) &&
        writeSeeds(root / "gif", gifSeeds()) && writeSeeds(root / "icon", iconSeeds()) &&
        writeSeeds(root / "pcx", pcxSeeds()) && writeSeeds(root / "png", pngSeeds()) &&
        writeSeeds(root / "tiff", tiffSeeds()) && writeSeeds(root / "webp", webpSeeds()) &&
        writeSeeds(root / "heif", heifSeeds()) && writeSeeds(root / "composer", composerSeeds()) &&
        writeSeeds(root / "roundtrip", roundTripSeeds()) && writeSeeds(root / "lossy", lossySeeds()) &&
        writeSeeds(root / "skin", skinSeeds(programSkin));
    return ok ? 0 : 1;
}

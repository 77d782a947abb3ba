// The giflib peer of `vantrel-cli assemble`, for bench/compare.sh.
//
//   vantrel-compare-peer assemble OUTPUT.gif FRAME.bmp...
//       the same job with giflib alone: each 24-bit BMP frame is read whole, quantized to
//       256 colours with GifQuantizeBuffer and written with EGifPutLine into an endlessly
//       looping GIF89a, delay 10 on every frame but the last and 0 on the last, each frame
//       with its own colour table (the first one also global), as Vantrel writes it; a
//       single frame alone is written bare, with the global table only.
//   vantrel-compare-peer generate DIR
//       writes the benchmark's frames: DIR/small/f01.bmp..f30.bmp, thirty 144 x 144 cuts
//       of one photo-like picture, and DIR/large/frame.bmp, one 2560 x 1600 picture.
//   vantrel-compare-peer info FILE.gif
//       prints "WIDTHxHEIGHT FRAMES" as giflib reads the file (a check of both outputs).
//
// Exit status 0 on success, 1 on any failure (with a message on standard error).

#include <gif_lib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BmpFile.h"

namespace {

using peer::kBmpInfoHeaderSize;
using peer::kBmpMagic;

constexpr int kFrameDelay = 10;  // hundredths of a second, as Vantrel's save command

struct Planes {
    int width = 0;
    int height = 0;
    std::vector<GifByteType> red, green, blue;  // top-down, width * height each
};

bool readBmp(const std::string& path, Planes& out, std::string& error) {
    peer::BmpFile file;
    if (!peer::readBmp24(path, file, error)) return false;
    out.width = file.width;
    out.height = file.height;
    const std::size_t pixels = static_cast<std::size_t>(out.width) * out.height;
    out.red.resize(pixels);
    out.green.resize(pixels);
    out.blue.resize(pixels);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = file.row(y);
        const std::size_t at = static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            out.blue[at + x] = row[3 * x];
            out.green[at + x] = row[3 * x + 1];
            out.red[at + x] = row[3 * x + 2];
        }
    }
    return true;
}

struct Quantized {
    int width = 0;
    int height = 0;
    ColorMapObject* colours = nullptr;  // 256 entries
    std::vector<GifByteType> indices;

    Quantized() = default;
    Quantized(Quantized&& other) noexcept
        : width(other.width),
          height(other.height),
          colours(other.colours),
          indices(std::move(other.indices)) {
        other.colours = nullptr;
    }
    Quantized(const Quantized&) = delete;
    ~Quantized() { GifFreeMapObject(colours); }
};

bool quantize(Planes& planes, Quantized& out) {
    out.width = planes.width;
    out.height = planes.height;
    out.indices.resize(static_cast<std::size_t>(planes.width) * planes.height);
    out.colours = GifMakeMapObject(256, nullptr);
    if (out.colours == nullptr) return false;
    int size = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(planes.width), static_cast<unsigned>(planes.height), &size,
                          planes.red.data(), planes.green.data(), planes.blue.data(), out.indices.data(),
                          out.colours->Colors) != GIF_OK) {
        return false;
    }
    // The colour table stays at 256 entries; entries the quantizer did not fill are black.
    for (int i = size; i < 256; ++i) out.colours->Colors[i] = GifColorType{0, 0, 0};
    return true;
}

bool putLoopExtension(GifFileType* gif) {
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kEndless[] = {1, 0, 0};  // sub-block id 1, loop count 0
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kEndless, kEndless) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

enum class Form { Animated, Single };

// An animation's frame has its control block and its own colour table; a single frame is
// written bare and uses the global table, as Vantrel writes it.
bool putFrame(GifFileType* gif, const Quantized& frame, int delay, Form form) {
    if (form == Form::Animated) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&gcb, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
            return false;
        }
    }
    ColorMapObject* local = form == Form::Animated ? frame.colours : nullptr;
    if (EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, local) != GIF_OK) return false;
    for (int y = 0; y < frame.height; ++y) {
        auto* row =
            const_cast<GifByteType*>(frame.indices.data() + static_cast<std::size_t>(y) * frame.width);
        if (EGifPutLine(gif, row, frame.width) != GIF_OK) return false;
    }
    return true;
}

int assemble(const std::string& output, const std::vector<std::string>& paths) {
    // Every frame is converted as it is read, so only palette images are kept.
    std::vector<Quantized> frames;
    for (const std::string& path : paths) {
        Planes planes;
        std::string error;
        if (!readBmp(path, planes, error)) {
            std::fprintf(stderr, "peer: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        Quantized q;
        if (!quantize(planes, q)) {
            std::fprintf(stderr, "peer: %s: cannot quantize\n", path.c_str());
            return 1;
        }
        frames.push_back(std::move(q));
    }
    if (frames.empty()) {
        std::fprintf(stderr, "peer: no frames\n");
        return 1;
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(output.c_str(), false, &error);
    if (gif == nullptr) {
        std::fprintf(stderr, "peer: %s: %s\n", output.c_str(), GifErrorString(error));
        return 1;
    }
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, frames[0].width, frames[0].height, 8, 0, frames[0].colours) == GIF_OK;
    if (ok && frames.size() > 1) ok = putLoopExtension(gif);
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
        ok = putFrame(gif, frames[i], i + 1 == frames.size() ? 0 : kFrameDelay,
                      frames.size() > 1 ? Form::Animated : Form::Single);
    }
    if (!ok) std::fprintf(stderr, "peer: %s: %s\n", output.c_str(), GifErrorString(gif->Error));
    if (EGifCloseFile(gif, &error) != GIF_OK && ok) {
        std::fprintf(stderr, "peer: %s: %s\n", output.c_str(), GifErrorString(error));
        ok = false;
    }
    return ok ? 0 : 1;
}

// ---- the benchmark's frames

// A small fixed generator, so the frames are the same on every machine.
struct Random {
    std::uint64_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
};

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Photo-like pixels: a sky of smooth gradients with a soft light, a textured ground under
// a wavy horizon, a few dark round shapes with hard edges, and fine grain noise over all,
// so a frame has thousands of distinct colours, few flat areas and some sharp edges, as a
// photograph has.
void photoPixel(int x, int y, int width, int height, Random& random, std::uint8_t bgr[3]) {
    const double u = static_cast<double>(x) / width;
    const double v = static_cast<double>(y) / height;
    const auto noise = [&] { return static_cast<double>(random.next() % 25) - 12.0; };
    double r, g, b;
    const double horizon = 0.68 + 0.05 * std::sin(9.0 * u) + 0.02 * std::sin(31.0 * u);
    if (v > horizon) {
        const double texture = 0.5 + 0.5 * std::sin(140.0 * u + 60.0 * v) * std::sin(90.0 * v - 40.0 * u);
        const double depth = (v - horizon) / (1.0 - horizon);
        r = 60 + 50 * texture + 40 * depth;
        g = 80 + 60 * texture - 20 * depth;
        b = 30 + 20 * texture;
    } else {
        const double sky = 0.5 + 0.5 * std::sin(3.1 * u + 1.7 * v);
        const double light = std::exp(-((u - 0.62) * (u - 0.62) + (v - 0.38) * (v - 0.38)) * 18.0);
        const double ripple = 0.5 + 0.5 * std::sin(21.0 * u * v + 5.0 * u);
        r = 40 + 150 * sky + 60 * light;
        g = 30 + 110 * v + 80 * light * ripple;
        b = 70 + 120 * (1 - sky) + 40 * ripple;
    }
    // Round shapes: centre (u, v), radius, all in picture widths.
    static constexpr double kShapes[][3] = {{0.18, 0.62, 0.07}, {0.27, 0.66, 0.045}, {0.8, 0.7, 0.06}};
    for (const auto& shape : kShapes) {
        const double du = u - shape[0];
        const double dv = (v - shape[1]) * height / width;
        if (du * du + dv * dv < shape[2] * shape[2]) {
            const double shade = 0.3 + 0.7 * (du + shape[2]) / (2 * shape[2]);
            r = 20 + 40 * shade;
            g = 45 + 50 * shade;
            b = 25 + 20 * shade;
        }
    }
    bgr[2] = clampByte(r + noise());
    bgr[1] = clampByte(g + noise());
    bgr[0] = clampByte(b + noise());
}

bool writeBmp(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& bgrTopDown, int fromX, int fromY, int sourceWidth) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageSize);
    const auto put16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(kBmpMagic);
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(kBmpInfoHeaderSize);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row =
            bgrTopDown.data() + (static_cast<std::size_t>(fromY + y) * sourceWidth + fromX) * 3;
        out.insert(out.end(), row, row + static_cast<std::size_t>(width) * 3);
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(width) * 3), 0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

std::vector<std::uint8_t> photo(int width, int height, std::uint64_t seed) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
    Random random{seed};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            photoPixel(x, y, width, height, random, &bgr[(static_cast<std::size_t>(y) * width + x) * 3]);
    }
    return bgr;
}

int generate(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir / "small", ec);
    std::filesystem::create_directories(dir / "large", ec);
    // Thirty 144 x 144 cuts, six across and five down, of one 864 x 720 picture.
    constexpr int kSide = 144, kAcross = 6, kDown = 5;
    const std::vector<std::uint8_t> small = photo(kSide * kAcross, kSide * kDown, 0x9E3779B97F4A7C15ull);
    for (int i = 0; i < kAcross * kDown; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.bmp", i + 1);
        if (!writeBmp(dir / "small" / name, kSide, kSide, small, (i % kAcross) * kSide, (i / kAcross) * kSide,
                      kSide * kAcross)) {
            std::fprintf(stderr, "peer: cannot write %s\n", (dir / "small" / name).c_str());
            return 1;
        }
    }
    constexpr int kLargeWidth = 2560, kLargeHeight = 1600;
    const std::vector<std::uint8_t> large = photo(kLargeWidth, kLargeHeight, 0xD1B54A32D192ED03ull);
    if (!writeBmp(dir / "large" / "frame.bmp", kLargeWidth, kLargeHeight, large, 0, 0, kLargeWidth)) {
        std::fprintf(stderr, "peer: cannot write %s\n", (dir / "large" / "frame.bmp").c_str());
        return 1;
    }
    return 0;
}

int info(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        std::fprintf(stderr, "peer: %s: %s\n", path.c_str(), GifErrorString(error));
        return 1;
    }
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok)
        std::printf("%dx%d %d\n", gif->SWidth, gif->SHeight, gif->ImageCount);
    else
        std::fprintf(stderr, "peer: %s: %s\n", path.c_str(), GifErrorString(gif->Error));
    DGifCloseFile(gif, &error);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "assemble") return assemble(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 2 && args[0] == "generate") return generate(args[1]);
    if (args.size() == 2 && args[0] == "info") return info(args[1]);
    std::fprintf(stderr,
                 "usage: vantrel-compare-peer assemble OUTPUT.gif FRAME.bmp...\n"
                 "       vantrel-compare-peer generate DIR\n"
                 "       vantrel-compare-peer info FILE.gif\n");
    return 1;
}

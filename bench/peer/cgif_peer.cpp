// The cgif peer of `vantrel-cli assemble`, for bench/compare.sh: a lean single-threaded
// job on libcgif (the GIF encoder libvips uses).
//
//   vantrel-compare-cgif-peer assemble OUTPUT.gif FRAME.bmp...
//       each 24-bit BMP frame is read whole and reduced to its 256 most frequent colours
//       at 4 bits a channel (4096 possible), every other colour going to the nearest of
//       those through a 4096-entry lookup; the frames are written with cgif into an
//       endlessly looping GIF, delay 10 on every frame but the last and 0 on the last,
//       each with its own colour table; a single frame alone is written bare, with the
//       global table only, as Vantrel writes it.
//
// Exit status 0 on success, 1 on any failure (with a message on standard error).

#include <cgif.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BmpFile.h"

namespace {

constexpr int kFrameDelay = 10;  // hundredths of a second, as Vantrel's save command
constexpr int kBins = 4096;      // 4 bits of red, green and blue
constexpr int kColours = 256;

struct Frame {
    std::vector<std::uint8_t> indices;
    std::array<std::uint8_t, 3 * kColours> palette{};  // red, green, blue; unused entries black
};

int binOf(const std::uint8_t* bgr) {
    return (bgr[2] >> 4) << 8 | (bgr[1] >> 4) << 4 | (bgr[0] >> 4);
}

int distance(int a, int b) {
    const int dr = (a >> 8) - (b >> 8), dg = ((a >> 4) & 15) - ((b >> 4) & 15), db = (a & 15) - (b & 15);
    return dr * dr + dg * dg + db * db;
}

void reduce(const peer::BmpFile& bmp, Frame& out) {
    std::array<std::uint32_t, kBins> count{};
    for (int y = 0; y < bmp.height; ++y) {
        const std::uint8_t* row = bmp.row(y);
        for (int x = 0; x < bmp.width; ++x) ++count[binOf(row + 3 * x)];
    }
    std::vector<int> used;
    for (int bin = 0; bin < kBins; ++bin) {
        if (count[bin] != 0) used.push_back(bin);
    }
    const std::size_t kept = std::min<std::size_t>(kColours, used.size());
    std::partial_sort(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(kept), used.end(),
                      [&](int a, int b) { return count[a] > count[b] || (count[a] == count[b] && a < b); });
    std::array<std::uint8_t, kBins> lookup{};
    for (std::size_t i = 0; i < kept; ++i) {
        const int bin = used[i];
        lookup[bin] = static_cast<std::uint8_t>(i);
        out.palette[3 * i] = static_cast<std::uint8_t>((bin >> 8) * 17);
        out.palette[3 * i + 1] = static_cast<std::uint8_t>(((bin >> 4) & 15) * 17);
        out.palette[3 * i + 2] = static_cast<std::uint8_t>((bin & 15) * 17);
    }
    for (std::size_t j = kept; j < used.size(); ++j) {
        std::size_t best = 0;
        int bestDistance = 1 << 30;
        for (std::size_t i = 0; i < kept; ++i) {
            const int d = distance(used[j], used[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        lookup[used[j]] = static_cast<std::uint8_t>(best);
    }
    out.indices.resize(static_cast<std::size_t>(bmp.width) * bmp.height);
    std::uint8_t* to = out.indices.data();
    for (int y = 0; y < bmp.height; ++y) {
        const std::uint8_t* row = bmp.row(y);
        for (int x = 0; x < bmp.width; ++x) *to++ = lookup[binOf(row + 3 * x)];
    }
}

int assemble(const std::string& output, const std::vector<std::string>& paths) {
    // Every frame is reduced as it is read, so only palette images are kept.
    std::vector<Frame> frames(paths.size());
    int width = 0, height = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        peer::BmpFile bmp;
        std::string error;
        if (!peer::readBmp24(paths[i], bmp, error)) {
            std::fprintf(stderr, "cgif peer: %s: %s\n", paths[i].c_str(), error.c_str());
            return 1;
        }
        if (i == 0) {
            width = bmp.width;
            height = bmp.height;
        } else if (bmp.width != width || bmp.height != height) {
            std::fprintf(stderr, "cgif peer: %s: not the size of the first frame\n", paths[i].c_str());
            return 1;
        }
        reduce(bmp, frames[i]);
    }
    if (frames.empty()) {
        std::fprintf(stderr, "cgif peer: no frames\n");
        return 1;
    }
    const bool animated = frames.size() > 1;
    CGIF_Config config{};
    config.path = output.c_str();
    config.width = static_cast<std::uint16_t>(width);
    config.height = static_cast<std::uint16_t>(height);
    if (animated) {
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_GLOBAL_TABLE;
        config.numLoops = CGIF_INFINITE_LOOP;
    } else {
        config.pGlobalPalette = frames[0].palette.data();
        config.numGlobalPaletteEntries = kColours;
    }
    CGIF* gif = cgif_newgif(&config);
    if (gif == nullptr) {
        std::fprintf(stderr, "cgif peer: %s: cannot create\n", output.c_str());
        return 1;
    }
    int result = CGIF_OK;
    for (std::size_t i = 0; result == CGIF_OK && i < frames.size(); ++i) {
        CGIF_FrameConfig frame{};
        frame.pImageData = frames[i].indices.data();
        if (animated) {
            frame.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
            frame.pLocalPalette = frames[i].palette.data();
            frame.numLocalPaletteEntries = kColours;
            frame.delay = i + 1 == frames.size() ? 0 : kFrameDelay;
        }
        result = cgif_addframe(gif, &frame);
    }
    const int closed = cgif_close(gif);
    if (result != CGIF_OK || closed != CGIF_OK) {
        std::fprintf(stderr, "cgif peer: %s: cgif error %d\n", output.c_str(),
                     result != CGIF_OK ? result : closed);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "assemble") return assemble(args[1], {args.begin() + 2, args.end()});
    std::fprintf(stderr, "usage: vantrel-compare-cgif-peer assemble OUTPUT.gif FRAME.bmp...\n");
    return 1;
}

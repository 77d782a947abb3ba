// The thirty background frames.
//
// Round an avatar only the outer ring of pixels shows (at the panel's size row 0, row 143,
// column 0, column 143; wider in proportion at larger sizes), so the ring carries the
// animation: a colour wave of two cycles, moving on by one cycle (half way round) in thirty
// steps, and two lights running once round it, faster than the wave. Both come back to where
// they started, so frame 30 leads into frame 1. Frame 1 as a whole is also the empty drawing
// panel at start, so the inside is a quiet invitation to add a picture, lit by the ring.
//
// The design is laid out in the panel's 144 units; a frame of another size draws it in
// proportion (the raster's scale), and at 144 every step is the one it always was, so img/
// keeps its bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "artwork/Artwork.h"
#include "artwork/Palette.h"
#include "artwork/Shapes.h"

namespace vantrel::artwork {

namespace {

using namespace palette;
using namespace shapes;

// The design's side, in its units.
constexpr double kDesignSize = kFrameSize;
// The ring's length in the design's units, which the lights' lengths are told in.
constexpr double kDesignPerimeter = 4.0 * (kFrameSize - 1);

// One cycle of the wave; the ring holds kWaveCycles of them. Warm and cool halves meet softly.
constexpr std::array kWave{kViolet, kPurple, kMagenta, kPink, kCoral,   kOrange,
                           kAmber,  kOrange, kCoral,   kPink, kMagenta, kPurple};
constexpr int kWaveCycles = 2;

// The lights: how many ride the ring, and the lengths (in the design's ring pixels) of head
// and tail.
constexpr int kGlints = 2;
constexpr double kGlintHeadLength = 3;
constexpr double kGlintTail1Length = 7;
constexpr double kGlintTail2Length = 12;

// Width of the glow that the ring casts inwards on the empty panel, in the design's pixels.
constexpr double kGlowWidth = 6;

// A frame of `size` pixels: its last pixel, its ring's width, and the design's units per pixel.
struct Geometry {
    explicit Geometry(int frameSize)
        : size(frameSize),
          last(frameSize - 1),
          ring(panel::placesAt(frameSize).ringWidth),
          scale(kDesignSize / frameSize) {}
    int size;
    int last;
    int ring;
    double scale;
};

// Pixels between (x, y) and the frame's nearest edge: 0 on the outermost ones.
int edgeDistance(const Geometry& frame, int x, int y) {
    return std::min(std::min(x, y), std::min(frame.last - x, frame.last - y));
}

// Where pixel (x, y) lies on the ring, from 0 to 1 clockwise from the top-left corner.
// Inside pixels take the place of the nearest ring pixel.
double ringPosition(const Geometry& frame, double x, double y) {
    const int last = frame.last;
    const double toTop = y;
    const double toRight = last - x;
    const double toBottom = last - y;
    const double toLeft = x;
    const double nearest = std::min(std::min(toTop, toRight), std::min(toBottom, toLeft));
    double s = 0;
    if (nearest == toTop) {
        s = x;
    } else if (nearest == toRight) {
        s = last + y;
    } else if (nearest == toBottom) {
        s = 2 * last + (last - x);
    } else {
        s = 3 * last + (last - y);
    }
    return s / (4.0 * last);
}

// How far the animation has gone at a frame: 0 for frame 1, 29/30 for frame 30, so frame 30
// leads straight back into frame 1. The lights go round once in this time, the wave moves
// on by one of its cycles.
double turn(int frame) {
    return static_cast<double>(frame - 1) / kFrameCount;
}

double wrap(double u) {
    return u - std::floor(u);
}

// Position within the wave's cycle of ring position u at a frame, from 0 to 1.
double wavePhase(double u, int frame) {
    return wrap(kWaveCycles * u - turn(frame));
}

// The wave at a phase as flat bands, what the ring shows (waveColour blends between them).
Colour waveBand(double phase) {
    const auto band = static_cast<std::size_t>(phase * kWave.size()) % kWave.size();
    return kWave[band];
}

}  // namespace

Colour waveColour(double phase) {
    const double at = wrap(phase) * kWave.size() - 0.5;
    const double lower = std::floor(at);
    const auto first = static_cast<std::size_t>(static_cast<long>(lower) + kWave.size()) % kWave.size();
    return mix(kWave[first], kWave[(first + 1) % kWave.size()], at - lower);
}

namespace {

Colour ringColour(double u, int frame) {
    for (int g = 0; g < kGlints; ++g) {
        const double head = wrap(turn(frame) + static_cast<double>(g) / kGlints);
        const double behind = wrap(head - u) * kDesignPerimeter;  // design ring pixels behind the head
        if (behind < kGlintHeadLength) return kGlintHead;
        if (behind < kGlintHeadLength + kGlintTail1Length) return kGlintTail1;
        if (behind < kGlintHeadLength + kGlintTail1Length + kGlintTail2Length) return kGlintTail2;
    }
    return waveBand(wavePhase(u, frame));
}

// The empty panel: a soft backdrop, a placeholder avatar and an add mark; the same on every
// frame.
Raster drawEmptyPanel(const Geometry& geometry) {
    Raster raster(geometry.size, geometry.size, kMist);
    raster.setScale(geometry.scale, geometry.scale);
    raster.fill(rect(0, 0, kDesignSize, kDesignSize), linear({0, 0}, {0, kDesignSize}, kMist, kBlush));

    // Sparkles scattered round the placeholder.
    const Colour sparkleColour = Colour{kLilacDeep.red, kLilacDeep.green, kLilacDeep.blue, 0.9f};
    raster.fill(sparkle({30, 34}, 6), sparkleColour);
    raster.fill(sparkle({115, 112}, 5), sparkleColour);
    raster.fill(sparkle({118, 30}, 3.5), sparkleColour);
    raster.fill(sparkle({26, 108}, 3), sparkleColour);

    // The placeholder avatar: a soft disc with a head-and-shoulders figure cut to it.
    const Point centre{72, 68};
    const double radius = 40;
    raster.fill(grow(circle(centre, radius), 2), Colour{1, 1, 1, 0.8f});
    raster.fill(circle(centre, radius), linear({40, 30}, {104, 108}, kLilac, hex(0xF3DDEB)));
    const Shape head = circle({72, 56}, 14);
    const Shape shoulders = intersect(ellipse({72, 106}, 30, 30), circle(centre, radius));
    raster.fill(unite(head, shoulders), Colour{1, 1, 1, 0.92f});

    // The add mark, lower right of the disc: the brand gradient with a white cross.
    const Point mark{102, 98};
    raster.fill(circle(mark, 13), kWhite);
    raster.fill(circle(mark, 11), linear({92, 88}, {112, 108}, kViolet, kMagenta));
    raster.fill(unite(capsule({mark.x - 5, mark.y}, {mark.x + 5, mark.y}, 1.6),
                      capsule({mark.x, mark.y - 5}, {mark.x, mark.y + 5}, 1.6)),
                kWhite);
    return raster;
}

// What moves: the ring, and the glow it casts inwards on the empty panel, fading from the
// first pixel inside it. Its pixels, and what of each is the same on every frame.
struct RingPixel {
    int x;
    int y;
    double u;     // its place on the ring (ringPosition)
    bool inRing;  // a ring pixel, else one of the glow
    float alpha;  // the glow's
};

std::vector<RingPixel> ringPixels(const Geometry& geometry) {
    std::vector<RingPixel> pixels;
    // Pixels this deep from the edge at most: the ring and its glow. Only rows and columns
    // that deep are visited.
    const int deepest = geometry.ring - 1 + static_cast<int>(std::floor(kGlowWidth / geometry.scale));
    auto visit = [&](int x, int y) {
        const int edge = edgeDistance(geometry, x, y);
        if (edge < geometry.ring) {
            pixels.push_back({x, y, ringPosition(geometry, x, y), true, 0});
            return;
        }
        const double depth = (edge - geometry.ring + 1) * geometry.scale;
        if (depth > kGlowWidth) return;
        const auto alpha = static_cast<float>(0.55 * std::pow(1 - (depth - geometry.scale) / kGlowWidth, 2));
        pixels.push_back({x, y, ringPosition(geometry, x, y), false, alpha});
    };
    for (int y = 0; y < geometry.size; ++y) {
        const bool band = y <= deepest || y >= geometry.last - deepest;
        for (int x = 0; x < geometry.size; ++x) {
            if (!band && x > deepest && x < geometry.last - deepest) x = geometry.last - deepest;
            visit(x, y);
        }
    }
    return pixels;
}

// Frame `frame`'s ring and glow, pixel by pixel, to put(x, y, colour, blend): the ring's
// colours replace the pixel, the glow's are blended over it. The glow lies within kGlowWidth
// of the ring and every shape of the empty panel at least 15 of the design's units farther
// in, so blending it after them gives the pixels that blending it before them does.
template <typename Put>
void drawRing(const std::vector<RingPixel>& pixels, int frame, Put&& put) {
    for (const RingPixel& pixel : pixels) {
        if (pixel.inRing) {
            put(pixel.x, pixel.y, ringColour(pixel.u, frame), false);
            continue;
        }
        Colour glow = waveColour(wavePhase(pixel.u, frame));
        glow.alpha = pixel.alpha;
        put(pixel.x, pixel.y, glow, true);
    }
}

}  // namespace

Raster drawBackgroundFrame(int frame, int size) {
    const Geometry geometry(size);
    Raster raster = drawEmptyPanel(geometry);
    drawRing(ringPixels(geometry), frame, [&](int x, int y, const Colour& colour, bool blend) {
        if (blend)
            raster.blend(x, y, colour);
        else
            raster.set(x, y, colour);
    });
    return raster;
}

std::vector<picture::Image> drawBackgroundFrameImages(int size) {
    const Geometry geometry(size);
    const Raster empty = drawEmptyPanel(geometry);
    const picture::Image emptyImage = empty.toImage();
    std::vector<picture::Image> frames;
    if (emptyImage.empty()) return frames;
    frames.reserve(kFrameCount);
    // Each frame is the empty panel's picture with the pixels of its ring and glow written
    // over it, as toImage would write them.
    const std::vector<RingPixel> ring = ringPixels(geometry);
    for (int frame = 1; frame <= kFrameCount; ++frame) {
        picture::Image image = emptyImage;
        drawRing(ring, frame, [&](int x, int y, const Colour& colour, bool blend) {
            Raster::toBgr(blend ? empty.blended(x, y, colour) : colour, image.pixel(x, y));
        });
        frames.push_back(std::move(image));
    }
    return frames;
}

}  // namespace vantrel::artwork

// The thirty background frames.
//
// Round an avatar only the outer ring of pixels shows (row 0, row 143, column 0, column
// 143), so the ring carries the animation: a colour wave of two cycles, moving on by one
// cycle (half way round) in thirty steps, and two lights running once round it, faster than
// the wave. Both come back to where they started, so frame 30 leads into frame 1.
// Frame 1 as a whole is also the empty drawing panel at start, so the inside is a quiet
// invitation to add a picture, lit by the ring.

#include <array>
#include <cmath>

#include "Artwork.h"
#include "Palette.h"
#include "Shapes.h"

namespace vantrel::artwork {

namespace {

using namespace palette;
using namespace shapes;

constexpr int kLast = kFrameSize - 1;
// Ring pixels, counted once each: the perimeter is this many pixel steps long.
constexpr double kPerimeter = 4.0 * kLast;

// One cycle of the wave; the ring holds kWaveCycles of them. Warm and cool halves meet softly.
constexpr std::array kWave{kViolet, kPurple, kMagenta, kPink, kCoral,   kOrange,
                           kAmber,  kOrange, kCoral,   kPink, kMagenta, kPurple};
constexpr int kWaveCycles = 2;

// The lights: how many ride the ring, and the lengths (in ring pixels) of head and tail.
constexpr int kGlints = 2;
constexpr double kGlintHeadLength = 3;
constexpr double kGlintTail1Length = 7;
constexpr double kGlintTail2Length = 12;

// Width of the glow that the ring casts inwards on the empty panel, in pixels.
constexpr double kGlowWidth = 6;

// Where (x, y) on the ring lies, from 0 to 1 clockwise from the top-left corner. Inside
// pixels take the place of the nearest ring pixel.
double ringPosition(double x, double y) {
    const double toTop = y;
    const double toRight = kLast - x;
    const double toBottom = kLast - y;
    const double toLeft = x;
    const double nearest = std::min(std::min(toTop, toRight), std::min(toBottom, toLeft));
    double s = 0;
    if (nearest == toTop) {
        s = x;
    } else if (nearest == toRight) {
        s = kLast + y;
    } else if (nearest == toBottom) {
        s = 2 * kLast + (kLast - x);
    } else {
        s = 3 * kLast + (kLast - y);
    }
    return s / kPerimeter;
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
        const double behind = wrap(head - u) * kPerimeter;  // ring pixels behind the head
        if (behind < kGlintHeadLength) return kGlintHead;
        if (behind < kGlintHeadLength + kGlintTail1Length) return kGlintTail1;
        if (behind < kGlintHeadLength + kGlintTail1Length + kGlintTail2Length) return kGlintTail2;
    }
    return waveBand(wavePhase(u, frame));
}

// The empty panel: a soft backdrop, a placeholder avatar and an add mark.
void drawEmptyState(Raster& raster, int frame) {
    raster.fill(rect(0, 0, kFrameSize, kFrameSize), linear({0, 0}, {0, kFrameSize}, kMist, kBlush));

    // The glow of the ring, fading inwards.
    for (int y = 1; y < kLast; ++y) {
        for (int x = 1; x < kLast; ++x) {
            const double depth = std::min(std::min(x, y), std::min(kLast - x, kLast - y));
            if (depth > kGlowWidth) continue;
            const double u = ringPosition(x, y);
            Colour glow = waveColour(wavePhase(u, frame));
            glow.alpha = static_cast<float>(0.55 * std::pow(1 - (depth - 1) / kGlowWidth, 2));
            raster.blend(x, y, glow);
        }
    }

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
}

}  // namespace

Raster drawBackgroundFrame(int frame) {
    Raster raster(kFrameSize, kFrameSize, kMist);
    drawEmptyState(raster, frame);
    for (int i = 0; i < kFrameSize; ++i) {
        raster.set(i, 0, ringColour(ringPosition(i, 0), frame));
        raster.set(kLast, i, ringColour(ringPosition(kLast, i), frame));
        raster.set(i, kLast, ringColour(ringPosition(i, kLast), frame));
        raster.set(0, i, ringColour(ringPosition(0, i), frame));
    }
    return raster;
}

}  // namespace vantrel::artwork

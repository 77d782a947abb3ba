#pragma once

#include <QColor>
#include <QImage>

// The soft glow behind a window's caption text: the letters' coverage blurred and tinted.
// A pure function of its inputs, so its pixels can be checked without a window.
namespace vantrel::platform {

// The glow's opacity grows by this fraction of full opacity per step of strength (0 to 10).
inline constexpr double kGlowStep = 0.10;
// Blurred strokes of thin letters keep little of their coverage; this brings a glow of full
// strength back to a clearly visible halo.
inline constexpr int kGlowGain = 3;

// `letters` holds the caption text drawn in white on transparent (Format_ARGB32_Premultiplied),
// with `radius` pixels of room on every side for the glow to spread into; only its alpha
// counts. The result has the same size: three box blurs of a third of the radius (at least 1)
// along rows and columns, which come close to a Gaussian of that reach, with values outside
// the image counting as 0; then each alpha times kGlowGain times the opacity
// min(1, strength * kGlowStep), capped at 255, in `colour`, premultiplied.
QImage captionGlow(const QImage& letters, int radius, int strength, const QColor& colour);

}  // namespace vantrel::platform

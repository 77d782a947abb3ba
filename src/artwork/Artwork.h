#pragma once

#include <vector>

#include "artwork/Raster.h"
#include "layout/AvatarSize.h"
#include "layout/Panel.h"
#include "layout/ProgramFiles.h"
#include "picture/Image.h"

// The avatar's own artwork: the thirty background frames and the fourteen badges, drawn by
// code at any size from panel::kSmallestAvatar to panel::kLargestAvatar. The build draws
// them at the panel's size into img/ (tools/artwork); the programs draw the other sizes when
// they need them. The same code at the same size gives the same pixels, in every build.
namespace vantrel::artwork {

inline constexpr int kFrameCount = files::kFrameCount;
inline constexpr int kFrameSize = panel::kPanelSize;
inline constexpr int kBadgeCount = files::kBadgeCount;
inline constexpr int kBadgeWidth = panel::kBadgeWidth;
inline constexpr int kBadgeHeight = panel::kBadgeHeight;

// Background frame 1..kFrameCount, size x size. Only its outer ring (panel::placesAt(size)'s
// ring width) shows round an avatar; frame 1 as a whole is the drawing panel's empty state.
// The design is laid out on the panel's 144 units and drawn in proportion.
Raster drawBackgroundFrame(int frame, int size = kFrameSize);
// All of them, 1 to kFrameCount, as pictures (each toImage of its drawBackgroundFrame), at
// the cost of one and the rings; none when memory fails.
std::vector<picture::Image> drawBackgroundFrameImages(int size);

// The ring's colour wave blended smoothly, at a phase from 0 to 1 of its cycle: the same
// colours for the preview's and the icon's rings.
Colour waveColour(double phase);

// Badge 1..kBadgeCount, drawn over the avatar's upper right corner: a piece of pixel art of
// kBadgeWidth x kBadgeHeight, at width x height each of its pixels a block (the nearest), so
// it keeps its few colours at every size.
Raster drawBadge(int badge, int width = kBadgeWidth, int height = kBadgeHeight);

// The whole artwork of an avatar of `size` pixels (panel::placesAt(size)): the background
// frames at size x size and the badges at the size of that avatar's badge place. Empty
// pictures where memory failed.
struct DrawnArtwork {
    std::vector<picture::Image> frames;  // background frame i at [i - 1]
    std::vector<picture::Image> badges;  // badge j at [j - 1]
};
DrawnArtwork drawArtwork(int size);

}  // namespace vantrel::artwork

#pragma once

#include "Raster.h"
#include "Writers.h"
#include "layout/Panel.h"
#include "layout/PreviewCard.h"
#include "layout/ProgramFiles.h"

namespace vantrel::artwork {

// What the program expects of its artwork: the sizes are fixed by the panel's rectangles
// (layout/Panel.h).
inline constexpr int kFrameCount = files::kFrameCount;
inline constexpr int kFrameSize = panel::kPanelSize;
inline constexpr int kBadgeCount = files::kBadgeCount;
inline constexpr int kBadgeWidth = panel::kBadgeWidth;
inline constexpr int kBadgeHeight = panel::kBadgeHeight;
inline constexpr int kPreviewWidth = 144;
inline constexpr int kPreviewHeight = 231;
// The window shows the preview stretched into this client area.
inline constexpr int kPreviewShownWidth = card::kShownWidth;
inline constexpr int kPreviewShownHeight = card::kShownHeight;
inline constexpr int kIconPngSize = 256;

// Background frame 1..kFrameCount, 144 x 144. Only its one-pixel outer ring shows round an
// avatar; frame 1 as a whole is the drawing panel's empty state.
Raster drawBackgroundFrame(int frame);

// The ring's colour wave blended smoothly, at a phase from 0 to 1 of its cycle: the same
// colours for the preview's and the icon's rings.
Colour waveColour(double phase);

// Badge 1..kBadgeCount, 27 x 15, drawn over the avatar's upper right corner.
Raster drawBadge(int badge);

// The preview picture: a finished avatar on a profile card.
Raster drawPreview();

// The program icon in full colour with alpha, at any size.
Raster drawIcon(int size);

// The program icon at 16, 32 or 48 pixels reduced to 16 colours and a mask.
IconImage iconImage(int size);

}  // namespace vantrel::artwork

#pragma once

#include "Writers.h"
#include "artwork/Artwork.h"
#include "artwork/Raster.h"
#include "layout/PreviewCard.h"

// What the artwork generator draws beside the avatar's artwork (artwork/Artwork.h): the
// preview card the window shows and the program's icon.
namespace vantrel::artwork {

inline constexpr int kPreviewWidth = 144;
inline constexpr int kPreviewHeight = 231;
// The window shows the preview stretched into this client area.
inline constexpr int kPreviewShownWidth = card::kShownWidth;
inline constexpr int kPreviewShownHeight = card::kShownHeight;
inline constexpr int kIconPngSize = 256;

// The preview picture: a finished avatar on a profile card.
Raster drawPreview();

// The program icon in full colour with alpha, at any size.
Raster drawIcon(int size);

// The program icon at 16, 32 or 48 pixels reduced to 16 colours and a mask.
IconImage iconImage(int size);

}  // namespace vantrel::artwork

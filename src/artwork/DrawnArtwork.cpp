/*
 * Gathers the frames and badges for one avatar size, taking the badge dimensions from the same
 * placement that fixes the frames' ring width.
 */
#include "artwork/Artwork.h"

namespace vantrel::artwork {

DrawnArtwork drawArtwork(int size) {
    const panel::SizedPlaces places = panel::placesAt(size);
    DrawnArtwork artwork;
    artwork.frames = drawBackgroundFrameImages(size);
    artwork.badges.reserve(kBadgeCount);
    for (int badge = 1; badge <= kBadgeCount; ++badge)
        artwork.badges.push_back(drawBadge(badge, places.badgeWidth, places.badgeHeight).toImage());
    return artwork;
}

}  // namespace vantrel::artwork

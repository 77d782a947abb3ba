#pragma once

#include "layout/Panel.h"

// An avatar of another size than the panel's: the panel's places (layout/Panel.h) in
// proportion, for the artwork drawn at that size and the frames drawn on it. At the panel's
// own size they are the panel's places exactly.
namespace vantrel::panel {

// The sizes an avatar may have, in pixels on a side.
inline constexpr int kSmallestAvatar = 48;
inline constexpr int kLargestAvatar = 512;

// The places of an avatar of `size` pixels, in pixels of its size x size frames.
struct SizedPlaces {
    int size = kPanelSize;
    // The ring of the background frame that shows round the picture.
    int ringWidth = kRingWidth;
    int avatarLeft = kAvatarLeft;
    int avatarTop = kAvatarTop;
    int avatarSize = kAvatarSize;
    int badgeLeft = kBadgeLeft;
    int badgeTop = kBadgeTop;
    int badgeWidth = kBadgeWidth;
    int badgeHeight = kBadgeHeight;
    friend constexpr bool operator==(const SizedPlaces&, const SizedPlaces&) = default;
};

// A length of the panel's design scaled to `size`, rounded to the nearest pixel (a half
// upwards).
constexpr int inProportion(int length, int size) {
    return (length * size + kPanelSize / 2) / kPanelSize;
}

constexpr SizedPlaces placesAt(int size) {
    SizedPlaces places;
    places.size = size;
    // Never thinner than a pixel, so the ring shows at the smallest size too.
    places.ringWidth = inProportion(kRingWidth, size) < 1 ? 1 : inProportion(kRingWidth, size);
    places.avatarLeft = places.ringWidth;
    places.avatarTop = places.ringWidth;
    places.avatarSize = size - 2 * places.ringWidth;
    places.badgeLeft = inProportion(kBadgeLeft, size);
    places.badgeTop = inProportion(kBadgeTop, size);
    places.badgeWidth = inProportion(kBadgeWidth, size);
    places.badgeHeight = inProportion(kBadgeHeight, size);
    return places;
}

static_assert(placesAt(kPanelSize) == SizedPlaces{}, "at the panel's size, the panel's places");

// Every size's badge lies inside its avatar's place, as the panel's does.
constexpr bool badgesLieInside() {
    for (int size = kSmallestAvatar; size <= kLargestAvatar; ++size) {
        const SizedPlaces p = placesAt(size);
        if (p.badgeLeft < p.avatarLeft || p.badgeTop < p.avatarTop || p.badgeWidth < 1 || p.badgeHeight < 1 ||
            p.badgeLeft + p.badgeWidth > p.avatarLeft + p.avatarSize ||
            p.badgeTop + p.badgeHeight > p.avatarTop + p.avatarSize)
            return false;
    }
    return true;
}
static_assert(badgesLieInside(), "the badge lies inside the avatar's place at every size");

}  // namespace vantrel::panel

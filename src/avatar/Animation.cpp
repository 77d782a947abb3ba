#include "avatar/Animation.h"

#include "avatar/FrameScript.h"

namespace vantrel::avatar {

std::vector<picture::Rect> artworkAreas() {
    const picture::Rect& inside = kAvatarPlace;
    // The ring: the rows above and below the picture, the columns left and right of it.
    return {
        {0, 0, kPanelSize, inside.top},
        {0, inside.top + inside.height, kPanelSize, kPanelSize - inside.top - inside.height},
        {0, inside.top, inside.left, inside.height},
        {inside.left + inside.width, inside.top, kPanelSize - inside.left - inside.width, inside.height},
        kBadgePlace,
    };
}

void composeAnimation(gif::GifMaker& maker, const AnimationSettings& settings, std::size_t count,
                      const AddEntry& addEntry, const std::function<void()>& between) {
    maker.Create(settings.animation);  // always true
    gif::FrameInfo frame = settings.frame;
    frame.DelayTime = settings.delay;
    if (between) between();
    for (std::size_t i = 1; i <= count; ++i) {
        if (i == count) frame.DelayTime = settings.lastDelay;
        addEntry(maker, frame, i);
        if (between) between();
    }
}

}  // namespace vantrel::avatar

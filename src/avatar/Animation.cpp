/*
 * Creates the animation, then hands the callback one copied frame record for entries 1 to count;
 * with count 0 nothing is added, though between, if set, still runs once.
 */
#include "avatar/Animation.h"

namespace vantrel::avatar {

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

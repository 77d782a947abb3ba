#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gif/AnimationInfo.h"
#include "gif/FrameInfo.h"
#include "gif/GifMaker.h"
#include "gif/OutputOptions.h"

// How an avatar's frames become one animation: the composer's settings and the order of
// its calls. Plain C++, shared by the avatar job (MakeAvatar.h) and the window's
// AssembleAnimation, so every front end writes the same bytes.
namespace vantrel::avatar {

// Hundredths of a second: every frame but the last shows for a tenth of a second, the
// last for none.
inline constexpr std::int16_t kFrameDelay = 10;
inline constexpr std::int16_t kLastFrameDelay = 0;

struct AnimationSettings {
    // The record's defaults with looping on: loop count 0 (endless), the logical screen
    // of the first frame's size, no comment, not interlaced.
    gif::AnimationInfo animation = [] {
        gif::AnimationInfo info;
        info.LOOP = true;
        return info;
    }();
    // One record for every frame, at its defaults but the delay: at (0, 0), disposal 0,
    // opaque, no comment, a palette of the frame's own most frequent colours.
    gif::FrameInfo frame;
    std::int16_t delay = kFrameDelay;
    std::int16_t lastDelay = kLastFrameDelay;
};

// Adds entry i, 1..count, to `maker` with `frame`; what it does with a failure is its own
// affair (the assembly leaves the frame out).
using AddEntry = std::function<void(gif::GifMaker& maker, const gif::FrameInfo& frame, std::size_t i)>;

// Creates the animation in `maker` and adds `count` entries in order, with one FrameInfo
// whose delay switches to the last delay before the last entry is added; so when the last
// entry fails, the frame before it keeps the ordinary delay. `between` runs before the
// first entry and after each (the window processes its messages there).
void composeAnimation(gif::GifMaker& maker, const AnimationSettings& settings, std::size_t count,
                      const AddEntry& addEntry, const std::function<void()>& between = {});

}  // namespace vantrel::avatar

/*
 * Turns the frame files of a list into one animation file. composeAnimation calls back with each
 * frame's number, the list answers with the path, and the maker gathers the frames until SaveGif
 * writes them.
 */
#include "window/Assembly.h"

#include "avatar/Animation.h"
#include "gif/GifMaker.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"

namespace vantrel::window {

const std::string& FrameList::entry(std::int64_t index) const {
    if (index < 1) platform::RaiseRuntimeError(platform::kErrorIndexBelowOne);
    if (index > count()) platform::RaiseRuntimeError(platform::kErrorIndexAboveRange);
    // Both checks must come first: index 0 would otherwise become a huge unsigned position. With
    // three entries, index 3 reads element 2.
    return m_entries[static_cast<std::size_t>(index - 1)];
}

bool AssembleAnimation(const FrameList& frames, std::string_view savePath) {
    gif::GifMaker maker;
    const avatar::AnimationSettings settings;
    avatar::composeAnimation(
        maker, settings, static_cast<std::size_t>(frames.count()),
        [&frames](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
            // A frame that fails is left out; its error text is not needed.
            gif.AddFrame(frame, frames.entry(static_cast<std::int64_t>(i)));
        },
        &platform::PumpMessages);
    return maker.SaveGif(savePath);
}

}  // namespace vantrel::window

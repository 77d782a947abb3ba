#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/ArgParser.h"
#include "gif/AnimationInfo.h"
#include "gif/FrameInfo.h"

namespace vantrel::cli {

// The record fields that the composer honours, as command options, shared by the
// subcommands that write an animation. The defaults are those of Vantrel's save command:
// looping endlessly, 10 hundredths of a second on every frame but the last, 0 on the last,
// popular colours, no comment, not interlaced.
struct GifSettings {
    gif::AnimationInfo animation;  // LOOP is on
    gif::FrameInfo frame;          // every frame's fields but DelayTime
    std::uint16_t delay = 10;      // hundredths of a second, every frame but the last
    std::uint16_t lastDelay = 0;   // set before the last entry is added
};

// --delay, --last-delay, --no-loop, --loop-count, --dither, --interlace, --comment,
// --frame-comment, --disposal, --transparent, --width, --height.
std::vector<OptionSpec> gifOptionSpecs();

// Fills `settings` from the options given; an empty text on success, otherwise the
// usage message (a value out of range for its field, or options that exclude each other).
std::string applyGifOptions(const ParsedArgs& args, GifSettings& settings);

}  // namespace vantrel::cli

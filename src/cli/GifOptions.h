#pragma once

#include <string>
#include <vector>

#include "avatar/Animation.h"
#include "cli/ArgParser.h"

namespace vantrel::cli {

// The record fields that the composer honours, as command options, shared by the
// subcommands that write an animation. The settings are the save command's own, so
// without options a subcommand writes what the save command writes: looping endlessly,
// 10 hundredths of a second on every frame but the last, 0 on the last, popular colours,
// no comment, not interlaced.
using GifSettings = avatar::AnimationSettings;

// --delay, --last-delay, --no-loop, --loop-count, --dither, --interlace, --quality,
// --optimize, --lossy, --max-size, --comment, --frame-comment, --disposal, --transparent, --width, --height.
std::vector<OptionSpec> gifOptionSpecs();

// Fills `settings` from the options given; an empty text on success, otherwise the
// usage message (a value out of range for its field, or options that exclude each other).
std::string applyGifOptions(const ParsedArgs& args, GifSettings& settings);

}  // namespace vantrel::cli

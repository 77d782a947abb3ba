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

// Which subcommand's options: all of them (assemble), or those that keep an avatar's frames
// as they are drawn (make), which a new option of the composer's output (a field of
// gif::OutputOptions) is among unless it changes the frames' pictures or timing.
enum class GifOptionsFor { Animation, Avatar };

// --delay, --last-delay, --no-loop, --loop-count, --dither, --interlace, --quality,
// --optimize, --lossy, --max-size, --comment, --frame-comment, --disposal, --transparent,
// --width, --height; for an avatar --dither, --interlace, --quality, --optimize, --lossy and
// --max-size.
std::vector<OptionSpec> gifOptionSpecs(GifOptionsFor command = GifOptionsFor::Animation);

// Fills `settings` from the options given; an empty text on success, otherwise the
// usage message (a value out of range for its field, or options that exclude each other).
std::string applyGifOptions(const ParsedArgs& args, GifSettings& settings);

}  // namespace vantrel::cli

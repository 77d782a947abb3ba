#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avatar/ArtworkFiles.h"
#include "avatar/BadgeChoice.h"
#include "cli/ArgParser.h"
#include "cli/Console.h"

// The options of `make` that choose the avatar itself, beyond the composer's: its size
// (--size), its speed (--delay), its badge (--badge) and its artwork (--artwork). Each reaches
// the avatar job whole: the size and the artwork as the artwork it is drawn from, the badge as
// the request's, the delay as the composer's settings.
namespace vantrel::cli {

struct MakeSettings;

// --size, --delay, --badge, --artwork.
std::vector<OptionSpec> avatarChoiceSpecs();

// The frame delay make takes, in hundredths of a second (the last frame's stays 0).
inline constexpr std::uint32_t kFastestDelay = 2;
inline constexpr std::uint32_t kSlowestDelay = 100;

// Fills `settings` from those options; an empty text on success, otherwise the usage message
// (a value out of its range, a badge that is no badge).
std::string applyAvatarChoices(const ParsedArgs& args, MakeSettings& settings);

// The artwork the settings choose, loaded (ArtworkFiles::load): the program's img/ for the
// classic size, the program's design drawn at another --size, or the --artwork folder, each
// of its problems reported on `console` before anything is written. `report` takes the pieces
// the program's img/ lacks. Nothing, with the status to end with in `status`, when no avatar
// can be made with it: a usage error (2) when the options do not fit it (--size against the
// folder's frames, --badge beyond its badges), with the message said; 1 otherwise.
std::unique_ptr<avatar::ArtworkFiles> loadChosenArtwork(const MakeSettings& settings, Console& console,
                                                        const avatar::ArtworkReport& report, int& status);

}  // namespace vantrel::cli

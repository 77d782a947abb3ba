#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "avatar/Animation.h"
#include "avatar/ArtworkFiles.h"
#include "avatar/BadgeChoice.h"
#include "avatar/Fit.h"
#include "gif/AnimationInfo.h"
#include "io/Bytes.h"
#include "layout/Panel.h"

// The page's avatar job: the picture's bytes and the output's options in, the GIF's bytes or
// a typed failure out, with nothing of files or of the program around it: the one job call of
// every front end (avatar::makeAvatar), so it makes the bytes `vantrel-cli make` writes for the
// same picture and options.
namespace vantrel::web {

struct AvatarOptions {
    avatar::Fit fit = avatar::Fit::Stretch;
    std::optional<avatar::Square>
        square;  // with Crop: the upright picture's square; the centred one when none
    gif::Quality quality = gif::Quality::Classic;
    bool optimize = false;
    bool dither = false;
    bool interlace = false;
    int size = panel::kPanelSize;  // the artwork given must have it
    std::int16_t delay = avatar::kFrameDelay;
    avatar::BadgeChoice badge;
};

enum class Failure {
    None,
    NotAPicture,    // the bytes give no picture (the reason says why)
    SquareOutside,  // the crop's square does not lie inside the picture
    NoMemory,
    ArtworkMissing,  // a piece of artwork cannot be read: no avatar is made without it
    ComposerFailed,  // the composer refused a frame or the stream (its text)
};

struct AvatarMade {
    Failure failure = Failure::None;
    std::string reason;  // English, empty on success
    Bytes gif;
};

// Frame i of count, as each is handed to the composer.
using FrameProgress = std::function<void(std::size_t i, std::size_t count)>;

AvatarMade makeAvatar(ByteView picture, const AvatarOptions& options, const avatar::ArtworkFiles& artwork,
                      const FrameProgress& progress);

}  // namespace vantrel::web

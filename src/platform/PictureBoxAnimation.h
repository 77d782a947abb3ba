#pragma once

#include <string_view>

#include "picture/Scale.h"
#include "platform/Components.h"

namespace vantrel::platform {

// Plays the animation file at `path` in `place` of the picture box (pixels of its client
// area), scaled to it, over the box's picture and looping as the file says; it replaces an
// animation played there before. False when the box is not loaded or the file is no
// animation that can be read.
bool PlayAnimationInPictureBox(const PicBoxRef& box, std::string_view path, const picture::Rect& place);

}  // namespace vantrel::platform

#pragma once

#include <optional>

#include "gif/ComposerState.h"
#include "io/Error.h"

namespace vantrel::gif {

// Brings the frames of `state` into the form its output options ask for, just before
// they are written. High quality: every frame gets its image from the one palette of the
// animation (in place; the pixels stay, for frames added later). Differencing: a state
// whose frames hold the differences, in `shaped`; nothing there when `state` is to be written
// as it is (the classic path, untouched). Throws std::bad_alloc; gives why the quantizer
// failed, when it did.
io::Failure shapeForOutput(ComposerState& state, std::optional<ComposerState>& shaped);

}  // namespace vantrel::gif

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

// The two steps of shapeForOutput: the colours of high quality (in place; why the quantizer
// failed, when it did), and the
// differencing with the compact palette; with lossy LZW in high quality, the frames encoded
// one after the other (gif/LossyDifference.h), differenced or not.
io::Failure quantizeForOutput(ComposerState& state);
std::optional<ComposerState> differenceForOutput(const ComposerState& state);
// The same at another level of lossy LZW than the state's.
std::optional<ComposerState> differenceForOutput(const ComposerState& state, int lossy);

}  // namespace vantrel::gif

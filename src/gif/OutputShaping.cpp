#include "gif/OutputShaping.h"

#include "gif/FrameDifference.h"
#include "gif/PaletteOrder.h"
#include "gif/QuantizedConversion.h"

namespace vantrel::gif {

std::optional<ComposerState> shapeForOutput(ComposerState& state) {
    if (state.output.quality == Quality::High) quantizeAnimation(state.frames, state.output.keptAreas, state.output.colours);
    if (!state.output.optimize) return std::nullopt;
    ComposerState shaped;
    shaped.logicalWidth = state.logicalWidth;
    shaped.logicalHeight = state.logicalHeight;
    shaped.loop = state.loop;
    shaped.loopCount = state.loopCount;
    shaped.comment = state.comment;
    shaped.interlace = state.interlace;
    shaped.output = state.output;
    shaped.frames = differenceFrames(state);
    compactPalette(shaped.frames);
    return shaped;
}

}  // namespace vantrel::gif

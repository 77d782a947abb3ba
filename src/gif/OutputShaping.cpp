#include "gif/OutputShaping.h"

#include "gif/FrameDifference.h"
#include "gif/QuantizedConversion.h"

namespace vantrel::gif {

io::Failure shapeForOutput(ComposerState& state, std::optional<ComposerState>& result) {
    result.reset();
    if (state.output.quality == Quality::High) {
        if (io::Failure refused = quantizeAnimation(state.frames, state.output.keptAreas)) return refused;
    }
    if (!state.output.optimize) return std::nullopt;
    ComposerState& shaped = result.emplace();
    shaped.logicalWidth = state.logicalWidth;
    shaped.logicalHeight = state.logicalHeight;
    shaped.loop = state.loop;
    shaped.loopCount = state.loopCount;
    shaped.comment = state.comment;
    shaped.interlace = state.interlace;
    shaped.output = state.output;
    shaped.frames = differenceFrames(state);
    return std::nullopt;
}

}  // namespace vantrel::gif

/*
 * Quantizing runs first and rewrites the frames of the state in place, because differencing then
 * works on the palette images it leaves. The differencing step never changes its input: it returns
 * a new state holding the same settings and new frames, or nothing when the input can be written
 * as it stands.
 */
#include "gif/OutputShaping.h"

#include "gif/FrameDifference.h"
#include "gif/LossyDifference.h"
#include "gif/PaletteOrder.h"
#include "gif/QuantizedConversion.h"

namespace vantrel::gif {

io::Failure shapeForOutput(ComposerState& state, std::optional<ComposerState>& shaped) {
    if (io::Failure refused = quantizeForOutput(state)) return refused;
    shaped = differenceForOutput(state);
    return std::nullopt;
}

io::Failure quantizeForOutput(ComposerState& state) {
    if (state.output.quality != Quality::High) return std::nullopt;
    return quantizeAnimation(state.frames, state.output.keptAreas, state.output.colours);
}

std::optional<ComposerState> differenceForOutput(const ComposerState& state) {
    return differenceForOutput(state, state.output.lossy);
}

std::optional<ComposerState> differenceForOutput(const ComposerState& state, int lossy) {
    // Lossy coding is handled here only with the one shared palette; a level of 40 in classic
    // quality without optimize returns nothing.
    const bool oneLossyPalette = lossy > 0 && state.output.quality == Quality::High;
    if (!state.output.optimize && !oneLossyPalette) return std::nullopt;
    ComposerState shaped;
    shaped.logicalWidth = state.logicalWidth;
    shaped.logicalHeight = state.logicalHeight;
    shaped.loop = state.loop;
    shaped.loopCount = state.loopCount;
    shaped.comment = state.comment;
    shaped.interlace = state.interlace;
    shaped.output = state.output;
    // The copied options carry the level asked for, which may differ from the level in the state.
    shaped.output.lossy = lossy;
    if (!state.output.optimize) {
        ComposerState atLevel = shaped;
        atLevel.frames = state.frames;
        std::optional<std::vector<Frame>> frames = lossyStillFrames(atLevel);
        if (!frames) return std::nullopt;
        shaped.frames = std::move(*frames);
        return shaped;
    }
    shaped.frames = differenceFrames(state);
    if (oneLossyPalette) {
        // The differences of lossy LZW, from the frames in the order of the compact palette.
        ComposerState ordered = shaped;
        // Whole frames go in, renumbered by the order found from their exact differences. If no
        // lossy result comes back, shaped still holds those exact differences, which are compacted
        // below.
        ordered.frames = state.frames;
        applyPaletteOrder(paletteOrderFor(shaped.frames), ordered.frames);
        if (std::optional<std::vector<Frame>> frames = lossyDifferenceFrames(ordered)) {
            shaped.frames = std::move(*frames);
            return shaped;
        }
    }
    compactPalette(shaped.frames);
    return shaped;
}

}  // namespace vantrel::gif

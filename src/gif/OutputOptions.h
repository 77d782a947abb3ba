#pragma once

#include <vector>

#include "picture/Scale.h"

namespace vantrel::gif {

// How the frames' colours are reduced.
enum class Quality {
    // Each frame its own palette of its most frequent colours (or the fixed dithering
    // palette): the classic bytes.
    Classic,
    // One palette of at most 255 colours for the whole animation, from libimagequant, in
    // the file's global colour table; palette index 0 is kept free (for --optimize's
    // transparent pixels), so it never shows.
    High,
};

// What the composer writes beyond the classic frames. The defaults write the classic
// bytes. The window's save and `vantrel-cli make` and `assemble` all pass this record
// (in AnimationInfo::Output).
struct OutputOptions {
    Quality quality = Quality::Classic;
    // Every frame after the first stores only the pixels that differ from the frame shown
    // before it, within the smallest rectangle, the rest transparent; it decodes to the
    // same pixels and delays as without.
    bool optimize = false;
    // With Quality::High: rectangles (in every frame's pixels) whose colours come out
    // exactly, such as an avatar's artwork. Their distinct colours over all frames become
    // fixed palette entries, as long as there are at most kMaxKeptColours of them;
    // beyond that nothing is promised.
    std::vector<picture::Rect> keptAreas;

    static constexpr int kMaxKeptColours = 128;
};

}  // namespace vantrel::gif

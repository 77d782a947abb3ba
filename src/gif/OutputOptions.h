#pragma once

#include <cstdint>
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
    // Lossy LZW, 0 (exact) to 200 (gifsicle's --lossy scale): every image's code stream
    // may give a pixel a colour near its own where that makes the stream shorter
    // (gif/LossyLzwEncoder.h says how near).
    int lossy = 0;
    // With Quality::High: the most colours of the palette, 2 to 255.
    int colours = kMaxColours;
    // A size limit in bytes, 0 for none. With Quality::High the composer writes the best
    // quality whose file is at most this size, lowering `lossy` and then `colours` from
    // the settings above (gif/SizeSearch.h); when none fits it writes nothing and fails.
    // Classic quality cannot be made smaller and fails with any limit.
    std::uint64_t maxBytes = 0;

    static constexpr int kMaxKeptColours = 128;
    static constexpr int kMaxColours = 255;
};

}  // namespace vantrel::gif

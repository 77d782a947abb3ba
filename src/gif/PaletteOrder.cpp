/*
 * Counts how the frames use the shared palette, turns the counts into a permutation and applies it
 * to colour tables and indices alike, so each pixel keeps its colour. Frames without the global
 * table are neither counted nor renumbered. Code sizes come last, since they depend on the final
 * indices.
 */
#include "gif/PaletteOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "gif/LzwEncoder.h"

namespace vantrel::gif {

namespace {

constexpr int kColours = 256;

}  // namespace

PaletteOrder paletteOrderFor(const std::vector<Frame>& frames) {
    // For each index: in how many frames after the first it is used, and how often in all.
    std::array<std::uint32_t, kColours> framesUsing{};
    std::array<std::uint64_t, kColours> uses{};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        if (!frame.globalColours) continue;
        std::array<bool, kColours> used{};
        for (const std::uint8_t index : frame.image.indices) {
            used[index] = true;
            ++uses[index];
        }
        // The first frame adds to the pixel totals, which only break ties, but not to the count of
        // later frames.
        if (f == 0) continue;
        for (int i = 0; i < kColours; ++i) framesUsing[i] += used[i] ? 1 : 0;
    }
    std::array<int, kColours> byUse{};
    std::iota(byUse.begin(), byUse.end(), 0);
    // Sorting starts at the second entry, so index 0 keeps place 0. If index 9 is in three later
    // frames and index 4 in one, 9 comes first however many pixels 4 covers; full ties stay in
    // index order.
    std::stable_sort(byUse.begin() + 1, byUse.end(), [&](int a, int b) {
        if (framesUsing[a] != framesUsing[b]) return framesUsing[a] > framesUsing[b];
        return uses[a] > uses[b];
    });
    // Inverts the list: byUse[1] == 9 becomes placeOf[9] == 1.
    PaletteOrder placeOf{};
    for (int place = 0; place < kColours; ++place) placeOf[byUse[place]] = static_cast<std::uint8_t>(place);
    return placeOf;
}

void applyPaletteOrder(const PaletteOrder& placeOf, std::vector<Frame>& frames) {
    for (Frame& frame : frames) {
        if (!frame.globalColours) continue;
        std::array<PaletteColour, kColours> colours{};
        for (int i = 0; i < kColours; ++i) colours[placeOf[i]] = frame.image.colours[i];
        frame.image.colours = colours;
        for (std::uint8_t& index : frame.image.indices) index = placeOf[index];
    }
}

void compactPalette(std::vector<Frame>& frames) {
    const bool anyGlobal =
        std::any_of(frames.begin(), frames.end(), [](const Frame& frame) { return frame.globalColours; });
    if (anyGlobal) applyPaletteOrder(paletteOrderFor(frames), frames);
    for (Frame& frame : frames) frame.image.codeSize = smallestCodeSize(frame.image.indices);
}

}  // namespace vantrel::gif

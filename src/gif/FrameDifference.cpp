#include "gif/FrameDifference.h"

#include <algorithm>
#include <array>
#include <bit>

#include "gif/FrameInfo.h"

namespace vantrel::gif {

namespace {

bool coversScreen(const ComposerState& state, const Frame& frame) {
    return frame.record.left == 0 && frame.record.top == 0 && !frame.record.transparency &&
           frame.image.width == state.logicalWidth && frame.image.height == state.logicalHeight;
}

PaletteColour colourAt(const PaletteImage& image, std::size_t at) {
    return image.colours[image.indices[at]];
}

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; right < left: empty
    int bottom = -1;
    bool empty() const { return right < left; }
};

Box changedBox(const PaletteImage& before, const PaletteImage& now) {
    Box box{now.width, now.height, -1, -1};
    for (int y = 0; y < now.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(now.width);
        for (int x = 0; x < now.width; ++x) {
            if (colourAt(before, row + x) == colourAt(now, row + x)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The smallest power of two from 2 that holds `entries`.
int tableSizeFor(int entries) {
    return std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(entries))));
}

Frame difference(const Frame& before, const Frame& now) {
    const PaletteImage& old = before.image;
    const PaletteImage& image = now.image;
    Frame out;
    out.record = now.record;  // its disposal too: restoring what was before it is the same
    out.globalColours = now.globalColours;

    Box box = changedBox(old, image);
    if (box.empty()) box = Box{0, 0, 0, 0};  // nothing changed: one transparent pixel
    PaletteImage& part = out.image;
    part.width = box.right - box.left + 1;
    part.height = box.bottom - box.top + 1;
    out.record.left = static_cast<std::int16_t>(box.left);
    out.record.top = static_cast<std::int16_t>(box.top);
    part.indices.assign(part.pixelCount(), 0);
    // Where pixel (x, y) of the rectangle is in the frame, and in the rectangle's indices.
    const auto inImage = [&](int x, int y) {
        return static_cast<std::size_t>(box.top + y) * static_cast<std::size_t>(image.width) +
               static_cast<std::size_t>(box.left + x);
    };
    const auto inRectangle = [&](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(part.width) +
               static_cast<std::size_t>(x);
    };

    // Which pixels of the rectangle changed, and, with a palette of the frame's own, the
    // table of their colours (entry 0 transparent).
    std::vector<bool> changed(part.pixelCount(), false);
    std::array<PaletteColour, 256> table{};
    int entries = 1;
    bool fits = true;
    std::array<int, 256> newIndex;
    newIndex.fill(-1);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const std::size_t at = inImage(x, y);
            const std::size_t inPart = inRectangle(x, y);
            if (colourAt(old, at) == colourAt(image, at)) continue;
            changed[inPart] = true;
            if (now.globalColours || !fits) continue;
            const std::uint8_t index = image.indices[at];
            if (newIndex[index] >= 0) continue;
            const PaletteColour colour = image.colours[index];
            const auto same = std::find(table.begin() + 1, table.begin() + entries, colour);
            if (same != table.begin() + entries) {
                newIndex[index] = static_cast<int>(same - table.begin());
            } else if (entries == 256) {
                fits = false;
            } else {
                table[entries] = colour;
                newIndex[index] = entries++;
            }
        }
    }

    const bool transparent = now.globalColours || fits;
    out.record.transparency = transparent;
    if (now.globalColours) {
        part.colours = image.colours;  // the global table; index 0 is free there
    } else if (fits) {
        part.colours = table;
        part.tableSize = tableSizeFor(entries);
    } else {
        part.colours = image.colours;  // every colour changed somewhere: stored opaque
    }
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            const std::size_t at = inImage(x, y);
            const std::size_t inPart = inRectangle(x, y);
            const std::uint8_t index = image.indices[at];
            if (!transparent) {
                part.indices[inPart] = index;
            } else if (changed[inPart]) {
                part.indices[inPart] = now.globalColours ? index : static_cast<std::uint8_t>(newIndex[index]);
            }
        }
    }
    return out;
}

}  // namespace

std::vector<Frame> differenceFrames(const ComposerState& state) {
    const std::vector<Frame>& frames = state.frames;
    const std::size_t count = frames.size();
    std::vector<bool> whole(count);
    for (std::size_t i = 0; i < count; ++i) whole[i] = coversScreen(state, frames[i]);
    const bool allWhole = std::find(whole.begin(), whole.end(), false) == whole.end();
    const auto leaves = [&](std::size_t i) { return (frames[i].record.disposal & 7) <= kDisposalLeave; };
    // Whether the next frame covers all that frame i leaves (after the last, the first
    // frame again when the animation loops).
    const auto nextCovers = [&](std::size_t i) {
        if (i + 1 < count) return static_cast<bool>(whole[i + 1]);
        return !state.loop || static_cast<bool>(whole[0]);
    };

    std::vector<Frame> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Frame& frame = frames[i];
        // When every frame covers the screen, each shows only itself and disposal changes
        // nothing that shows: the frames before differences are left in place. Otherwise
        // a difference needs the frame before it left in place already (so that what every
        // later frame sees stays as it was), and, when it is disposed of otherwise, a next
        // frame that covers what it leaves.
        const bool differenced = i > 0 && whole[i] && whole[i - 1] &&
                                 (allWhole || (leaves(i - 1) && (leaves(i) || nextCovers(i))));
        if (differenced) {
            if (allWhole) out.back().record.disposal = kDisposalLeave;
            out.push_back(difference(frames[i - 1], frame));
        } else {
            Frame copy;
            copy.record = frame.record;
            copy.image = frame.image;
            copy.globalColours = frame.globalColours;
            out.push_back(std::move(copy));
        }
    }
    return out;
}

}  // namespace vantrel::gif

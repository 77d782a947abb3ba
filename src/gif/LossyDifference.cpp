/*
 * Encodes the frames of an animation with lossy LZW one after the other, so that a later frame
 * builds on what the earlier ones decode to. One entry point cuts later frames to the rectangle
 * that changed and leaves near enough pixels transparent; the other keeps frames whole and pins
 * the pixels whose colour stays. Both first check that the frames qualify, then fill new frames
 * and leave the state as it was. They share one helper, which swaps a frame's indices for the
 * decoded ones; the next frame reads that result, so frames must be encoded in order.
 */
#include "gif/LossyDifference.h"

#include <algorithm>
#include <array>
#include <new>

#include "gif/FrameInfo.h"
#include "gif/LossyLzwEncoder.h"
#include "gif/LzwEncoder.h"

namespace vantrel::gif {

namespace {

// Later frames are drawn over the first and the screen is tracked by palette index alone. That
// needs opaque frames filling the logical screen, and one palette in which an index means the same
// colour throughout.
bool coversScreen(const ComposerState& state, const Frame& frame) {
    return frame.record.left == 0 && frame.record.top == 0 && !frame.record.transparency &&
           frame.globalColours && frame.image.width == state.logicalWidth &&
           frame.image.height == state.logicalHeight;
}

// Left squared, so it is compared with a squared bound and needs no root: differences of 1, 2 and
// 2 give 9, a distance of 3.
float squared(const Perceived& p, const Perceived& q) {
    const float l = p.lightness - q.lightness;
    const float a = p.a - q.a;
    const float b = p.b - q.b;
    return l * l + a * a + b * b;
}


// Encodes `image` (with `behind` beneath its transparent index 0, when it has one) at
// `level` into `frame`, each pixel to show `wanted` (when given), and the indices of
// `frame` become those the data decodes to.
void encodeInto(Frame& frame, const std::vector<std::uint8_t>& behind, const std::vector<std::uint8_t>& wanted,
                int level, bool interlace, const std::vector<std::uint8_t>& fixed = {}) {
    PaletteImage& image = frame.image;
    image.codeSize = smallestCodeSize(image.indices);
    LossyImage lossy;
    lossy.indices = image.indices;
    lossy.width = image.width;
    lossy.height = image.height;
    lossy.interlaced = interlace;
    lossy.colours = image.colours;
    lossy.codeSize = image.codeSize;
    if (frame.record.transparency) {
        lossy.transparentIndex = 0;
        lossy.behind = behind;
    }
    // When empty, the encoder aims at the colour of each pixel's own index instead.
    lossy.wanted = wanted;
    lossy.fixed = fixed;
    MemorySink sink;
    std::vector<std::uint8_t> chosen;
    // The writer reports running out of memory as false; it becomes an exception again here, as
    // the callers promise.
    if (!writeLossyImageData(lossy, level, sink, &chosen)) throw std::bad_alloc();
    Bytes data = sink.take();
    data.shrink_to_fit();
    frame.encoded = EncodedImage{std::move(data), interlace};
    // Replaced only after encoding, because lossy.indices is a view of this vector. The chosen
    // indices come back in top-down rows even when the data is interlaced.
    image.indices = std::move(chosen);
}

}  // namespace

std::optional<std::vector<Frame>> lossyDifferenceFrames(const ComposerState& state) {
    const std::vector<Frame>& frames = state.frames;
    if (frames.empty() || !std::all_of(frames.begin(), frames.end(),
                                       [&](const Frame& frame) { return coversScreen(state, frame); }))
        return std::nullopt;
    const int level = state.output.lossy;
    // The bound is the level's budget plus the share of error carried from the pixel before: level
    // 20 has a budget of 2, so a bound of 2 * (1 + kCarriedError).
    const float tolerance = static_cast<float>(lossyBound(level) * lossyBound(level));
    const int width = state.logicalWidth;
    const int height = state.logicalHeight;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::array<Perceived, 256> palette{};
    for (int i = 0; i < 256; ++i) palette[i] = perceived(frames.front().image.colours[i]);

    std::vector<Frame> out;
    out.reserve(frames.size());
    // What the screen shows: each pixel's index of the one palette.
    std::vector<std::uint8_t> screen;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        const PaletteImage& image = frame.image;
        Frame stored;
        stored.record = frame.record;
        stored.globalColours = true;
        stored.image.colours = image.colours;
        if (f == 0) {
            stored.image.width = width;
            stored.image.height = height;
            stored.image.indices = image.indices;
            encodeInto(stored, {}, {}, level, state.interlace);
            // Taken after encoding, so it holds the lossy indices a decoder shows, not the exact
            // ones.
            screen = stored.image.indices;
            out.push_back(std::move(stored));
            continue;
        }
        // This frame covers only part of the screen, so the one before must stay beneath it. The
        // last frame keeps its own disposal.
        out.back().record.disposal = kDisposalLeave;
        // What must be stored: the pixels whose colour shown is too far from their own.
        std::vector<bool> changed(pixels, false);
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x);
                const std::uint8_t index = image.indices[at];
                if (image.colours[screen[at]] == image.colours[index]) continue;
                // Measured against the screen, so slow drift cannot pile up: with a bound of 3, a
                // colour moving 1 a frame is left alone at 1, 2 and 3 and marked at 4.
                if (squared(palette[screen[at]], palette[index]) <= tolerance) continue;
                changed[at] = true;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < left) left = top = right = bottom = 0;  // nothing to store: one transparent pixel
        PaletteImage& part = stored.image;
        // Both edges are inclusive: changes from column 3 to column 7 give a width of 5.
        part.width = right - left + 1;
        part.height = bottom - top + 1;
        stored.record.left = static_cast<std::int16_t>(left);
        stored.record.top = static_cast<std::int16_t>(top);
        stored.record.transparency = true;
        // Index 0 means transparent here, so pixels not marked as changed let the screen show
        // through.
        part.indices.assign(part.pixelCount(), 0);
        std::vector<std::uint8_t> behind(part.pixelCount());
        std::vector<std::uint8_t> wanted(part.pixelCount());
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(left + x);
                const std::size_t inPart = static_cast<std::size_t>(y) * static_cast<std::size_t>(part.width) +
                                           static_cast<std::size_t>(x);
                behind[inPart] = screen[at];
                wanted[inPart] = image.indices[at];
                if (changed[at]) part.indices[inPart] = image.indices[at];
            }
        }
        // Every pixel is to show its own colour, which a transparent one shows nearly.
        encodeInto(stored, behind, wanted, level, state.interlace);
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const std::uint8_t index = part.indices[static_cast<std::size_t>(y) * part.width + x];
                // The encoder may have made a changed pixel transparent or an unchanged one
                // opaque, so the decoded index decides, not `changed`. Under index 0 the screen
                // keeps its colour.
                if (index == 0) continue;
                const std::size_t at = static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(left + x);
                screen[at] = index;
            }
        }
        out.push_back(std::move(stored));
    }
    return out;
}

std::optional<std::vector<Frame>> lossyStillFrames(const ComposerState& state) {
    const std::vector<Frame>& frames = state.frames;
    if (frames.empty()) return std::nullopt;
    const PaletteImage& first = frames.front().image;
    for (const Frame& frame : frames) {
        // Indices are carried from frame to frame by position, which needs equal sizes and a
        // shared palette.
        if (!frame.globalColours || frame.record.transparency || frame.image.width != first.width ||
            frame.image.height != first.height)
            return std::nullopt;
    }
    std::vector<Frame> out;
    out.reserve(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const PaletteImage& image = frames[f].image;
        Frame stored;
        stored.record = frames[f].record;
        stored.globalColours = true;
        stored.image.width = image.width;
        stored.image.height = image.height;
        stored.image.colours = image.colours;
        stored.image.indices = image.indices;
        std::vector<std::uint8_t> still;
        if (f > 0) {
            // Where the colour stays, the index shown before stays, exactly.
            still.assign(image.indices.size(), 0);
            const PaletteImage& before = frames[f - 1].image;
            const std::vector<std::uint8_t>& shown = out.back().image.indices;
            for (std::size_t at = 0; at < still.size(); ++at) {
                // Stillness is judged on the exact frames, but the index copied is the encoded
                // one: a pixel of index 5 in both frames that was encoded as 9 takes 9 again. Its
                // error thus stays that of its first encoding, however long it stands still.
                if (image.colours[image.indices[at]] != before.colours[before.indices[at]]) continue;
                stored.image.indices[at] = shown[at];
                still[at] = 1;
            }
        }
        // Pixels marked in `still` accept no index but the one just copied; the others may still
        // take a near colour.
        encodeInto(stored, {}, {}, state.output.lossy, state.interlace, still);
        out.push_back(std::move(stored));
    }
    return out;
}

}  // namespace vantrel::gif

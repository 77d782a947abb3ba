#pragma once

// The round-trip check of the composer's fuzz targets: the stream that GifMaker wrote
// is read back with giflib, an independent decoder, and every frame must give back the
// palette indices and the colour table the composer stored, at the size, place and
// timing its record says, with control blocks, comments and the looping extension where
// the writer puts them and nowhere else.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "gif/ComposerState.h"
#include "gif/FrameConversion.h"
#include "io/Bytes.h"

namespace vantrel::fuzz {

namespace detail {

struct Reader {
    ByteView bytes;
    std::size_t position = 0;
};

inline int readGifBytes(GifFileType* gif, GifByteType* target, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t taken =
        std::min<std::size_t>(static_cast<std::size_t>(count), reader->bytes.size() - reader->position);
    std::memcpy(target, reader->bytes.data() + reader->position, taken);
    reader->position += taken;
    return static_cast<int>(taken);
}

struct CloseGif {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

inline bool sameColours(const ColorMapObject* map, const gif::PaletteImage& image) {
    if (map == nullptr || map->ColorCount != 256) return false;
    for (int i = 0; i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        const gif::PaletteColour& want = image.colours[i];
        if (c.Red != want.red || c.Green != want.green || c.Blue != want.blue) return false;
    }
    return true;
}

// The comment blocks among `blocks`, each as one text (giflib keeps a comment of several
// sub-blocks as a comment block followed by continuations).
inline std::vector<std::string> commentsOf(const ExtensionBlock* blocks, int count) {
    std::vector<std::string> comments;
    for (int i = 0; i < count; ++i) {
        const ExtensionBlock& block = blocks[i];
        const char* text = reinterpret_cast<const char*>(block.Bytes);
        if (block.Function == COMMENT_EXT_FUNC_CODE) {
            comments.emplace_back(text, static_cast<std::size_t>(block.ByteCount));
        } else if (block.Function == CONTINUE_EXT_FUNC_CODE && !comments.empty() && i > 0 &&
                   blocks[i - 1].Function != APPLICATION_EXT_FUNC_CODE) {
            comments.back().append(text, static_cast<std::size_t>(block.ByteCount));
        }
    }
    return comments;
}

inline bool hasLoopingExtension(const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i) {
        if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
            std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace detail

// `picture` as the composer converts a frame of it, with or without dithering: what the frame
// must show.
inline gif::PaletteImage convertedFrame(const picture::Image& picture, bool dithering) {
    std::optional<gif::PaletteImage> converted =
        dithering ? gif::convertDithered(picture) : gif::convertPopular(picture);
    VANTREL_FUZZ_CHECK(converted.has_value());
    return std::move(*converted);
}

// `images` holds each frame's palette image converted apart from the composer, which keeps
// only a frame's encoded image data once it is encoded.
inline void checkRoundTrip(const gif::ComposerState& state, ByteView stream,
                           const std::vector<gif::PaletteImage>& images) {
    detail::Reader reader{stream};
    int error = 0;
    std::unique_ptr<GifFileType, detail::CloseGif> gif(DGifOpen(&reader, detail::readGifBytes, &error));
    VANTREL_FUZZ_CHECK(gif != nullptr);
    VANTREL_FUZZ_CHECK(DGifSlurp(gif.get()) == GIF_OK);
    VANTREL_FUZZ_CHECK(std::memcmp(stream.data(), "GIF89a", 6) == 0);
    VANTREL_FUZZ_CHECK(stream.back() == 0x3B);

    const std::size_t count = state.frames.size();
    VANTREL_FUZZ_CHECK(images.size() == count);
    VANTREL_FUZZ_CHECK(static_cast<std::size_t>(gif->ImageCount) == count);
    VANTREL_FUZZ_CHECK(gif->SWidth == state.logicalWidth && gif->SHeight == state.logicalHeight);
    VANTREL_FUZZ_CHECK(detail::sameColours(gif->SColorMap, state.frames.front().image));

    const bool animated = count >= 2;
    for (std::size_t i = 0; i < count; ++i) {
        const gif::Frame& frame = state.frames[i];
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& descriptor = saved.ImageDesc;
        VANTREL_FUZZ_CHECK(descriptor.Width == frame.image.width && descriptor.Height == frame.image.height);
        VANTREL_FUZZ_CHECK(descriptor.Interlace == state.interlace);
        const gif::PaletteImage& image = images[i];
        VANTREL_FUZZ_CHECK(image.width == frame.image.width && image.height == frame.image.height);
        VANTREL_FUZZ_CHECK(detail::sameColours(
            gif->SavedImages[i].ImageDesc.ColorMap ? gif->SavedImages[i].ImageDesc.ColorMap : gif->SColorMap,
            image));
        const auto pixels = static_cast<std::size_t>(frame.image.width) * frame.image.height;
        VANTREL_FUZZ_CHECK(image.indices.size() == pixels);
        // giflib puts interlaced rows back in their places, so both are top-down here.
        VANTREL_FUZZ_CHECK(std::memcmp(saved.RasterBits, image.indices.data(), pixels) == 0);

        GraphicsControlBlock control{};
        const bool hasControl = DGifSavedExtensionToGCB(gif.get(), static_cast<int>(i), &control) == GIF_OK;
        const std::vector<std::string> comments =
            detail::commentsOf(saved.ExtensionBlocks, saved.ExtensionBlockCount);
        if (animated) {
            VANTREL_FUZZ_CHECK(descriptor.Left == static_cast<std::uint16_t>(frame.record.left));
            VANTREL_FUZZ_CHECK(descriptor.Top == static_cast<std::uint16_t>(frame.record.top));
            VANTREL_FUZZ_CHECK(detail::sameColours(descriptor.ColorMap, frame.image));
            VANTREL_FUZZ_CHECK(hasControl);
            VANTREL_FUZZ_CHECK(control.DelayTime == frame.record.delay);
            VANTREL_FUZZ_CHECK(control.DisposalMode == frame.record.disposal % 8);
            VANTREL_FUZZ_CHECK(control.TransparentColor ==
                               (frame.record.transparency ? 0 : NO_TRANSPARENT_COLOR));
            VANTREL_FUZZ_CHECK(frame.record.comment.empty() ? comments.empty()
                                                            : comments == std::vector{frame.record.comment});
        } else {
            // A single frame is bare: at (0, 0), the global table, no control block or comment.
            VANTREL_FUZZ_CHECK(descriptor.Left == 0 && descriptor.Top == 0);
            VANTREL_FUZZ_CHECK(descriptor.ColorMap == nullptr);
            VANTREL_FUZZ_CHECK(!hasControl && comments.empty());
        }
        const bool looping = detail::hasLoopingExtension(saved.ExtensionBlocks, saved.ExtensionBlockCount);
        VANTREL_FUZZ_CHECK(looping == (i == 0 && animated && state.loop));
    }

    // The animation comment follows the last image, cut to 255 bytes.
    const std::string expected = state.comment.substr(0, 255);
    const std::vector<std::string> trailing =
        detail::commentsOf(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    VANTREL_FUZZ_CHECK(expected.empty() ? trailing.empty() : trailing == std::vector{expected});
}

// Every frame of a stream as a viewer shows it, composed over what the frame before left
// (transparent pixels leave it; -1 where nothing was drawn), then disposed of as its
// control block says. The stream must read back with giflib.
inline std::vector<std::vector<std::int64_t>> shownFrames(ByteView stream) {
    detail::Reader reader{stream};
    int error = 0;
    std::unique_ptr<GifFileType, detail::CloseGif> gif(DGifOpen(&reader, detail::readGifBytes, &error));
    VANTREL_FUZZ_CHECK(gif != nullptr);
    VANTREL_FUZZ_CHECK(DGifSlurp(gif.get()) == GIF_OK);
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    std::vector<std::int64_t> canvas(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    std::vector<std::vector<std::int64_t>> shown;
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& saved = gif->SavedImages[f];
        const GifImageDesc& desc = saved.ImageDesc;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        VANTREL_FUZZ_CHECK(map != nullptr);
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif.get(), f, &control);
        const std::vector<std::int64_t> before = canvas;
        const int right = std::min(width, desc.Left + desc.Width);
        const int bottom = std::min(height, desc.Top + desc.Height);
        for (int y = desc.Top; y < bottom; ++y) {
            for (int x = desc.Left; x < right; ++x) {
                const int index =
                    saved.RasterBits[static_cast<std::size_t>(y - desc.Top) * desc.Width + (x - desc.Left)];
                if (index == control.TransparentColor) continue;
                VANTREL_FUZZ_CHECK(index < map->ColorCount);
                const GifColorType& c = map->Colors[index];
                canvas[static_cast<std::size_t>(y) * width + x] = (c.Red << 16) | (c.Green << 8) | c.Blue;
            }
        }
        shown.push_back(canvas);
        shown.back().push_back(control.DelayTime);  // the delay as the last entry
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = desc.Top; y < bottom; ++y)
                for (int x = desc.Left; x < right; ++x) canvas[static_cast<std::size_t>(y) * width + x] = -1;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    return shown;
}

}  // namespace vantrel::fuzz

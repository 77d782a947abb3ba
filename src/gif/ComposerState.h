#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gif/OutputOptions.h"
#include "gif/PaletteImage.h"
#include "gif/SizeSearchResult.h"
#include "io/Bytes.h"
#include "io/Error.h"
#include "picture/DecodeResult.h"

namespace vantrel::gif {

// What the composer keeps of one frame's FrameInfo.
struct FrameRecord {
    std::uint16_t delay = 0;  // hundredths of a second
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::uint8_t disposal = 0;
    bool transparency = false;
    std::string comment;  // at most 255 bytes
};

// The image data of a frame's image (minimum code size, LZW sub-blocks, terminator) as
// the stream writer would write it with `interlaced` rows, when it was encoded ahead (on
// a worker thread, while the caller went on); empty when it was not.
struct EncodedImage {
    Bytes data;
    bool interlaced = false;
};

struct Frame {
    FrameRecord record;
    PaletteImage image;
    EncodedImage encoded{};
    // High quality: the frame's pixels (red, green, blue, alpha 255; rows top-down) until
    // the animation's one palette is made when it is written; `image` has only the size.
    Bytes truecolour{};
    bool dithered = false;  // high quality: the palette's error diffusion
    // The image uses the global colour table (the first frame's) instead of its own.
    bool globalColours = false;
};

// The composer state that GifMaker holds between Create and Clear, and that the
// stream writer lays out.
struct ComposerState {
    std::uint16_t logicalWidth = 0;   // 0: not yet known
    std::uint16_t logicalHeight = 0;  // 0: not yet known
    bool loop = true;
    std::uint16_t loopCount = 0;
    std::string comment;  // the animation comment as given; cut at write time
    bool interlace = false;
    OutputOptions output;
    std::vector<Frame> frames;
    // The last failure; nothing after a success. The decoder's cause lies beneath a picture
    // that does not decode (Cause::NotAPicture).
    std::optional<io::Error> lastError;
    // Why the last AddFrame's picture did not decode, when that was its failure (a save
    // after it keeps it).
    std::optional<picture::DecodeCause> lastDecodeCause;
    // How the size limit's search went, at the last write that had one.
    std::optional<SizeSearch> lastSizeSearch;
};

}  // namespace vantrel::gif

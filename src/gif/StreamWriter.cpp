#include "gif/StreamWriter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>

#include "gif/LzwEncoder.h"

namespace vantrel::gif {

namespace {

constexpr std::string_view kSignature = "GIF89a";
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kCommentLabel = 0xFE;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::string_view kLoopingApplication = "NETSCAPE2.0";
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

constexpr int kBits = PaletteImage::kBitsPerPixel;
constexpr std::uint8_t kColourTablePresent = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr std::uint8_t kTableSizeBits = kBits - 1;  // table of 2^(n + 1) entries
constexpr std::size_t kMaxCommentLength = 255;

// A block is assembled here and written in one piece.
class Block {
public:
    void byte(std::uint8_t value) { m_bytes[m_size++] = value; }
    void word(std::uint16_t value) {
        byte(static_cast<std::uint8_t>(value & 0xFF));
        byte(static_cast<std::uint8_t>(value >> 8));
    }
    void text(std::string_view value) {
        for (const char c : value) byte(static_cast<std::uint8_t>(c));
    }
    void colourTable(const std::array<PaletteColour, 256>& colours) {
        for (const PaletteColour& colour : colours) {
            byte(colour.red);
            byte(colour.green);
            byte(colour.blue);
        }
    }
    bool writeTo(OutputSink& sink) const { return sink.write(ByteView(m_bytes.data(), m_size)); }

private:
    // The largest block: image descriptor with its local colour table.
    std::array<std::uint8_t, 10 + 3 * 256> m_bytes{};
    std::size_t m_size = 0;
};

bool writeHeaderAndScreen(const ComposerState& state, OutputSink& sink) {
    Block block;
    block.text(kSignature);
    block.word(state.logicalWidth);
    block.word(state.logicalHeight);
    block.byte(kColourTablePresent | ((kBits - 1) << 4) | kTableSizeBits);  // 0xF7
    block.byte(0);                                                          // background colour index
    block.byte(0);                                                          // pixel aspect ratio: not given
    if (!block.writeTo(sink)) return false;

    Block table;
    table.colourTable(state.frames.front().image.colours);
    return table.writeTo(sink);
}

bool writeLoopingExtension(std::uint16_t loopCount, OutputSink& sink) {
    Block block;
    block.byte(kExtensionIntroducer);
    block.byte(kApplicationLabel);
    block.byte(static_cast<std::uint8_t>(kLoopingApplication.size()));
    block.text(kLoopingApplication);
    block.byte(3);  // sub-block: id 1, loop count
    block.byte(1);
    block.word(loopCount);
    block.byte(0);
    return block.writeTo(sink);
}

bool writeGraphicControl(const FrameRecord& record, OutputSink& sink) {
    Block block;
    block.byte(kExtensionIntroducer);
    block.byte(kGraphicControlLabel);
    block.byte(4);
    block.byte(static_cast<std::uint8_t>(((record.disposal & 7) << 2) | (record.transparency ? 1 : 0)));
    block.word(record.delay);
    block.byte(0);  // transparent colour index: the frame's most frequent colour
    block.byte(0);
    return block.writeTo(sink);
}

bool writeComment(std::string_view comment, OutputSink& sink) {
    if (comment.empty()) return true;
    const std::string_view cut = comment.substr(0, kMaxCommentLength);
    Block block;
    block.byte(kExtensionIntroducer);
    block.byte(kCommentLabel);
    block.byte(static_cast<std::uint8_t>(cut.size()));
    block.text(cut);
    block.byte(0);
    return block.writeTo(sink);
}

enum class ColourTable { Global, Local };

bool writeImageDescriptor(const PaletteImage& image, std::uint16_t left, std::uint16_t top, bool interlace,
                          ColourTable table, OutputSink& sink) {
    Block block;
    block.byte(kImageSeparator);
    block.word(left);
    block.word(top);
    block.word(static_cast<std::uint16_t>(image.width));
    block.word(static_cast<std::uint16_t>(image.height));
    std::uint8_t packed = (interlace ? kInterlaced : 0) | kTableSizeBits;
    if (table == ColourTable::Local) packed |= kColourTablePresent;
    block.byte(packed);
    if (table == ColourTable::Local) block.colourTable(image.colours);
    return block.writeTo(sink);
}

// Rows top-down, or the four passes of interlacing: every 8th row from 0, every 8th from
// 4, every 4th from 2, every 2nd from 1.
bool writePixels(const PaletteImage& image, bool interlace, LzwEncoder& encoder) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::span<const std::uint8_t> indices(image.indices);
    if (!interlace) return encoder.encode(indices) && encoder.finish();
    constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [first, step] : kPasses) {
        for (int y = first; y < image.height; y += step) {
            if (!encoder.encode(indices.subspan(static_cast<std::size_t>(y) * width, width))) return false;
        }
    }
    return encoder.finish();
}

bool writeFrame(const Frame& frame, bool interlace, LzwEncoder& encoder, OutputSink& sink) {
    const FrameRecord& record = frame.record;
    return writeGraphicControl(record, sink) && writeComment(record.comment, sink) &&
           writeImageDescriptor(frame.image, static_cast<std::uint16_t>(record.left),
                                static_cast<std::uint16_t>(record.top), interlace, ColourTable::Local,
                                sink) &&
           writePixels(frame.image, interlace, encoder);
}

// One frame alone: no control block, no comment, no local table, at (0, 0).
bool writeSingleFrame(const Frame& frame, bool interlace, LzwEncoder& encoder, OutputSink& sink) {
    return writeImageDescriptor(frame.image, 0, 0, interlace, ColourTable::Global, sink) &&
           writePixels(frame.image, interlace, encoder);
}

bool writeTrailer(OutputSink& sink) {
    const std::uint8_t trailer = kTrailer;
    return sink.write(ByteView(&trailer, 1));
}

}  // namespace

bool writeGifStream(const ComposerState& state, OutputSink& sink) {
    if (state.frames.empty()) return false;
    std::unique_ptr<LzwEncoder> encoder;
    try {
        encoder = std::make_unique<LzwEncoder>(sink);
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (!writeHeaderAndScreen(state, sink)) return false;
    const bool animated = state.frames.size() >= 2;
    if (animated && state.loop && !writeLoopingExtension(state.loopCount, sink)) return false;
    if (animated) {
        for (const Frame& frame : state.frames) {
            if (!writeFrame(frame, state.interlace, *encoder, sink)) return false;
        }
    } else if (!writeSingleFrame(state.frames.front(), state.interlace, *encoder, sink)) {
        return false;
    }
    return writeComment(state.comment, sink) && writeTrailer(sink);
}

}  // namespace vantrel::gif

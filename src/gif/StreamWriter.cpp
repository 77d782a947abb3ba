#include "gif/StreamWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "gif/InFlight.h"
#include "gif/LossyLzwEncoder.h"
#include "gif/LzwEncoder.h"
#include "gif/OrderedQueue.h"
#include "gif/Parallel.h"
#include "gif/Texts.h"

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
    void colourTable(const std::array<PaletteColour, 256>& colours, int entries = 256) {
        for (const PaletteColour& colour : std::span(colours).first(static_cast<std::size_t>(entries))) {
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
    const std::string_view cut = comment.substr(0, kMaxCommentBytes);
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
    std::uint8_t packed = interlace ? kInterlaced : 0;
    if (table == ColourTable::Local) {
        // A table of 2^(n + 1) entries; the LZW codes keep their 8-bit start either way.
        packed |=
            kColourTablePresent | static_cast<std::uint8_t>(std::countr_zero(unsigned(image.tableSize)) - 1);
    } else {
        packed |= kTableSizeBits;
    }
    block.byte(packed);
    if (table == ColourTable::Local) block.colourTable(image.colours, image.tableSize);
    return block.writeTo(sink);
}

// The four passes of interlacing: every 8th row from 0, every 8th from 4, every 4th from
// 2, every 2nd from 1.
constexpr std::array<std::pair<int, int>, 4> kInterlacePasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// Rows top-down, or the four passes of interlacing.
bool writePixels(const PaletteImage& image, bool interlace, LzwEncoder& encoder) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::span<const std::uint8_t> indices(image.indices);
    encoder.setCodeSize(image.codeSize);
    if (!interlace) return encoder.encode(indices) && encoder.finish();
    for (const auto& [first, step] : kInterlacePasses) {
        for (int y = first; y < image.height; y += step) {
            if (!encoder.encode(indices.subspan(static_cast<std::size_t>(y) * width, width))) return false;
        }
    }
    return encoder.finish();
}

bool writeFrameHeaders(const Frame& frame, bool interlace, OutputSink& sink) {
    const FrameRecord& record = frame.record;
    return writeGraphicControl(record, sink) && writeComment(record.comment, sink) &&
           writeImageDescriptor(frame.image, static_cast<std::uint16_t>(record.left),
                                static_cast<std::uint16_t>(record.top), interlace,
                                frame.globalColours ? ColourTable::Global : ColourTable::Local, sink);
}

// The encoder of the images encoded here, made when the first one needs it: a stream of
// images that were all encoded ahead needs none.
class EncoderOnDemand {
public:
    explicit EncoderOnDemand(OutputSink& sink) : m_sink(sink) {}
    // Null when memory for the encoder cannot be had.
    LzwEncoder* get() {
        if (!m_encoder) {
            try {
                m_encoder = std::make_unique<LzwEncoder>(m_sink);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return m_encoder.get();
    }

private:
    OutputSink& m_sink;
    std::unique_ptr<LzwEncoder> m_encoder;
};

bool writePixels(const PaletteImage& image, bool interlace, EncoderOnDemand& encoder) {
    LzwEncoder* const lzw = encoder.get();
    return lzw != nullptr && writePixels(image, interlace, *lzw);
}

// The frame's image data through the lossy encoder. Its transparent index is taken only
// where it is the exact one, as what it shows is not known here; the differences that
// know it were encoded when they were made (gif/FrameDifference.h).
bool writeLossyPixels(const Frame& frame, bool interlace, int level, OutputSink& sink) {
    const PaletteImage& image = frame.image;
    LossyImage lossy;
    lossy.indices = image.indices;
    lossy.width = image.width;
    lossy.height = image.height;
    lossy.interlaced = interlace;
    lossy.colours =
        std::span(image.colours).first(static_cast<std::size_t>(frame.globalColours ? 256 : image.tableSize));
    lossy.codeSize = image.codeSize;
    lossy.transparentIndex = frame.record.transparency ? 0 : -1;
    return writeLossyImageData(lossy, level, sink);
}

bool encodedAhead(const Frame& frame, bool interlace) {
    return !frame.encoded.data.empty() && frame.encoded.interlaced == interlace;
}

// The image data encoded now: exact, or with the lossy encoder at `lossy` above 0.
bool encodeNow(const Frame& frame, bool interlace, int lossy, EncoderOnDemand& encoder, OutputSink& sink) {
    if (lossy > 0) return writeLossyPixels(frame, interlace, lossy, sink);
    return writePixels(frame.image, interlace, encoder);
}

// The image data, as encoded ahead or encoded now.
bool writeImageData(const Frame& frame, bool interlace, int lossy, EncoderOnDemand& encoder,
                    OutputSink& sink) {
    if (encodedAhead(frame, interlace)) return sink.write(frame.encoded.data);
    return encodeNow(frame, interlace, lossy, encoder, sink);
}

bool writeFrame(const Frame& frame, bool interlace, int lossy, EncoderOnDemand& encoder, OutputSink& sink) {
    return writeFrameHeaders(frame, interlace, sink) && writeImageData(frame, interlace, lossy, encoder, sink);
}

// Images from this many pixels on are worth a worker thread of their own; smaller ones
// share one.
constexpr std::size_t kLzwPixelsPerThread = std::size_t{1} << 15;

// A frame's image data as the workers give it back to the writer.
struct EncodedData {
    enum class Outcome {
        Ahead,      // encoded before the writing began (Frame::encoded)
        Encoded,    // in `sink`
        Failed,     // to be encoded again, in turn
        NotPosted,  // no worker to be had: encoded in turn
    };
    Outcome outcome = Outcome::NotPosted;
    std::unique_ptr<MemorySink> sink;
};

// The image data of the frames of an animation, encoded ahead on the pool's workers:
// up to twice the threads' number of frames, within the budget of kMaxBytesInFlight,
// encoding or encoded ahead of the one being written.
class EncodedFrames {
public:
    EncodedFrames(const ComposerState& state, WorkerPool& pool, int threads)
        : m_state(state), m_pool(pool), m_queue(2 * static_cast<std::size_t>(threads), kMaxBytesInFlight) {}
    // Every task still running finishes before the memory it writes to goes.
    ~EncodedFrames() {
        while (!m_queue.empty()) m_queue.take();
    }
    EncodedFrames(const EncodedFrames&) = delete;
    EncodedFrames& operator=(const EncodedFrames&) = delete;

    // Writes the image data of frame `index` (frames are asked for in order), encoded
    // ahead when that worked, else now, with `encoder`.
    bool write(std::size_t index, EncoderOnDemand& encoder, OutputSink& sink) {
        postAhead(index);
        const Frame& frame = m_state.frames[index];
        if (index >= m_next) return writeImageData(frame, m_state.interlace, m_state.output.lossy, encoder, sink);
        const EncodedData data = m_queue.take();
        switch (data.outcome) {
            case EncodedData::Outcome::Ahead:
                return sink.write(frame.encoded.data);
            case EncodedData::Outcome::Encoded:
                return sink.write(data.sink->bytes());
            case EncodedData::Outcome::Failed:
            case EncodedData::Outcome::NotPosted:
                break;
        }
        return encodeNow(frame, m_state.interlace, m_state.output.lossy, encoder, sink);
    }

private:
    std::size_t pixelsOf(std::size_t index) const { return m_state.frames[index].image.pixelCount(); }

    void postAhead(std::size_t current) {
        while (!m_stopped && m_next < m_state.frames.size()) {
            const bool ahead = encodedAhead(m_state.frames[m_next], m_state.interlace);
            const std::size_t cost = ahead ? 0 : encodedBytesInFlight(pixelsOf(m_next));
            // The frame being written always goes; those after it within the bounds.
            if (m_next > current && !m_queue.hasRoomFor(cost)) break;
            if (ahead) {
                m_queue.push(m_queue.admit(0), EncodedData{EncodedData::Outcome::Ahead, nullptr});
            } else if (!post(m_next, cost)) {
                m_stopped = true;  // no workers: the rest is encoded in turn
            }
            ++m_next;
        }
    }

    // Hands frame `index` to a worker; false (with the frame admitted as not posted) when
    // no worker can be had.
    bool post(std::size_t index, std::size_t cost) {
        // All the memory the worker needs is taken here: the workers stay off the heap.
        std::unique_ptr<MemorySink> room;
        try {
            room = std::make_unique<MemorySink>();
            room->reserve(LzwEncoder::maxImageDataBytes(pixelsOf(index)));
        } catch (const std::bad_alloc&) {
            room.reset();
        }
        const std::size_t admitted = m_queue.admit(room ? cost : 0);
        if (room) {
            // The worker owns the room until it pushes it.
            MemorySink* const target = room.get();
            const auto encode = [this, admitted, target] {
                const Frame& frame = m_state.frames[admitted];
                const bool ok = m_state.output.lossy > 0
                                    ? writeLossyPixels(frame, m_state.interlace, m_state.output.lossy, *target)
                                    : encodeImageData(frame.image, m_state.interlace, *target);
                m_queue.push(admitted,
                             EncodedData{ok ? EncodedData::Outcome::Encoded : EncodedData::Outcome::Failed,
                                         std::unique_ptr<MemorySink>(target)});
            };
            bool posted = false;
            try {
                posted = m_pool.post(encode);
            } catch (const std::bad_alloc&) {
            }
            if (posted) {
                (void)room.release();
                return true;
            }
        }
        m_queue.push(admitted, EncodedData{});
        return false;
    }

    const ComposerState& m_state;
    WorkerPool& m_pool;
    OrderedQueue<EncodedData> m_queue;  // frame i has index i
    std::size_t m_next = 0;             // the next frame to admit
    bool m_stopped = false;             // no workers to be had: no more are admitted
};

bool writeAnimationFrames(const ComposerState& state, WorkerPool* pool, EncoderOnDemand& encoder,
                          OutputSink& sink) {
    const std::size_t count = state.frames.size();
    std::size_t pixels = 0;
    std::size_t toEncode = 0;
    for (const Frame& frame : state.frames) {
        if (encodedAhead(frame, state.interlace)) continue;
        pixels += frame.image.pixelCount();
        ++toEncode;
    }
    const int threads =
        pool == nullptr || toEncode == 0
            ? 1
            : std::min(threadsFor(toEncode, pixels / toEncode, kLzwPixelsPerThread), pool->maxThreads());
    if (threads <= 1) {
        for (const Frame& frame : state.frames) {
            if (!writeFrame(frame, state.interlace, state.output.lossy, encoder, sink)) return false;
        }
        return true;
    }
    std::unique_ptr<EncodedFrames> encoded;
    try {
        encoded = std::make_unique<EncodedFrames>(state, *pool, threads);
    } catch (const std::bad_alloc&) {
        return writeAnimationFrames(state, nullptr, encoder, sink);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!writeFrameHeaders(state.frames[i], state.interlace, sink) || !encoded->write(i, encoder, sink)) {
            return false;
        }
    }
    return true;
}

// One frame alone: no control block, no comment, no local table, at (0, 0).
bool writeSingleFrame(const Frame& frame, bool interlace, int lossy, EncoderOnDemand& encoder,
                      OutputSink& sink) {
    return writeImageDescriptor(frame.image, 0, 0, interlace, ColourTable::Global, sink) &&
           writeImageData(frame, interlace, lossy, encoder, sink);
}

bool writeTrailer(OutputSink& sink) {
    const std::uint8_t trailer = kTrailer;
    return sink.write(ByteView(&trailer, 1));
}

struct ImageToEncode {
    const PaletteImage* image;
    bool interlace;
};

bool encodeImage(LzwEncoder& encoder, void* context) {
    const ImageToEncode& job = *static_cast<const ImageToEncode*>(context);
    return writePixels(*job.image, job.interlace, encoder);
}

}  // namespace

bool encodeImageData(const PaletteImage& image, bool interlace, OutputSink& sink) {
    ImageToEncode job{&image, interlace};
    return LzwEncoder::withEncoderOnStack(sink, encodeImage, &job);
}

bool writeGifStream(const ComposerState& state, OutputSink& sink, WorkerPool* pool) {
    if (state.frames.empty()) return false;
    EncoderOnDemand encoder(sink);

    if (!writeHeaderAndScreen(state, sink)) return false;
    const bool animated = state.frames.size() >= 2;
    if (animated && state.loop && !writeLoopingExtension(state.loopCount, sink)) return false;
    if (animated) {
        if (!writeAnimationFrames(state, pool, encoder, sink)) return false;
    } else if (!writeSingleFrame(state.frames.front(), state.interlace, state.output.lossy, encoder, sink)) {
        return false;
    }
    return writeComment(state.comment, sink) && writeTrailer(sink);
}

}  // namespace vantrel::gif

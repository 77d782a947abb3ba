#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "gif/OutputSink.h"

namespace vantrel::gif {

// The image data of one image: the minimum code size byte (8 unless `codeSize` asks for
// fewer), the LZW code stream of `indices` (already in the order they are stored: rows
// top-down, or interlaced) in sub-blocks of up to 255 bytes, and the block terminator.
// Codes start at one bit above the code size (9 bits), grow to 12 and restart after a
// clear code when the dictionary is full. Every index must be below 2^codeSize. False
// when the sink fails or memory for the encoder cannot be had (nothing is written then).
bool writeImageData(std::span<const std::uint8_t> indices, OutputSink& sink, int codeSize = 8);

// The smallest minimum code size, 2 to 8, whose codes hold every one of `indices`.
int smallestCodeSize(std::span<const std::uint8_t> indices);

// The same encoder fed in pieces, for images whose rows are not stored in the order they
// are encoded (interlacing). The code stream runs on from one piece to the next:
//
//     LzwEncoder encoder(sink);      // writes nothing yet; throws std::bad_alloc
//     encoder.encode(row0); encoder.encode(row8); ...
//     encoder.finish();              // last code, end code, last sub-block, terminator
//
// After finish() the encoder starts the next image with the next encode() or finish().
// An image without pixels gives the clear code and the end code only. Once the sink has
// failed every call returns false and nothing more is written.
//
// The encoded stream goes to the sink in pieces of whole sub-blocks (at most 32 KiB), so
// an image of any size needs only the encoder's own fixed buffers (about 330 KiB, most of
// it the dictionary's hash table).
class LzwEncoder {
public:
    explicit LzwEncoder(OutputSink& sink);
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    bool encode(std::span<const std::uint8_t> pixels);
    bool finish();
    // The minimum code size of the images from the next one on (8 at first; 2 to 8): set
    // between images, where it takes effect; every pixel must be below 2^codeSize.
    void setCodeSize(int codeSize);

    // Calls use(encoder, context) with an encoder whose buffers lie on the calling
    // thread's stack instead of the heap, and gives its result: for worker threads,
    // which have stack to spare and are better kept off the heap. On a thread inside
    // keepBuffersOnStack() the encoder takes the buffers kept there. Never throws.
    static bool withEncoderOnStack(OutputSink& sink, bool (*use)(LzwEncoder&, void*), void* context);

    // Calls run(context) with a set of encoder buffers on the calling thread's stack that
    // every withEncoderOnStack() on this thread uses meanwhile: for a thread that lives
    // long and encodes image after image (a worker of a pool). Each image then finds the
    // dictionary empty, instead of clearing one of its own (256 KiB, on stack the thread
    // may not have touched before). Never throws.
    static void keepBuffersOnStack(void (*run)(void*), void* context);

    // The most bytes the image data of `pixels` pixels can take: every pixel its own
    // 12-bit code, with the clear codes, the end code and the sub-block framing.
    static std::size_t maxImageDataBytes(std::size_t pixels);

    static constexpr int kMinCodeSize = 8;       // the usual one: 256 pixel values
    static constexpr int kSmallestCodeSize = 2;  // the smallest a GIF may state
    static constexpr int kMaxCodeWidth = 12;
    static constexpr int kSubBlockSize = 255;

private:
    struct Buffers;

    LzwEncoder(OutputSink& sink, Buffers* buffers);  // null: buffers of its own
    static Buffers*& keptBuffers();                  // this thread's, or null
    static bool withFreshBuffers(OutputSink& sink, bool (*use)(LzwEncoder&, void*), void* context);
    void start();
    void clearDictionary();
    void emptyEnteredSlots();
    bool flushBlocks(bool last);

    OutputSink& m_sink;
    std::unique_ptr<Buffers> m_ownBuffers;
    Buffers* m_buffers = nullptr;
    bool m_started = false;
    bool m_failed = false;
    std::uint32_t m_string = 0;  // code of the current string S
    std::uint32_t m_nextCode = 0;
    int m_codeSize = kMinCodeSize;
    int m_width = 0;
    std::uint64_t m_bits = 0;  // bit accumulator, least significant bit first
    int m_bitCount = 0;
    std::size_t m_pending = 0;  // code stream bytes waiting in the raw buffer
    bool m_sizeByteWritten = false;
};

}  // namespace vantrel::gif

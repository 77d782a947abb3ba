#include "gif/LzwEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace vantrel::gif {

namespace {

constexpr std::uint32_t kCodeLimit = 1u << LzwEncoder::kMaxCodeWidth;  // 4096: no code at or above

// The codes that depend on the minimum code size: with 8 bits, clear 256, end 257, the
// first entry 258 and 9-bit codes at the start.
constexpr std::uint32_t clearCodeFor(int codeSize) { return 1u << codeSize; }
constexpr std::uint32_t firstFreeCodeFor(int codeSize) { return clearCodeFor(codeSize) + 2; }

// The dictionary maps (prefix code, pixel) to a code. A slot packs the code (top 12 bits)
// above the 20-bit key (prefix << 8 | pixel); every entered code is at least 6 (258 at 8
// bits), so a slot of 0 is empty. Every pixel waits for the look-up before it, so the step from one
// look-up to the next is kept short: a hit's code is one shift away, and the slot is that
// code exclusive-or a spread of the pixel, which is known before the look-up (no
// multiplication on the way). The table is kept sparse (at most 3838 entries between two
// clear codes in 65536 slots, 256 KiB), so a probe past the first slot is rare: that costs
// less than the misses of a smaller, fuller table.
//
// Measured against this loop (photo-like frames, 2560 x 1600 and 144 x 144) and not kept,
// since none was faster on both: selecting by masks instead of branching on hit or miss
// (up to a tenth faster on the large frame, a fifth slower on the small one: the step from
// look-up to look-up grows by the selection); a direct index of the two-pixel strings
// beside the table (where every string after an output code starts; no faster, 128 KiB
// more); prefetching the first and second slots of the string that would start a few
// pixels ahead; 16384 or 32768 slots with the code shifted to the top of the slot (fewer
// cache misses, but the extra probes cost more).
constexpr int kHashBits = 16;  // slotOfCode holds slots in 16 bits
constexpr std::size_t kHashSlots = std::size_t{1} << kHashBits;
constexpr std::uint32_t kHashMask = kHashSlots - 1;
constexpr std::uint32_t kKeyMask = 0xFFFFF;
constexpr int kCodeShift = 20;

// The pixel's part of its slot: a multiplicative spread over all kHashBits bits, so that
// the children of one prefix land far apart.
inline std::uint32_t pixelSpread(std::uint32_t pixel) {
    return (pixel * 0x9E3779B1u) >> (32 - kHashBits);
}

// The code stream collects here until 128 whole sub-blocks are ready; then they go to
// the sink framed by their length bytes in one write.
constexpr std::size_t kBlocksPerWrite = 128;
constexpr std::size_t kRawLimit = kBlocksPerWrite * LzwEncoder::kSubBlockSize;

inline void storeLittleEndian64(std::uint8_t* at, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    std::memcpy(at, &value, sizeof value);
}

// Empties the slots of the codes entered so far, from `firstFree` to below `nextCode`.
inline void emptySlots(std::uint32_t* table, const std::uint16_t* slotOfCode, std::uint32_t firstFree,
                       std::uint32_t nextCode) {
    for (std::uint32_t code = firstFree; code < nextCode; ++code) table[slotOfCode[code]] = 0;
}

}  // namespace

struct LzwEncoder::Buffers {
    std::array<std::uint32_t, kHashSlots> table;
    // The slot each entered code went to, so that a clear empties only those (at most
    // 3838 between two clear codes) instead of the whole table.
    std::array<std::uint16_t, kCodeLimit> slotOfCode;
    // Room for one more 64-bit store past the limit.
    std::array<std::uint8_t, kRawLimit + 16> raw;
    // Size byte, whole blocks, a partial block with its length byte, terminator.
    std::array<std::uint8_t, 1 + (kBlocksPerWrite + 1) * 256 + 1> framed;
    // Whether every slot of `table` is 0 (the arrays above start out holding anything).
    // An encoder leaves the table empty when it goes, as each clear empties only the
    // slots it entered, so that buffers used again by the next encoder need no clearing.
    bool tableEmpty = false;
    bool inUse = false;  // kept buffers (keepBuffersOnStack) held by an encoder
};

LzwEncoder::Buffers*& LzwEncoder::keptBuffers() {
    // Plain pointer: nothing to construct or destroy for a thread that never keeps any.
    static thread_local Buffers* kept = nullptr;
    return kept;
}

LzwEncoder::LzwEncoder(OutputSink& sink) : LzwEncoder(sink, nullptr) {}

LzwEncoder::LzwEncoder(OutputSink& sink, Buffers* buffers) : m_sink(sink), m_buffers(buffers) {
    if (m_buffers == nullptr) {
        m_ownBuffers.reset(new Buffers);
        m_buffers = m_ownBuffers.get();
    }
    if (!m_buffers->tableEmpty) {
        m_buffers->table.fill(0);
        m_buffers->tableEmpty = true;
    }
    m_nextCode = firstFreeCodeFor(m_codeSize);  // nothing entered yet
}

LzwEncoder::~LzwEncoder() {
    if (m_ownBuffers) return;
    // Borrowed buffers go back with their table empty. An encode() stopped by the sink's
    // failure may not have noted its last entries: the next encoder clears them all.
    if (m_failed) {
        m_buffers->tableEmpty = false;
    } else {
        emptyEnteredSlots();
    }
}

std::size_t LzwEncoder::maxImageDataBytes(std::size_t pixels) {
    // A code for each pixel at most, a clear code at the start and after every 3838
    // entries (one per code; more entries at smaller code sizes), the end code.
    const std::size_t codes = pixels + pixels / (kCodeLimit - firstFreeCodeFor(kMinCodeSize)) + 3;
    const std::size_t stream = (codes * kMaxCodeWidth + 7) / 8;
    const std::size_t blocks = (stream + kSubBlockSize - 1) / kSubBlockSize;
    return 1 + stream + blocks + 1;  // size byte, data with length bytes, terminator
}

// Out of line, so that a caller that finds kept buffers does not set aside (and, where
// the compiler probes large frames, touch) the stack for a second set.
[[gnu::noinline]] bool LzwEncoder::withFreshBuffers(OutputSink& sink, bool (*use)(LzwEncoder&, void*),
                                                    void* context) {
    Buffers buffers;
    LzwEncoder encoder(sink, &buffers);
    return use(encoder, context);
}

bool LzwEncoder::withEncoderOnStack(OutputSink& sink, bool (*use)(LzwEncoder&, void*), void* context) {
    Buffers* const kept = keptBuffers();
    // An encoder made while another holds the kept buffers (one image encoded inside
    // another's use) takes buffers of its own.
    if (kept == nullptr || kept->inUse) return withFreshBuffers(sink, use, context);
    kept->inUse = true;
    bool result = false;
    {
        LzwEncoder encoder(sink, kept);
        result = use(encoder, context);
    }
    kept->inUse = false;
    return result;
}

void LzwEncoder::keepBuffersOnStack(void (*run)(void*), void* context) {
    Buffers buffers;  // cleared by the first encoder that takes them
    Buffers*& kept = keptBuffers();
    Buffers* const outer = kept;
    kept = &buffers;
    run(context);
    kept = outer;
}

void LzwEncoder::emptyEnteredSlots() {
    const std::uint32_t firstFree = firstFreeCodeFor(m_codeSize);
    emptySlots(m_buffers->table.data(), m_buffers->slotOfCode.data(), firstFree, m_nextCode);
    m_nextCode = firstFree;
}

void LzwEncoder::clearDictionary() {
    emptyEnteredSlots();
    m_width = m_codeSize + 1;
}

void LzwEncoder::setCodeSize(int codeSize) {
    if (m_started || codeSize == m_codeSize) return;
    emptyEnteredSlots();  // what is entered was entered under the codes of the old size
    m_codeSize = std::clamp(codeSize, kSmallestCodeSize, kMinCodeSize);
    m_nextCode = firstFreeCodeFor(m_codeSize);
}

void LzwEncoder::start() {
    clearDictionary();
    m_bits = clearCodeFor(m_codeSize);
    m_bitCount = m_width;
    m_pending = 0;
    m_sizeByteWritten = false;
    m_started = true;
}

bool LzwEncoder::flushBlocks(bool last) {
    std::uint8_t* out = m_buffers->framed.data();
    const std::uint8_t* raw = m_buffers->raw.data();
    std::size_t size = 0;
    if (!m_sizeByteWritten) {
        out[size++] = static_cast<std::uint8_t>(m_codeSize);
        m_sizeByteWritten = true;
    }
    const std::size_t whole = m_pending / kSubBlockSize;
    for (std::size_t block = 0; block < whole; ++block) {
        out[size++] = kSubBlockSize;
        std::memcpy(out + size, raw + block * kSubBlockSize, kSubBlockSize);
        size += kSubBlockSize;
    }
    std::size_t rest = m_pending - whole * kSubBlockSize;
    if (last) {
        if (rest > 0) {
            out[size++] = static_cast<std::uint8_t>(rest);
            std::memcpy(out + size, raw + whole * kSubBlockSize, rest);
            size += rest;
            rest = 0;
        }
        out[size++] = 0;  // block terminator
    } else {
        std::memmove(m_buffers->raw.data(), raw + whole * kSubBlockSize, rest);
    }
    m_pending = rest;
    if (!m_sink.write(ByteView(out, size))) m_failed = true;
    return !m_failed;
}

bool LzwEncoder::encode(std::span<const std::uint8_t> pixels) {
    if (m_failed) return false;
    if (pixels.empty()) return true;
    std::size_t i = 0;
    if (!m_started) {
        start();
        m_string = pixels[0];
        i = 1;
    }

    std::uint32_t* const table = m_buffers->table.data();
    std::uint16_t* const slotOfCode = m_buffers->slotOfCode.data();
    std::uint8_t* const raw = m_buffers->raw.data();
    std::uint32_t string = m_string;
    std::uint32_t nextCode = m_nextCode;
    int width = m_width;
    std::uint64_t bits = m_bits;
    int bitCount = m_bitCount;
    std::size_t pending = m_pending;
    const std::uint32_t clearCode = clearCodeFor(m_codeSize);
    const std::uint32_t firstFree = firstFreeCodeFor(m_codeSize);
    const int startWidth = m_codeSize + 1;

    // The whole bytes go out after every code (one 64-bit store), so that at most 7 bits
    // stay behind and no branch waits on how many there are.
    const auto putCode = [&](std::uint32_t code, int codeWidth) {
        bits |= std::uint64_t{code} << bitCount;
        bitCount += codeWidth;
        storeLittleEndian64(raw + pending, bits);
        pending += static_cast<std::size_t>(bitCount >> 3);
        bits >>= bitCount & ~7;
        bitCount &= 7;
    };

    const std::size_t count = pixels.size();
    const std::uint8_t* const data = pixels.data();
    for (; i < count; ++i) {
        const std::uint32_t pixel = data[i];
        const std::uint32_t key = (string << 8) | pixel;
        std::uint32_t slot = string ^ pixelSpread(pixel);
        std::uint32_t entry;
        while ((entry = table[slot]) != 0 && (entry & kKeyMask) != key) slot = (slot + 1) & kHashMask;
        if (entry != 0) {
            string = entry >> kCodeShift;
            continue;
        }

        putCode(string, width);
        std::uint32_t entered = kCodeLimit;
        if (nextCode < kCodeLimit) {
            table[slot] = (nextCode << kCodeShift) | key;
            slotOfCode[nextCode] = static_cast<std::uint16_t>(slot);
            entered = nextCode++;
        }
        if (entered == (1u << width)) {
            if (width < kMaxCodeWidth) {
                ++width;
            } else {
                putCode(clearCode, width);
                emptySlots(table, slotOfCode, firstFree, nextCode);
                nextCode = firstFree;
                width = startWidth;
            }
        }
        string = pixel;

        if (pending >= kRawLimit) {
            m_pending = pending;
            if (!flushBlocks(false)) return false;
            pending = m_pending;
        }
    }

    m_string = string;
    m_nextCode = nextCode;
    m_width = width;
    m_bits = bits;
    m_bitCount = bitCount;
    m_pending = pending;
    return true;
}

bool LzwEncoder::finish() {
    if (m_failed) return false;
    const bool hadPixels = m_started;
    if (!m_started) start();

    // The last string and the end code, both at the width in force after the last entry.
    std::uint8_t* const raw = m_buffers->raw.data();
    const auto putCode = [&](std::uint32_t code) {
        m_bits |= std::uint64_t{code} << m_bitCount;
        m_bitCount += m_width;
        while (m_bitCount >= 8) {
            raw[m_pending++] = static_cast<std::uint8_t>(m_bits);
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    };
    if (hadPixels) putCode(m_string);
    putCode(clearCodeFor(m_codeSize) + 1);  // the end code
    if (m_bitCount > 0) raw[m_pending++] = static_cast<std::uint8_t>(m_bits);  // unused high bits zero
    m_bits = 0;
    m_bitCount = 0;

    m_started = false;
    return flushBlocks(true);
}

bool writeImageData(std::span<const std::uint8_t> indices, OutputSink& sink, int codeSize) {
    std::unique_ptr<LzwEncoder> encoder;
    try {
        encoder = std::make_unique<LzwEncoder>(sink);
    } catch (const std::bad_alloc&) {
        return false;
    }
    encoder->setCodeSize(codeSize);
    return encoder->encode(indices) && encoder->finish();
}

int smallestCodeSize(std::span<const std::uint8_t> indices) {
    std::uint8_t all = 0;
    for (const std::uint8_t index : indices) all |= index;
    return std::max(LzwEncoder::kSmallestCodeSize, static_cast<int>(std::bit_width(unsigned{all})));
}

}  // namespace vantrel::gif

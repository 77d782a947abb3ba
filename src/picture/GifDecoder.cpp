#include "picture/GifDecoder.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/ByteReader.h"
#include "picture/DecodeCost.h"

namespace vantrel::picture {

namespace {

// The LZW minimum code size a GIF may state: 8 bits per pixel at most. giflib takes up
// to 11, which gives codes that do not fit its pixel bytes.
constexpr int kMinCodeSize = 1;
constexpr int kMaxCodeSize = 8;

// One LZW code adds at most one string of the dictionary, which has 4096 entries, to the
// pixels; a code takes at least (minimum code size + 1) bits. So an image claiming more
// pixels than its remaining bytes can hold is cut short, and is refused before any
// allocation.
constexpr std::uint64_t kMaxPixelsPerCode = 4096;

// Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
constexpr int kInterlaceStart[] = {0, 4, 2, 1};
constexpr int kInterlaceStep[] = {8, 8, 4, 2};

struct Source {
    ByteView bytes;
    std::size_t position = 0;
    std::uint8_t lastByte = 0;  // the last byte giflib read
    bool ranOut = false;        // giflib asked for more bytes than were left
};

int readFromMemory(GifFileType* gif, GifByteType* target, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    if (count <= 0) return 0;
    const std::size_t available = source->bytes.size() - source->position;
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(count), available);
    if (taken < static_cast<std::size_t>(count)) source->ranOut = true;
    if (taken == 0) return 0;
    std::memcpy(target, source->bytes.data() + source->position, taken);
    source->position += taken;
    source->lastByte = target[taken - 1];
    return static_cast<int>(taken);
}

// The image data's sub-blocks as one run of bits, least significant first.
class CodeReader {
public:
    CodeReader(ByteView bytes, std::size_t position) : m_bytes(bytes), m_position(position) {}

    // False when the sub-blocks end (a zero-length block, or the end of the file) first.
    bool read(int width, int& code) {
        while (m_count < width) {
            if (m_blockLeft == 0) {
                if (m_position >= m_bytes.size()) return false;
                m_blockLeft = m_bytes[m_position++];
                if (m_blockLeft == 0) return false;
            }
            if (m_position >= m_bytes.size()) return false;
            m_bits |= static_cast<std::uint32_t>(m_bytes[m_position++]) << m_count;
            m_count += 8;
            --m_blockLeft;
        }
        code = static_cast<int>(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_count -= width;
        return true;
    }

private:
    ByteView m_bytes;
    std::size_t m_position;
    std::size_t m_blockLeft = 0;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

// giflib decodes a code that is not in the dictionary yet into whatever its tables
// hold. So before it decodes, the codes are walked here, with the dictionary's sizes
// and code widths kept as a decoder keeps them (a full dictionary stays in use until a
// clear code, which a stream need not send), up to the image's last pixel: a code past
// the dictionary, a first code after a clear that is not a pixel, or data that ends
// before the last pixel refuse the picture.
std::optional<DecodeCause> checkLzwCodes(ByteView bytes, std::size_t position, int minCodeSize,
                                         std::uint64_t pixels) {
    constexpr int kMaxWidth = 12;
    constexpr int kDictionarySize = 1 << kMaxWidth;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    // Pixels each dictionary entry stands for; entries below `clear` are single pixels.
    std::vector<std::uint16_t> length(kDictionarySize, 1);

    // As giflib counts: `running` goes up by one with every code read until it passes
    // the dictionary's size; running - 2 is then the entry that code completes, and the
    // codes widen by a bit when `running` passes 2^width.
    int width = 0;
    int running = 0;
    int previous = -1;  // the last code, -1 at the start and after a clear
    auto reset = [&] {
        width = minCodeSize + 1;
        running = end + 1;
        previous = -1;
    };
    auto advance = [&] {
        if (running > kDictionarySize) return false;  // full: the dictionary stays as it is
        ++running;
        if (running > (1 << width) && width < kMaxWidth) ++width;
        return true;
    };

    CodeReader reader(bytes, position);
    reset();
    std::uint64_t decoded = 0;
    while (decoded < pixels) {
        int code = 0;
        if (!reader.read(width, code)) return DecodeCause::GifDataCut;
        if (code == clear) {
            reset();
            continue;
        }
        if (code == end) return DecodeCause::GifEndCodeEarly;
        const bool defines = advance();
        if (previous < 0) {
            if (code >= clear) return DecodeCause::GifCodePastTable;  // nothing to refer to yet
            decoded += 1;
            previous = code;
            continue;
        }
        const int completed = running - 2;
        if (code > completed) return DecodeCause::GifCodePastTable;
        // The previous string and one more pixel; when code == completed that pixel is
        // the first of the previous string, so the length is the same either way.
        if (defines) length[completed] = static_cast<std::uint16_t>(length[previous] + 1);
        decoded += length[code];
        previous = code;
    }
    return std::nullopt;
}

struct CloseGif {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

// The image descriptor after its separator: left, top, width, height (words), then the
// flags, whose top bit announces a local colour table of 2^(low three bits + 1) entries.
constexpr std::size_t kDescriptorBytes = 9;
constexpr std::uint8_t kLocalTableFlag = 0x80;
constexpr std::uint8_t kTableSizeBits = 0x07;

// Where the LZW minimum code size of the image whose descriptor starts at `at` lies.
std::size_t codeSizePosition(ByteView bytes, std::size_t at) {
    const std::uint8_t flags = bytes[at + kDescriptorBytes - 1];
    const std::size_t table = (flags & kLocalTableFlag) ? 3u << ((flags & kTableSizeBits) + 1) : 0;
    return at + kDescriptorBytes + table;
}

// Skips extensions (graphic control, comments, application blocks) up to the first
// image descriptor, and reads that. Refused at the trailer or on damage.
std::optional<DecodeCause> readFirstImageDescriptor(GifFileType* gif, const Source& source) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return DecodeCause::GifBlocksDamaged;
        switch (record) {
            case IMAGE_DESC_RECORD_TYPE: {
                const std::size_t at = source.position;
                if (DGifGetImageDesc(gif) != GIF_ERROR) return std::nullopt;
                // giflib refuses a code size above 8 as it reads it, the last byte it took.
                const bool readCodeSize = source.position > at + kDescriptorBytes - 1 &&
                                          source.position == codeSizePosition(source.bytes, at) + 1;
                return readCodeSize ? DecodeCause::GifCodeSize : DecodeCause::GifImageDescriptor;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return DecodeCause::GifBlocksDamaged;
                while (block != nullptr) {
                    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return DecodeCause::GifBlocksDamaged;
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
                return DecodeCause::GifNoImage;
            default:
                return DecodeCause::GifBlocksDamaged;  // an unknown record
        }
    }
}

// Decodes the image's rows (in interlaced order when flagged) into `image`; every index
// must name an entry of `colours`.
std::optional<DecodeCause> readImageData(GifFileType* gif, const ColorMapObject& colours, Image& image) {
    const int width = image.width();
    const int height = image.height();
    std::vector<GifPixelType> line;
    try {
        line.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    const bool interlaced = gif->Image.Interlace;
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = interlaced ? kInterlaceStart[pass] : 0;
        const int step = interlaced ? kInterlaceStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return DecodeCause::GifDataCut;
            std::uint8_t* target = image.row(y);
            for (int x = 0; x < width; ++x, target += 3) {
                const int index = line[x];
                if (index >= colours.ColorCount) return DecodeCause::GifIndexPastTable;
                const GifColorType& colour = colours.Colors[index];
                target[0] = colour.Blue;
                target[1] = colour.Green;
                target[2] = colour.Red;
            }
        }
    }
    return std::nullopt;
}

// The headers up to the first image's code size: the screen descriptor, the extensions
// and the image descriptor, checked, with the image's size against the limits.
std::optional<DecodeCause> readHeaders(GifHandle& gif, Source& source) {
    int error = 0;
    // DGifOpen reads the screen descriptor and the global colour table only; nothing is
    // allocated by the screen's size.
    gif.reset(DGifOpen(&source, readFromMemory, &error));
    if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? DecodeCause::OutOfMemory : DecodeCause::GifHeaderCut;
    if (const auto cause = readFirstImageDescriptor(gif.get(), source)) return *cause;

    // giflib has just read the LZW minimum code size, the byte after the descriptor and
    // the local colour table.
    const int codeSize = source.lastByte;
    if (codeSize < kMinCodeSize || codeSize > kMaxCodeSize) return DecodeCause::GifCodeSize;

    // The image at its own size, wherever it lies on the logical screen (inside, partly
    // outside or beyond it): the screen is a frame for animation and says nothing of
    // what the first image shows.
    return limitsCause(gif->Image.Width, gif->Image.Height);
}

}  // namespace

std::optional<DecodeCause> gifHeadRefusal(ByteView head) {
    Source source{head};
    GifHandle gif;
    const std::optional<DecodeCause> cause = readHeaders(gif, source);
    // A refusal at the head's end says nothing of the file, nor does memory.
    if (source.ranOut || cause == DecodeCause::OutOfMemory) return std::nullopt;
    return cause;
}

Decoded decodeGif(ByteView bytes) {
    Source source{bytes};
    GifHandle gif;
    if (const auto cause = readHeaders(gif, source)) return *cause;
    const int codeSize = source.lastByte;
    const GifImageDesc& descriptor = gif->Image;
    const std::uint64_t remainingBits = static_cast<std::uint64_t>(bytes.size() - source.position) * 8;
    const std::uint64_t pixels = static_cast<std::uint64_t>(descriptor.Width) * descriptor.Height;
    if (pixels > remainingBits / (codeSize + 1) * kMaxPixelsPerCode) return DecodeCause::GifDataCut;

    const ColorMapObject* colours = descriptor.ColorMap ? descriptor.ColorMap : gif->SColorMap;
    if (!colours || colours->ColorCount < 1 || !colours->Colors) return DecodeCause::GifNoColourTable;
    if (const auto cause = checkLzwCodes(bytes, source.position, codeSize, pixels)) return *cause;

    // Opaque: a transparent index in the graphic control block is not applied.
    auto image = createImage(descriptor.Width, descriptor.Height);
    if (!image) return image;
    if (const auto cause = readImageData(gif.get(), *colours, *image)) return *cause;
    return image;
}

// Decoded whole: the picture and its indices.
std::uint64_t gifDecodeCost(ByteView bytes, bool /*whole: decoded whole always*/) {
    ByteReader reader(bytes);
    const cost::Size screen{reader.u16(6), reader.u16(8)};
    return reader.failed() ? 0 : screen.pixels() * (cost::kPictureBytes + 1);
}

}  // namespace vantrel::picture

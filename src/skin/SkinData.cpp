/*
 * Turns the bytes of a skin file into a VantrelSkinLook and a look back into bytes. Parsing checks
 * the file header, walks the blocks by their declared lengths, and uses a table to match each tag
 * to its payload size and reader function. Those functions pull fields in file order through a
 * FieldReader, which keeps the first error; any error means that no look is returned. Encoding
 * writes the same blocks with the same field order, so a change to the layout has to be made in
 * the size constant, the reader function and the encoder together.
 */
#include "skin/SkinData.h"

#include <array>
#include <cstring>
#include <string_view>

namespace vantrel::skin {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'.', 'S', 'H', 'E'};
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kBlockHeaderSize = 8;

using Tag = std::array<char, 4>;
constexpr Tag kCaptionTag{'C', 'A', 'P', 'T'};
constexpr Tag kBorderTag{'B', 'R', 'D', 'R'};
constexpr Tag kCloseBoxTag{'C', 'L', 'O', 'S'};
constexpr Tag kButtonsTag{'B', 'U', 'T', 'N'};
constexpr Tag kPictureFrameTag{'P', 'I', 'C', 'F'};
constexpr Tag kAeroTag{'A', 'E', 'R', 'O'};

// Each size is the sum of what the matching read function takes: the caption has 6 metrics, 2
// reserved bytes and 8 colours of 4 bytes, 6 + 2 + 32 = 40; the buttons have 1 + 3 + 11 * 4 = 48.
// FieldReader does no bounds check of its own, so a size smaller than the fields read would let it
// run past the payload.
constexpr std::uint32_t kCaptionSize = 40;
constexpr std::uint32_t kBorderSize = 20;
constexpr std::uint32_t kCloseBoxSize = 20;
constexpr std::uint32_t kButtonsSize = 48;
constexpr std::uint32_t kPictureFrameSize = 4;
constexpr std::uint32_t kAeroSize = 8;

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted by
// 24 would not fit a signed int. The bytes 78 56 34 12 give 0x12345678 whatever the machine's byte
// order or the alignment of p.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the fields of one block's payload, whose length the caller has checked; the first
// bad field fails the block and the reader stays failed.
class FieldReader {
public:
    // The error text doubles as the failed state, so it must be empty at the start and must
    // outlive the reader.
    FieldReader(std::span<const std::uint8_t> payload, std::string& error)
        : m_payload(payload), m_error(error) {}

    bool failed() const { return !m_error.empty(); }

    // A u8 metric within [low, high].
    std::int32_t metric(std::string_view name, int low, int high) {
        // After an earlier failure this is 0 without any byte being taken, and the range check is
        // skipped, so callers can read field after field and test failed() once at the end.
        const int value = byte();
        if (!failed() && (value < low || value > high))
            fail(std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
                 ".." + std::to_string(high));
        return value;
    }
    void reserved(std::size_t count) {
        for (std::size_t i = 0; i < count && !failed(); ++i)
            if (byte() != 0) fail("a reserved byte is not 0");
    }
    std::uint32_t colour(std::string_view name) {
        if (failed()) return 0;
        const std::uint32_t value = readU32(take(4));
        // Any bit above the low 24 fails: 0x01000000 is refused, 0x00FFFFFF is the largest colour
        // accepted.
        if (value > 0x00FFFFFFu) fail(std::string(name) + " has a non-zero top byte");
        return value;
    }

private:
    int byte() {
        if (failed()) return 0;
        return *take(1);
    }
    // The length was checked against the block's size, so this never runs past the end.
    const std::uint8_t* take(std::size_t count) {
        const std::uint8_t* p = m_payload.data() + m_position;
        m_position += count;
        return p;
    }
    void fail(std::string what) {
        // Only the first message is kept; it names the field where the trouble began.
        if (!failed()) m_error = std::move(what);
    }

    std::span<const std::uint8_t> m_payload;
    std::size_t m_position = 0;
    std::string& m_error;
};

// The order of the calls is the file layout, since each one moves the reader on. Swapping two
// lines would load the fields from each other's bytes.
void readCaption(FieldReader& in, VantrelSkinLook& look) {
    look.captionHeight =
        in.metric("caption height", VANTREL_SKIN_CAPTION_HEIGHT_MIN, VANTREL_SKIN_CAPTION_HEIGHT_MAX);
    look.iconSize = in.metric("icon size", 0, VANTREL_SKIN_ICON_SIZE_MAX);
    look.iconLeft = in.metric("icon left", 0, VANTREL_SKIN_ICON_LEFT_MAX);
    look.textGap = in.metric("text gap", 0, VANTREL_SKIN_TEXT_GAP_MAX);
    look.captionGradient =
        in.metric("caption gradient", VANTREL_SKIN_GRADIENT_VERTICAL, VANTREL_SKIN_GRADIENT_HORIZONTAL);
    look.captionBold = in.metric("bold caption", 0, 1);
    in.reserved(2);
    look.captionStart = in.colour("caption start");
    look.captionMiddle = in.colour("caption middle");
    look.captionEnd = in.colour("caption end");
    look.captionText = in.colour("caption text");
    look.inactiveCaptionStart = in.colour("inactive caption start");
    look.inactiveCaptionMiddle = in.colour("inactive caption middle");
    look.inactiveCaptionEnd = in.colour("inactive caption end");
    look.inactiveCaptionText = in.colour("inactive caption text");
}

void readBorder(FieldReader& in, VantrelSkinLook& look) {
    look.borderWidth =
        in.metric("border width", VANTREL_SKIN_BORDER_WIDTH_MIN, VANTREL_SKIN_BORDER_WIDTH_MAX);
    in.reserved(3);
    look.border = in.colour("border");
    look.borderInner = in.colour("inner border");
    look.inactiveBorder = in.colour("inactive border");
    look.inactiveBorderInner = in.colour("inactive inner border");
}

void readCloseBox(FieldReader& in, VantrelSkinLook& look) {
    look.closeBoxWidth =
        in.metric("close box width", VANTREL_SKIN_CLOSE_WIDTH_MIN, VANTREL_SKIN_CLOSE_WIDTH_MAX);
    look.closeGlyphSize =
        in.metric("close glyph size", VANTREL_SKIN_CLOSE_GLYPH_MIN, VANTREL_SKIN_CLOSE_GLYPH_MAX);
    in.reserved(2);
    look.closeHover = in.colour("close hover");
    look.closePressed = in.colour("close pressed");
    look.closeGlyph = in.colour("close glyph");
    look.inactiveCloseGlyph = in.colour("inactive close glyph");
}

void readButtons(FieldReader& in, VantrelSkinLook& look) {
    look.buttonRadius = in.metric("button radius", 0, VANTREL_SKIN_BUTTON_RADIUS_MAX);
    in.reserved(3);
    look.buttonFaceTop = in.colour("button face top");
    look.buttonFaceBottom = in.colour("button face bottom");
    look.buttonBorder = in.colour("button border");
    look.buttonText = in.colour("button text");
    look.buttonHoverFaceTop = in.colour("button hover face top");
    look.buttonHoverFaceBottom = in.colour("button hover face bottom");
    look.buttonHoverBorder = in.colour("button hover border");
    look.buttonPressedFace = in.colour("button pressed face");
    look.buttonFocusRing = in.colour("button focus ring");
    look.buttonDisabledFace = in.colour("button disabled face");
    look.buttonDisabledText = in.colour("button disabled text");
}

void readPictureFrame(FieldReader& in, VantrelSkinLook& look) {
    look.pictureFrame = in.colour("picture frame");
}

void readAero(FieldReader& in, VantrelSkinLook& look) {
    look.glow = in.colour("glow");
    look.sheen = in.colour("sheen");
}

// Ties a tag to the exact payload length and to the function that consumes that many bytes.
struct BlockKind {
    Tag tag;
    std::uint32_t size;
    void (*read)(FieldReader&, VantrelSkinLook&);
};

// A position in this table is also the index into the seen flags of parseSkinData, and the first
// entry not seen is the one reported as missing.
constexpr std::array<BlockKind, 6> kBlocks{{
    {kCaptionTag, kCaptionSize, readCaption},
    {kBorderTag, kBorderSize, readBorder},
    {kCloseBoxTag, kCloseBoxSize, readCloseBox},
    {kButtonsTag, kButtonsSize, readButtons},
    {kPictureFrameTag, kPictureFrameSize, readPictureFrame},
    {kAeroTag, kAeroSize, readAero},
}};

std::string tagText(const std::uint8_t* p) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        // The tag comes straight from the file, so bytes outside printable ASCII become '?' to
        // keep the message readable: 'C', 'A', 0, 'T' shows as "CA?T". The two comparisons work
        // whether char is signed or not.
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

SkinParseResult failure(std::string what) {
    return SkinParseResult{std::nullopt, std::move(what)};
}

// ---- writing ----

class Writer {
public:
    // Only the low byte is kept, so a value has to be within 0 to 255 beforehand; 300 would be
    // stored as 44.
    void u8(int value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(unsigned value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    // Lowest byte first, to match readU32: 0x00112233 is written as 33 22 11 00.
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) u8((value >> shift) & 0xFF);
    }
    void zeros(int count) {
        for (int i = 0; i < count; ++i) u8(0);
    }
    void tag(const Tag& tag) {
        for (const char c : tag) u8(static_cast<unsigned char>(c));
    }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The length goes out before the payload exists, so the caller states it up front. Setting the end
// to start + size pads or cuts the payload to that length, which keeps the next block where a
// reader will look for it.
void writeBlock(Writer& out, const Tag& tag, std::uint32_t size, auto writePayload) {
    out.tag(tag);
    out.u32(size);
    const std::size_t start = out.bytes().size();
    writePayload();
    // A payload that does not fill its declared size is a fault of this writer.
    out.bytes().resize(start + size, 0);
}

}  // namespace

SkinParseResult parseSkinData(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxSkinFileSize) return failure("the file is larger than 64 KiB");
    // Has to come before the signature, version and count are read, as they take up bytes 0 to 7.
    if (bytes.size() < kHeaderSize) return failure("the file is shorter than its header");
    if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return failure("no .SHE signature");
    const std::uint16_t version = readU16(bytes.data() + 4);
    if (version != kSkinFormatVersion) return failure("version " + std::to_string(version) + " is not 1");
    const std::uint16_t blockCount = readU16(bytes.data() + 6);
    if (blockCount > kMaxSkinBlocks) return failure("more than 64 blocks");

    VantrelSkinLook look{};
    look.size = sizeof look;
    // One flag per entry of kBlocks, used to refuse a repeated block and, after the loop, to find
    // a missing one.
    std::array<bool, kBlocks.size()> seen{};
    std::size_t position = kHeaderSize;
    for (std::uint16_t block = 0; block < blockCount; ++block) {
        // The position never passes the end of the data, so this subtraction cannot wrap below
        // zero.
        if (bytes.size() - position < kBlockHeaderSize) return failure("a block header runs past the end");
        const std::uint8_t* header = bytes.data() + position;
        const std::uint32_t length = readU32(header + 4);
        position += kBlockHeaderSize;
        // The length is compared with what is left instead of being added to the position first,
        // so a length such as 0xFFFFFFFF cannot overflow the sum.
        if (length > bytes.size() - position)
            return failure("block " + tagText(header) + " runs past the end");
        const std::span<const std::uint8_t> payload = bytes.subspan(position, length);
        // Moving on before the tag is looked up means that a block with an unknown tag is stepped
        // over by its length alone. Such a block still counts towards the block count, and it may
        // appear more than once.
        position += length;

        for (std::size_t kind = 0; kind < kBlocks.size(); ++kind) {
            if (std::memcmp(header, kBlocks[kind].tag.data(), 4) != 0) continue;
            if (seen[kind]) return failure("block " + tagText(header) + " appears twice");
            seen[kind] = true;
            // This is the check FieldReader relies on; the read function must not run before it.
            if (length != kBlocks[kind].size)
                return failure("block " + tagText(header) + " is " + std::to_string(length) + " bytes, not " +
                               std::to_string(kBlocks[kind].size));
            std::string error;
            FieldReader in(payload, error);
            // The look is filled in as the fields are read, so after a failure it holds partial
            // values; it is dropped then and only the error text goes back.
            kBlocks[kind].read(in, look);
            if (in.failed()) return failure(error);
            break;
        }
        // Any other tag: a block of a later version, skipped.
    }
    // The count and the lengths together must account for the whole file. With just the six known
    // blocks that is 8 + 6 * 8 + 140 = 196 bytes.
    if (position != bytes.size()) return failure("bytes follow the last block");
    // A header with a block count of 0 and nothing after it passes the loop and the length check,
    // and is refused here with "block CAPT is missing".
    for (std::size_t kind = 0; kind < kBlocks.size(); ++kind) {
        // The tag has no terminating zero, so its length is given explicitly.
        if (!seen[kind]) return failure("block " + std::string(kBlocks[kind].tag.data(), 4) + " is missing");
    }
    return SkinParseResult{look, {}};
}

// Ranges are not checked here: a look with a metric out of range still gives a file, which
// parseSkinData then refuses. The size field of the look is not written, as the parser sets it
// itself.
std::vector<std::uint8_t> encodeSkinData(const VantrelSkinLook& look) {
    Writer out;
    for (const std::uint8_t c : kMagic) out.u8(c);
    out.u16(kSkinFormatVersion);
    // The count comes from the table of the reader, so there must be one writeBlock call below for
    // each entry of kBlocks.
    out.u16(static_cast<unsigned>(kBlocks.size()));
    // The lambda runs inside writeBlock right after the tag and length are out, so its captures by
    // reference are still alive.
    writeBlock(out, kCaptionTag, kCaptionSize, [&] {
        out.u8(look.captionHeight);
        out.u8(look.iconSize);
        out.u8(look.iconLeft);
        out.u8(look.textGap);
        out.u8(look.captionGradient);
        out.u8(look.captionBold);
        out.zeros(2);
        // The colours must be listed in the order in which readCaption takes them; the same holds
        // between each block below and its read function.
        for (const std::uint32_t c : {look.captionStart, look.captionMiddle, look.captionEnd,
                                      look.captionText, look.inactiveCaptionStart, look.inactiveCaptionMiddle,
                                      look.inactiveCaptionEnd, look.inactiveCaptionText})
            out.u32(c);
    });
    writeBlock(out, kBorderTag, kBorderSize, [&] {
        out.u8(look.borderWidth);
        out.zeros(3);
        for (const std::uint32_t c :
             {look.border, look.borderInner, look.inactiveBorder, look.inactiveBorderInner})
            out.u32(c);
    });
    writeBlock(out, kCloseBoxTag, kCloseBoxSize, [&] {
        out.u8(look.closeBoxWidth);
        out.u8(look.closeGlyphSize);
        out.zeros(2);
        for (const std::uint32_t c :
             {look.closeHover, look.closePressed, look.closeGlyph, look.inactiveCloseGlyph})
            out.u32(c);
    });
    writeBlock(out, kButtonsTag, kButtonsSize, [&] {
        out.u8(look.buttonRadius);
        out.zeros(3);
        for (const std::uint32_t c :
             {look.buttonFaceTop, look.buttonFaceBottom, look.buttonBorder, look.buttonText,
              look.buttonHoverFaceTop, look.buttonHoverFaceBottom, look.buttonHoverBorder,
              look.buttonPressedFace, look.buttonFocusRing, look.buttonDisabledFace, look.buttonDisabledText})
            out.u32(c);
    });
    writeBlock(out, kPictureFrameTag, kPictureFrameSize, [&] { out.u32(look.pictureFrame); });
    writeBlock(out, kAeroTag, kAeroSize, [&] {
        out.u32(look.glow);
        out.u32(look.sheen);
    });
    // bytes() returns a reference to the member, so without the move the whole vector would be
    // copied.
    return std::move(out.bytes());
}

}  // namespace vantrel::skin

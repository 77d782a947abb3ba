/*
 * Walks the boxes of a HEIF or AVIF file to learn, without decoding, how large its coded pictures
 * are and whether one must be refused. readHeifImages gathers item types, properties and data
 * positions from the first usable meta box into a Meta, and only then does assess judge the items,
 * since the boxes that describe one item may come in any order. Coded items are measured by the
 * AV1 or HEVC sequence headers in their configuration property and at the start of their data,
 * grids and overlays by their own fields. Boxes are views into the caller's bytes, so those must
 * stay in place throughout.
 */
#include "picture/HeifBoxes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <vector>

#include "picture/Image.h"

namespace vantrel::picture {

namespace {

// How far a coded size may exceed the stated one: HEVC codes whole blocks of up to 64
// pixels and crops the rest (its conformance window); AV1 writers code the stated size.
constexpr std::int64_t kCodingBlock = 64;
// Of an item's data, the headers before the first coded picture are looked at, within this.
constexpr std::size_t kItemHeadBytes = 64 * 1024;
// libheif's own limits on items and properties (heif_limits.h): a file beyond them is
// refused there, so nothing past them is kept here.
constexpr std::uint64_t kMaxEntries = 20000;
constexpr std::uint64_t kMaxExtents = 32;

using FourCc = std::uint32_t;
// Packs four characters with the first in the top byte, so the result compares equal to a
// big-endian 32-bit read of the file: "meta" gives 0x6D657461. The array of 5 counts the
// terminating zero, so a literal of another length does not compile.
constexpr FourCc fourCc(const char (&text)[5]) {
    return (FourCc(std::uint8_t(text[0])) << 24) | (FourCc(std::uint8_t(text[1])) << 16) |
           (FourCc(std::uint8_t(text[2])) << 8) | FourCc(std::uint8_t(text[3]));
}

// Big-endian reads within a view; a read outside it fails the reader for good.
class BoxReader {
public:
    explicit BoxReader(ByteView bytes) : m_bytes(bytes) {}
    bool failed() const { return m_failed; }
    std::uint64_t size() const { return m_bytes.size(); }
    // A width of 0 gives 0 and cannot fail, wherever `at` is: iloc may state a width of 0 for its
    // offset, length and base fields. Callers may make several reads in a row and ask failed()
    // once, since a failed read gives 0 and the flag is not cleared.
    std::uint64_t number(std::uint64_t at, int bytes) {
        if (bytes == 0) return 0;
        // The position is compared first so that the subtraction cannot wrap below zero; adding
        // `at` and `bytes` instead could overflow on a position taken from the file.
        if (at > m_bytes.size() || std::uint64_t(bytes) > m_bytes.size() - at) {
            m_failed = true;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | m_bytes[at + i];
        return value;
    }
    ByteView view(std::uint64_t at, std::uint64_t count) {
        if (at > m_bytes.size() || count > m_bytes.size() - at) {
            m_failed = true;
            return {};
        }
        return m_bytes.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

private:
    ByteView m_bytes;
    bool m_failed = false;
};

struct Box {
    FourCc type = 0;
    ByteView body;  // after the header
};

// The boxes one after the other in `bytes`; false when one does not fit.
bool forEachBox(ByteView bytes, const std::function<void(const Box&)>& visit) {
    BoxReader reader(bytes);
    std::uint64_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = reader.number(at, 4);
        const auto type = static_cast<FourCc>(reader.number(at + 4, 4));
        std::uint64_t header = 8;
        // A 32-bit size of 1 means that a 64-bit size follows the type, which makes the header 16
        // bytes; a size of 0 means the box runs to the end of the enclosing bytes.
        if (size == 1) {
            size = reader.number(at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        // A uuid box carries a 16-byte extended type after its usual header, so its body starts
        // that much later.
        if (type == fourCc("uuid")) header += 16;
        // A size counts the header too, so a box of 24 bytes with a plain header has a body of 16.
        // Refusing a size below the header keeps the body's length from wrapping and makes the
        // loop advance by at least 8 bytes each time.
        if (reader.failed() || size < header || size > bytes.size() - at) return false;
        visit(Box{type, bytes.subspan(static_cast<std::size_t>(at + header), static_cast<std::size_t>(size - header))});
        at += size;
    }
    // One to seven bytes left over are too few for a header and give false. Boxes visited before
    // the damage have already reached the callback, and the callers here keep what they learned
    // from them.
    return at == bytes.size();
}

// Bits, most significant first, of a view; reads past its end give zeros and fail it.
class BitReader {
public:
    explicit BitReader(ByteView bytes) : m_bytes(bytes) {}
    bool failed() const { return m_failed; }
    std::uint64_t bits(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 1) | bit();
        return value;
    }
    unsigned bit() {
        if (m_at >= m_bytes.size() * 8) {
            m_failed = true;
            return 0;
        }
        const unsigned value = (m_bytes[m_at / 8] >> (7 - m_at % 8)) & 1u;
        ++m_at;
        return value;
    }
    // AV1's uvlc().
    std::uint64_t uvlc() {
        int zeros = 0;
        while (!m_failed && bit() == 0) ++zeros;
        // With 32 or more leading zeros the value is fixed at 2^32 - 1 and no further bits are
        // read, which also keeps the shift below in range.
        if (zeros >= 32) return (std::uint64_t{1} << 32) - 1;
        return bits(zeros) + (std::uint64_t{1} << zeros) - 1;
    }
    // HEVC's ue(v).
    std::uint64_t ue() {
        int zeros = 0;
        // Counts the zeros before the first 1 bit, then reads as many bits again: 00101 has two
        // zeros, then 01, and gives 1 + 4 - 1 = 4. More than 32 zeros fail the reader, so the
        // shift stays within 64 bits.
        while (!m_failed && bit() == 0) {
            if (++zeros > 32) {
                m_failed = true;
                return 0;
            }
        }
        return bits(zeros) + (std::uint64_t{1} << zeros) - 1;
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i) bit();
    }

private:
    ByteView m_bytes;
    std::size_t m_at = 0;
    bool m_failed = false;
};

// A size as found, each side kept below 2^20 (far past the limits, and so refused as it
// would be) so that products of sides stay well within 64 bits.
struct CodedSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    CodedSize() = default;
    // Both sides pass through the clamp, so an area is at most 2^40 and still fits easily when
    // multiplied by the 12 of the largest doubled sample size.
    CodedSize(std::int64_t w, std::int64_t h) : width(clampSide(w)), height(clampSide(h)) {}
    static std::int64_t clampSide(std::int64_t side) { return std::clamp<std::int64_t>(side, 0, std::int64_t{1} << 20); }
};

// The largest frame an AV1 sequence header allows (max_frame_width_minus_1 + 1, ...).
std::optional<CodedSize> av1SequenceHeaderSize(ByteView payload) {
    // The fields before the frame size have to be walked one by one, as many are present only when
    // an earlier flag says so; one bit skipped wrongly would shift the width and height read at
    // the end.
    BitReader bits(payload);
    bits.skip(3);  // seq_profile
    bits.skip(1);  // still_picture
    const bool reduced = bits.bit() != 0;
    if (reduced) {
        bits.skip(5);  // seq_level_idx[0]
    } else {
        bool decoderModel = false;
        int bufferDelayLength = 0;
        if (bits.bit()) {                // timing_info_present_flag
            bits.skip(64);               // num_units_in_display_tick, time_scale
            if (bits.bit()) bits.uvlc();  // equal_picture_interval: num_ticks_per_picture_minus_1
            decoderModel = bits.bit() != 0;
            if (decoderModel) {
                // The length stated here, 1 to 32 bits, is that of the two buffer delays in each
                // operating point below; a low-delay flag follows them, hence 2 *
                // bufferDelayLength + 1.
                bufferDelayLength = static_cast<int>(bits.bits(5)) + 1;
                bits.skip(32 + 5 + 5);  // num_units_in_decoding_tick, the two lengths
            }
        }
        const bool initialDisplayDelay = bits.bit() != 0;
        const int operatingPoints = static_cast<int>(bits.bits(5)) + 1;
        for (int i = 0; i < operatingPoints && !bits.failed(); ++i) {
            bits.skip(12);  // operating_point_idc
            // The tier bit exists only for level indices above 7.
            if (bits.bits(5) > 7) bits.skip(1);  // seq_level_idx, seq_tier
            if (decoderModel && bits.bit()) bits.skip(2 * bufferDelayLength + 1);
            if (initialDisplayDelay && bits.bit()) bits.skip(4);
        }
    }
    // The header first states how many bits each side takes, then gives the sides less one: a
    // 4-bit field of 11 means 12 bits, and 4031 in those means a width of 4032.
    const int widthBits = static_cast<int>(bits.bits(4)) + 1;
    const int heightBits = static_cast<int>(bits.bits(4)) + 1;
    const std::int64_t width = static_cast<std::int64_t>(bits.bits(widthBits)) + 1;
    const std::int64_t height = static_cast<std::int64_t>(bits.bits(heightBits)) + 1;
    if (bits.failed()) return std::nullopt;
    return CodedSize{width, height};
}

// AV1's leb128().
bool readLeb128(BoxReader& reader, std::uint64_t& at, std::uint64_t& value) {
    value = 0;
    // Each byte gives seven bits, the lowest first, and its top bit says whether another follows:
    // AC 02 is 44 + 2 * 128 = 300. Eight bytes is the most the format allows, so an eighth that
    // still announces another is refused. `at` is left after the last byte read.
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t byte = reader.number(at++, 1);
        if (reader.failed()) return false;
        value |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// Every sequence header among the OBUs before the first frame, the largest size they allow.
void av1ObuSizes(ByteView obus, std::optional<CodedSize>& largest) {
    constexpr unsigned kSequenceHeader = 1;
    constexpr unsigned kFrameHeader = 3;
    constexpr unsigned kFrame = 6;
    BoxReader reader(obus);
    std::uint64_t at = 0;
    while (at < obus.size()) {
        const auto header = static_cast<unsigned>(reader.number(at++, 1));
        const unsigned type = (header >> 3) & 0xF;
        const bool extension = (header & 0x4) != 0;
        const bool hasSize = (header & 0x2) != 0;
        // The extension byte is stepped over without a read, so `at` may now lie past the end; the
        // checks below catch that before any subtraction.
        if (extension) ++at;
        std::uint64_t size = 0;
        if (hasSize) {
            if (!readLeb128(reader, at, size)) return;
        } else {
            // Without a size field the unit takes all the remaining bytes.
            size = at <= obus.size() ? obus.size() - at : 0;
        }
        if (reader.failed() || at > obus.size()) return;
        // Headers that come after the first frame are not looked at; the item is measured by those
        // that precede its first picture.
        if (type == kFrameHeader || type == kFrame) return;
        // A sequence header cut at the end of the bytes looked at is read as far as it goes.
        const ByteView payload = obus.subspan(static_cast<std::size_t>(at),
                                              static_cast<std::size_t>(std::min<std::uint64_t>(size, obus.size() - at)));
        if (type == kSequenceHeader) {
            if (const auto coded = av1SequenceHeaderSize(payload)) {
                if (!largest || coded->width * coded->height > largest->width * largest->height) largest = coded;
            }
        }
        // The unit claims more bytes than there are, so no start of a next one can be found.
        if (size > obus.size() - at) return;
        at += size;
    }
}

// A NAL unit's payload without its emulation prevention bytes (00 00 03).
std::vector<std::uint8_t> rbspOf(ByteView nal) {
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(nal.size());
    // Counts the zero bytes just passed. 00 00 03 01 becomes 00 00 01: the 3 is dropped and the
    // count starts again, so a 3 that is not preceded by two zeros stays. Without this step the
    // bit positions in the parameter set would be off from the first such byte on.
    int zeros = 0;
    for (const std::uint8_t byte : nal) {
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        rbsp.push_back(byte);
    }
    return rbsp;
}

// pic_width_in_luma_samples x pic_height_in_luma_samples of an HEVC sequence parameter set
// (the NAL unit with its two header bytes).
std::optional<CodedSize> hevcSpsSize(ByteView nal) {
    // Two header bytes and at least one byte of payload are needed for the subspan and the reads
    // below.
    if (nal.size() < 3) return std::nullopt;
    const std::vector<std::uint8_t> rbsp = rbspOf(nal.subspan(2));
    BitReader bits(rbsp);
    bits.skip(4);  // sps_video_parameter_set_id
    // The field holds the number of sub-layers less one, which is just how many have flags and
    // optional profile data here; three bits give 0 to 7, within the arrays of 8.
    const int subLayers = static_cast<int>(bits.bits(3));
    bits.skip(1);   // sps_temporal_id_nesting_flag
    bits.skip(96);  // the general profile, tier and level
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.bit() != 0;
        levelPresent[i] = bits.bit() != 0;
    }
    // The flag pairs are padded to eight pairs when there are any: 2 sub-layers use 4 bits and 12
    // more follow. With none, there is no padding either.
    if (subLayers > 0) bits.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i]) bits.skip(88);
        if (levelPresent[i]) bits.skip(8);
    }
    bits.ue();  // sps_seq_parameter_set_id
    // The separate-planes flag is present only for 4:4:4, format 3; the width follows directly for
    // the others.
    if (bits.ue() == 3) bits.skip(1);  // chroma_format_idc, separate_colour_plane_flag
    const auto width = static_cast<std::int64_t>(bits.ue());
    const auto height = static_cast<std::int64_t>(bits.ue());
    if (bits.failed()) return std::nullopt;
    return CodedSize{width, height};
}

constexpr unsigned kHevcSps = 33;
constexpr unsigned kHevcFirstNonVcl = 32;

unsigned hevcNalType(ByteView nal) {
    // The type lies in bits 1 to 6 of the first header byte: 0x42 gives 33, a sequence parameter
    // set. An empty unit gives 0, which hevcItem takes for a picture and stops at.
    return nal.empty() ? 0 : (nal[0] >> 1) & 0x3F;
}

void keepLarger(std::optional<CodedSize>& largest, const std::optional<CodedSize>& size) {
    // Sizes compare by area, and on a tie the one found first stays.
    if (size && (!largest || size->width * size->height > largest->width * largest->height)) largest = size;
}

// An item: its type, its properties, where its data lies.
struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // 0: to the end of the file (or the idat box)
};
struct Item {
    FourCc type = 0;
    std::vector<std::uint32_t> properties;  // indices into ipco's boxes, from 1
    int construction = 0;                   // 0: file offsets, 1: the idat box
    std::vector<Extent> extents;
};

// What the readers below collect. An item's entry is made by whichever of infe, iloc and ipma
// names its id first, so they need no order among themselves; an item whose type was not read
// keeps type 0 and is passed over by assess.
struct Meta {
    std::map<std::uint32_t, Item> items;
    std::vector<Box> properties;
    ByteView idat;
};

void readInfe(const Box& box, Meta& meta) {
    BoxReader r(box.body);
    const auto version = r.number(0, 1);
    if (version < 2) return;  // no item type
    // Version 2 has 16-bit ids and later ones 32-bit. The type follows the id and a 2-byte
    // protection index, so it lies at 8 or at 10.
    const int idBytes = version == 2 ? 2 : 4;
    const auto id = static_cast<std::uint32_t>(r.number(4, idBytes));
    const auto type = static_cast<FourCc>(r.number(4 + idBytes + 2, 4));
    if (!r.failed()) meta.items[id].type = type;
}

void readIinf(const Box& box, Meta& meta) {
    BoxReader r(box.body);
    const auto version = r.number(0, 1);
    // Four bytes of version and flags come first, then the entry count, which is not needed: the
    // entries are boxes and are walked to the end.
    const std::uint64_t first = 4 + (version == 0 ? 2 : 4);
    if (r.failed() || first > box.body.size()) return;
    forEachBox(box.body.subspan(static_cast<std::size_t>(first)), [&](const Box& entry) {
        if (entry.type == fourCc("infe") && meta.items.size() < kMaxEntries) readInfe(entry, meta);
    });
}

void readIloc(const Box& box, Meta& meta) {
    BoxReader r(box.body);
    const auto version = r.number(0, 1);
    const auto sizes = r.number(4, 1);
    const auto sizes2 = r.number(5, 1);
    // The widths of the fields come from the file, one in each half byte: 0x44 in the first means
    // 4-byte offsets and 4-byte lengths. Index fields exist only in versions 1 and 2.
    const int offsetSize = static_cast<int>(sizes >> 4);
    const int lengthSize = static_cast<int>(sizes & 0xF);
    const int baseOffsetSize = static_cast<int>(sizes2 >> 4);
    const int indexSize = version == 1 || version == 2 ? static_cast<int>(sizes2 & 0xF) : 0;
    std::uint64_t at = 6;
    const int countBytes = version < 2 ? 2 : 4;
    const std::uint64_t count = r.number(at, countBytes);
    at += countBytes;
    // The cap bounds the loop whatever count the box claims; a count larger than the data ends
    // earlier, when a read fails.
    for (std::uint64_t i = 0; i < std::min(count, kMaxEntries) && !r.failed(); ++i) {
        const auto id = static_cast<std::uint32_t>(r.number(at, countBytes));
        at += countBytes;
        int construction = 0;
        if (version == 1 || version == 2) {
            construction = static_cast<int>(r.number(at, 2) & 0xF);
            at += 2;
        }
        at += 2;  // data_reference_index
        const std::uint64_t base = r.number(at, baseOffsetSize);
        at += baseOffsetSize;
        const std::uint64_t extents = r.number(at, 2);
        at += 2;
        Item& item = meta.items[id];
        item.construction = construction;
        for (std::uint64_t e = 0; e < extents && !r.failed(); ++e) {
            // With every field width at 0 the reads consume nothing and cannot fail, so this cap
            // is what bounds the loop. It ends the reading of the whole box; extents already
            // stored stay.
            if (e == kMaxExtents) return;
            at += indexSize;
            const std::uint64_t offset = r.number(at, offsetSize);
            at += offsetSize;
            const std::uint64_t length = r.number(at, lengthSize);
            at += lengthSize;
            // An extent is kept only when both its fields were there, with its offset made
            // absolute by the item's base.
            if (!r.failed()) item.extents.push_back({base + offset, length});
        }
    }
}

void readIprp(const Box& box, Meta& meta) {
    forEachBox(box.body, [&](const Box& child) {
        if (child.type == fourCc("ipco")) {
            forEachBox(child.body, [&](const Box& property) {
                // Boxes of every type are kept, known or not, because associations name a property
                // by its place in this list; leaving one out would shift all those after it.
                if (meta.properties.size() < kMaxEntries) meta.properties.push_back(property);
            });
        } else if (child.type == fourCc("ipma")) {
            BoxReader r(child.body);
            const auto version = r.number(0, 1);
            // The lowest flag bit chooses associations of two bytes over one. The top bit of each
            // only marks the property as essential and is masked off: 0x83 and the wide 0x8003
            // both name property 3. Index 0 names none and is not stored.
            const bool wide = (r.number(3, 1) & 1) != 0;
            const std::uint64_t entries = r.number(4, 4);
            std::uint64_t at = 8;
            for (std::uint64_t i = 0; i < std::min(entries, kMaxEntries) && !r.failed(); ++i) {
                const int idBytes = version < 1 ? 2 : 4;
                const auto id = static_cast<std::uint32_t>(r.number(at, idBytes));
                at += idBytes;
                const std::uint64_t associations = r.number(at++, 1);
                for (std::uint64_t a = 0; a < associations && !r.failed(); ++a) {
                    const std::uint64_t value = r.number(at, wide ? 2 : 1);
                    at += wide ? 2 : 1;
                    const auto index = static_cast<std::uint32_t>(value & (wide ? 0x7FFF : 0x7F));
                    if (!r.failed() && index != 0) meta.items[id].properties.push_back(index);
                }
            }
        }
    });
}

// The first kItemHeadBytes of an item's data (its extents in order).
std::vector<std::uint8_t> itemHead(const Item& item, ByteView file, ByteView idat) {
    std::vector<std::uint8_t> head;
    const ByteView source = item.construction == 1 ? idat : file;
    // Other construction methods, such as data taken from another item, give an empty head; the
    // item is then measured by its properties alone.
    if (item.construction > 1) return head;
    for (const Extent& extent : item.extents) {
        if (head.size() >= kItemHeadBytes || extent.offset >= source.size()) break;
        const std::uint64_t available = source.size() - extent.offset;
        const std::uint64_t length = extent.length == 0 ? available : std::min(extent.length, available);
        // Extents are joined until the bound is reached: of two extents of 40000 bytes, the first
        // is taken whole and 25536 bytes of the second.
        const std::uint64_t take = std::min<std::uint64_t>(length, kItemHeadBytes - head.size());
        head.insert(head.end(), source.begin() + static_cast<std::ptrdiff_t>(extent.offset),
                    source.begin() + static_cast<std::ptrdiff_t>(extent.offset + take));
    }
    return head;
}

const Box* propertyOf(const Meta& meta, const Item& item, FourCc type) {
    // Indices are resolved only now, after the whole meta box is read, so ipma may come before
    // ipco. One past the list is skipped, and the first property of the type wins. The pointer
    // leads into meta.properties, which must not grow while it is in use.
    for (const std::uint32_t index : item.properties)
        if (index <= meta.properties.size() && meta.properties[index - 1].type == type)
            return &meta.properties[index - 1];
    return nullptr;
}

std::optional<CodedSize> statedSize(const Meta& meta, const Item& item) {
    const Box* ispe = propertyOf(meta, item, fourCc("ispe"));
    if (!ispe) return std::nullopt;
    // The sides follow four bytes of version and flags.
    BoxReader r(ispe->body);
    const auto width = static_cast<std::int64_t>(r.number(4, 4));
    const auto height = static_cast<std::int64_t>(r.number(8, 4));
    if (r.failed()) return std::nullopt;
    return CodedSize{width, height};
}

// What one coded item holds: its coded size, and its samples' bytes per pixel, doubled
// (4:2:0 has 1.5 samples a pixel).
struct Coded {
    std::optional<CodedSize> size;
    std::int64_t doubledSampleBytes = 6;
};

Coded av1Item(const Meta& meta, const Item& item, ByteView file) {
    Coded coded;
    if (const Box* av1C = propertyOf(meta, item, fourCc("av1C")); av1C && av1C->body.size() >= 4) {
        const std::uint8_t flags = av1C->body[2];
        const bool deep = (flags & 0x40) != 0;
        const bool mono = (flags & 0x10) != 0;
        const bool subX = (flags & 0x08) != 0;
        const bool subY = (flags & 0x04) != 0;
        // Samples per pixel, doubled to stay whole: 1 for monochrome gives 2, 1.5 for 4:2:0 gives
        // 3, 2 for 4:2:2 gives 4, 3 for 4:4:4 gives 6. Deep samples take two bytes, so 10-bit
        // 4:2:0 gives 6, or 3 bytes a pixel.
        const std::int64_t doubledSamples = mono ? 2 : subX && subY ? 3 : subX ? 4 : 6;
        coded.doubledSampleBytes = doubledSamples * (deep ? 2 : 1);
        // The configuration's four fixed bytes are followed by OBUs, usually the sequence header.
        // The item's data is searched into the same result, so the larger of the two counts.
        av1ObuSizes(av1C->body.subspan(4), coded.size);
    } else {
        // With no configuration to read, the largest case is assumed: three samples of two bytes,
        // doubled.
        coded.doubledSampleBytes = 12;
    }
    const std::vector<std::uint8_t> head = itemHead(item, file, meta.idat);
    av1ObuSizes(head, coded.size);
    return coded;
}

Coded hevcItem(const Meta& meta, const Item& item, ByteView file) {
    Coded coded;
    int lengthBytes = 4;
    if (const Box* hvcC = propertyOf(meta, item, fourCc("hvcC"))) {
        BoxReader r(hvcC->body);
        const auto chroma = r.number(16, 1) & 3;
        const auto depth = (r.number(17, 1) & 7) + 8;
        // Says how many bytes hold the length before each unit in the item's data, 1 to 4; the
        // walk over the head below depends on it.
        lengthBytes = static_cast<int>(r.number(21, 1) & 3) + 1;
        const std::int64_t doubledSamples = chroma == 0 ? 2 : chroma == 1 ? 3 : chroma == 2 ? 4 : 6;
        coded.doubledSampleBytes = doubledSamples * (depth > 8 ? 2 : 1);
        const std::uint64_t arrays = r.number(22, 1);
        std::uint64_t at = 23;
        // Each array has a type byte and a 2-byte count, then units that each follow a 2-byte
        // length. The arrays start at 23, after the record's fixed fields.
        for (std::uint64_t a = 0; a < arrays && !r.failed(); ++a) {
            const auto type = static_cast<unsigned>(r.number(at, 1) & 0x3F);
            const std::uint64_t nalus = r.number(at + 1, 2);
            at += 3;
            for (std::uint64_t n = 0; n < nalus && !r.failed(); ++n) {
                const std::uint64_t length = r.number(at, 2);
                const ByteView nal = r.view(at + 2, length);
                at += 2 + length;
                if (!r.failed() && type == kHevcSps) keepLarger(coded.size, hevcSpsSize(nal));
            }
        }
        // A record cut short leaves its format in doubt, so the largest sample size is taken;
        // sizes already found are kept.
        if (r.failed()) coded.doubledSampleBytes = 12;
    } else {
        coded.doubledSampleBytes = 12;
    }
    // Parameter sets may come again in the data, before its first picture.
    const std::vector<std::uint8_t> head = itemHead(item, file, meta.idat);
    BoxReader r(head);
    std::uint64_t at = 0;
    while (at < head.size()) {
        const std::uint64_t length = r.number(at, lengthBytes);
        at += lengthBytes;
        if (r.failed() || length > head.size() - at) break;
        const ByteView nal = ByteView(head).subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
        const unsigned type = hevcNalType(nal);
        // Types below 32 are coded picture data, and parameter sets after the first of those are
        // not looked for.
        if (type < kHevcFirstNonVcl) break;
        if (type == kHevcSps) keepLarger(coded.size, hevcSpsSize(nal));
        at += length;
    }
    return coded;
}

// The output size a grid or an overlay item's data gives.
std::optional<CodedSize> derivedSize(const Meta& meta, const Item& item, ByteView file) {
    const std::vector<std::uint8_t> data = itemHead(item, file, meta.idat);
    BoxReader r(data);
    // The lowest flag bit chooses 32-bit sides over 16-bit ones. A grid of 00 00 05 07 0F C0 0B D0
    // has narrow sides from byte 4: 4032 x 3024.
    const bool wide = (r.number(1, 1) & 1) != 0;
    const int fieldBytes = wide ? 4 : 2;
    std::uint64_t at = 0;
    if (item.type == fourCc("grid"))
        at = 4;  // version, flags, rows_minus_one, columns_minus_one
    else
        at = 2 + 8;  // version, flags, the fill colour's four 16-bit values
    const auto width = static_cast<std::int64_t>(r.number(at, fieldBytes));
    const auto height = static_cast<std::int64_t>(r.number(at + fieldBytes, fieldBytes));
    if (r.failed()) return std::nullopt;
    return CodedSize{width, height};
}

// Why `size` may not be allocated for an item stated as `stated` (with `slack` for whole
// blocks): the limits first, then the statement.
std::optional<DecodeCause> sizeRefusal(const CodedSize& size, const std::optional<CodedSize>& stated,
                                       std::int64_t slack) {
    if (size.width > kMaxSide || size.height > kMaxSide) return DecodeCause::SideTooLong;
    if (size.width * size.height > kMaxPixels) return DecodeCause::TooManyPixels;
    // A stated size that is itself refused (a side of 0, too large) is refused for that. Some
    // writers (libheif 1.15 among them) state the size turned as irot turns it.
    if (!stated || limitsCause(stated->width, stated->height)) return std::nullopt;
    const auto fits = [&](std::int64_t width, std::int64_t height) {
        return size.width <= width + slack && size.height <= height + slack;
    };
    // The same statement is tried both ways round, so a coded 4032 x 3024 fits a stated 3024 x
    // 4032. With a slack of 63, a coded 4032 x 3008 fits a stated 4000 x 3000.
    if (!fits(stated->width, stated->height) && !fits(stated->height, stated->width))
        return DecodeCause::HeifCodedSizeLarger;
    return std::nullopt;
}

// Items come in order of their ids. The first refusal found is kept, but the loop goes on, so that
// the largest output and the largest coded frame cover all the items.
HeifImages assess(const Meta& meta, ByteView file) {
    HeifImages images;
    for (const auto& [id, item] : meta.items) {
        const bool av1 = item.type == fourCc("av01");
        const bool hevc = item.type == fourCc("hvc1");
        const bool derived = item.type == fourCc("grid") || item.type == fourCc("iovl");
        if (!av1 && !hevc && !derived) continue;
        const std::optional<CodedSize> stated = statedSize(meta, item);
        if (derived) {
            const std::optional<CodedSize> size = derivedSize(meta, item, file);
            if (!size) continue;
            // A derived item has no coded frame of its own, so it adds to the output size only,
            // and its size gets no slack for whole blocks.
            if (!images.refusal) images.refusal = sizeRefusal(*size, stated, 0);
            images.outputPixels = std::max(images.outputPixels, size->width * size->height);
            continue;
        }
        const Coded coded = av1 ? av1Item(meta, item, file) : hevcItem(meta, item, file);
        const std::optional<CodedSize> size = coded.size ? coded.size : stated;
        if (!size) continue;
        // Only a size found in the coded data is judged; one known from the statement alone still
        // counts in the figures below. HEVC gets 63 because rounding a side up to a multiple of 64
        // adds that much at most.
        if (coded.size && !images.refusal) images.refusal = sizeRefusal(*coded.size, stated, av1 ? 0 : kCodingBlock - 1);
        const std::int64_t pixels = size->width * size->height;
        images.outputPixels = std::max(images.outputPixels, pixels);
        // Halving undoes the doubled sample count: 4032 x 3024 in 8-bit 4:2:0 is 12192768 * 3 / 2
        // = 18289152 bytes. `av1` then tells which codec the largest frame belongs to.
        const std::int64_t frame = pixels * coded.doubledSampleBytes / 2;
        if (frame > images.frameBytes) {
            images.frameBytes = frame;
            images.av1 = av1;
        }
    }
    return images;
}

}  // namespace

HeifImages readHeifImages(ByteView bytes) {
    try {
        Meta meta;
        bool found = false;
        forEachBox(bytes, [&](const Box& top) {
            // The first meta box with room for its version and flags is used, and later ones are
            // ignored; the four bytes are skipped below to reach the boxes inside.
            if (top.type != fourCc("meta") || found || top.body.size() < 4) return;
            found = true;
            forEachBox(top.body.subspan(4), [&](const Box& box) {
                if (box.type == fourCc("iinf"))
                    readIinf(box, meta);
                else if (box.type == fourCc("iloc"))
                    readIloc(box, meta);
                else if (box.type == fourCc("iprp"))
                    readIprp(box, meta);
                else if (box.type == fourCc("idat"))
                    meta.idat = box.body;
            });
        });
        // Runs after the walk has ended, when types, locations, properties and idat are all in
        // place.
        return assess(meta, bytes);
    } catch (const std::bad_alloc&) {
        // A file of millions of boxes or items: libheif's own limits refuse it.
        return {};
    }
}

}  // namespace vantrel::picture

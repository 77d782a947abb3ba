#pragma once

// A small writer of BMP files and of the bitmaps inside icon files, for the fixtures.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class RowOrder { BottomUp, TopDown };

struct BmpOptions {
    int bitsPerPixel = 24;  // 1, 4, 8, 24 or 32
    RowOrder order = RowOrder::BottomUp;
    std::uint32_t headerSize = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124
    std::uint32_t coloursUsed = 0;  // written as it stands; the table holds the fixture's colours
    bool bitfields = false;         // 32 bits with the standard masks
    int width = kPictureWidth;
    int height = kPictureHeight;
};

inline std::uint64_t dibStride(int width, int bitsPerPixel) {
    return (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// The rows of the fixture picture at the given depth, in stored order (bottom-up unless
// `order` says otherwise). For 32 bits the fourth byte is `fourth`.
inline Bytes dibRows(const BmpOptions& o, std::uint8_t fourth = 0x5A) {
    const std::uint64_t stride = dibStride(o.width, o.bitsPerPixel);
    Bytes rows(stride * o.height, 0);
    for (int stored = 0; stored < o.height; ++stored) {
        const int y = o.order == RowOrder::TopDown ? stored : o.height - 1 - stored;
        std::uint8_t* row = rows.data() + stored * stride;
        for (int x = 0; x < o.width; ++x) {
            const Colours colours = o.bitsPerPixel == 1 ? Colours::Two : Colours::Three;
            const Colour c = pictureColour(x, y, o.width, o.height, colours);
            const int index = pictureIndex(x, y, o.width, o.height, colours);
            switch (o.bitsPerPixel) {
                case 1:
                    row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
                    break;
                case 4:
                    row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 == 0 ? 4 : 0));
                    break;
                case 8:
                    row[x] = static_cast<std::uint8_t>(index);
                    break;
                default: {
                    const int bytes = o.bitsPerPixel / 8;
                    row[x * bytes + 0] = c.blue;
                    row[x * bytes + 1] = c.green;
                    row[x * bytes + 2] = c.red;
                    if (bytes == 4) row[x * bytes + 3] = fourth;
                }
            }
        }
    }
    return rows;
}

// An info header of any of the usual sizes, the masks and the colour table. `storedHeight`
// is written as it stands (icons double it).
inline Bytes dibHeader(const BmpOptions& o, std::int32_t storedHeight, std::uint32_t imageBytes) {
    Bytes out;
    putU32(out, o.headerSize);
    if (o.headerSize == 16) {  // the OS/2 2.x header cut to its sizes, planes and depth
        putU32(out, static_cast<std::uint32_t>(o.width));
        putU32(out, static_cast<std::uint32_t>(storedHeight));
        putU16(out, 1);
        putU16(out, o.bitsPerPixel);
    } else if (o.headerSize == 12) {
        putU16(out, o.width);
        putU16(out, static_cast<std::uint32_t>(storedHeight));
        putU16(out, 1);
        putU16(out, o.bitsPerPixel);
    } else {
        putU32(out, static_cast<std::uint32_t>(o.width));
        putU32(out, static_cast<std::uint32_t>(storedHeight));
        putU16(out, 1);
        putU16(out, o.bitsPerPixel);
        putU32(out, o.bitfields ? 3 : 0);
        putU32(out, imageBytes);
        putU32(out, 2835);
        putU32(out, 2835);
        putU32(out, o.coloursUsed);
        putU32(out, 0);
        if (o.headerSize > 40 || o.bitfields) {
            putU32(out, 0x00FF0000);
            putU32(out, 0x0000FF00);
            putU32(out, 0x000000FF);
        }
        while (out.size() < o.headerSize) out.push_back(0);
    }
    if (o.bitsPerPixel <= 8) {
        const int entries =
            o.coloursUsed != 0 && o.headerSize != 12 ? static_cast<int>(o.coloursUsed) : 1 << o.bitsPerPixel;
        for (int i = 0; i < entries; ++i) {
            const Colour c =
                i < static_cast<int>(pictureColours().size()) ? pictureColours()[i] : Colour{7, 7, 7};
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
            if (o.headerSize != 12) out.push_back(0);
        }
    }
    return out;
}

// A whole BMP file of the fixture picture.
inline Bytes writeBmp(const BmpOptions& o) {
    const Bytes rows = dibRows(o);
    const std::int32_t height = o.order == RowOrder::TopDown ? -o.height : o.height;
    const Bytes header = dibHeader(o, height, static_cast<std::uint32_t>(rows.size()));
    Bytes out{'B', 'M'};
    putU32(out, static_cast<std::uint32_t>(14 + header.size() + rows.size()));
    putU32(out, 0);
    putU32(out, static_cast<std::uint32_t>(14 + header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// A picture of palette indices, rows top-down; index -1 is a pixel that run-length data
// skips (and that an uncompressed file gives the colour of index kSkippedIndex, black).
struct IndexedPicture {
    int width = kPictureWidth;
    int height = kPictureHeight;
    std::vector<int> indices;  // width * height
    int at(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr int kSkippedIndex = 3;

// The fixture picture as indices (0 blue, 1 red, 2 green).
inline IndexedPicture indexedFixture(int width = kPictureWidth, int height = kPictureHeight) {
    IndexedPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.indices.push_back(pictureIndex(x, y, width, height));
    return picture;
}

// Compression values of the info header.
inline constexpr std::uint32_t kBmpRle8 = 1;
inline constexpr std::uint32_t kBmpRle4 = 2;
inline constexpr std::uint32_t kBmpBitfields = 3;
inline constexpr std::uint32_t kBmpAlphaBitfields = 6;

// A BMP file around ready pixel data: a header of `headerSize` bytes (40, 64 or a longer
// one), `compression`, the palette blue, red, green, black (16 entries), then `pixels`.
inline Bytes writeIndexedFile(int width, int height, int bitsPerPixel, std::uint32_t compression,
                              const Bytes& pixels, std::uint32_t headerSize = 40) {
    BmpOptions o{.bitsPerPixel = bitsPerPixel, .headerSize = headerSize, .width = width, .height = height};
    Bytes header = dibHeader(o, height, static_cast<std::uint32_t>(pixels.size()));
    patchU32(header, 16, compression);
    // Index 3 black, for skipped pixels (the writer's table fills the rest with grey).
    const std::size_t table = headerSize;
    header.at(table + kSkippedIndex * 4 + 0) = 0;
    header.at(table + kSkippedIndex * 4 + 1) = 0;
    header.at(table + kSkippedIndex * 4 + 2) = 0;
    Bytes out{'B', 'M'};
    putU32(out, static_cast<std::uint32_t>(14 + header.size() + pixels.size()));
    putU32(out, 0);
    putU32(out, static_cast<std::uint32_t>(14 + header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The picture as uncompressed 4- or 8-bit rows, bottom-up; skipped pixels black.
inline Bytes indexedRows(const IndexedPicture& p, int bitsPerPixel) {
    const std::uint64_t stride = dibStride(p.width, bitsPerPixel);
    Bytes rows(stride * p.height, 0);
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = rows.data() + (p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            const int index = p.at(x, y) < 0 ? kSkippedIndex : p.at(x, y);
            if (bitsPerPixel == 8)
                row[x] = static_cast<std::uint8_t>(index);
            else
                row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 == 0 ? 4 : 0));
        }
    }
    return rows;
}

// Run-length data (8 or 4 bits) for the picture, bottom-up: runs of equal pixels, literal
// runs (3 or more pixels, padded to 16 bits) for the rest, skips over pixels of index -1
// (across rows too), an end of line after each row and an end of bitmap, unless left out.
inline Bytes runLengthData(const IndexedPicture& p, int bitsPerPixel, bool endOfBitmap = true) {
    const bool four = bitsPerPixel == 4;
    Bytes out;
    const auto pack = [&](const std::vector<int>& pixels) {  // literal pixels, padded
        Bytes bytes;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (!four)
                bytes.push_back(static_cast<std::uint8_t>(pixels[i]));
            else if (i % 2 == 0)
                bytes.push_back(static_cast<std::uint8_t>(pixels[i] << 4));
            else
                bytes.back() |= static_cast<std::uint8_t>(pixels[i]);
        }
        if (bytes.size() % 2 != 0) bytes.push_back(0);
        return bytes;
    };
    // Stored row s is picture row height - 1 - s.
    const auto index = [&](int x, int s) { return p.at(x, p.height - 1 - s); };
    int x = 0;
    int s = 0;
    while (s < p.height) {
        if (x == p.width) {
            out.insert(out.end(), {0, 0});  // end of line
            x = 0;
            ++s;
            continue;
        }
        if (index(x, s) < 0) {
            // Skip to the next written pixel: an end of line first when it lies to the left.
            int tx = x, ts = s;
            while (ts < p.height && index(tx, ts) < 0) {
                if (++tx == p.width) tx = 0, ++ts;
            }
            if (ts == p.height) break;  // nothing more is written
            if (tx < x) {
                out.insert(out.end(), {0, 0});
                x = 0;
                ++s;
            }
            out.insert(out.end(),
                       {0, 2, static_cast<std::uint8_t>(tx - x), static_cast<std::uint8_t>(ts - s)});
            x = tx;
            s = ts;
            continue;
        }
        int run = 1;
        while (x + run < p.width && run < 255 && index(x + run, s) == index(x, s)) ++run;
        if (run >= 2) {
            const int v = index(x, s);
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(static_cast<std::uint8_t>(four ? (v << 4) | v : v));
            x += run;
            continue;
        }
        // A literal run up to the next pair of equal pixels or skipped pixel.
        std::vector<int> literal;
        while (x < p.width && literal.size() < 255 && index(x, s) >= 0 &&
               !(x + 1 < p.width && index(x + 1, s) == index(x, s))) {
            literal.push_back(index(x, s));
            ++x;
        }
        if (literal.size() < 3) {  // too short for a literal: single runs
            for (int v : literal) out.insert(out.end(), {1, static_cast<std::uint8_t>(four ? v << 4 : v)});
            continue;
        }
        out.insert(out.end(), {0, static_cast<std::uint8_t>(literal.size())});
        const Bytes bytes = pack(literal);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (endOfBitmap) out.insert(out.end(), {0, 1});
    return out;
}

// One channel's value of a colour for a mask: 0..255 scaled to the mask's bits, rounded.
inline std::uint32_t maskedValue(std::uint8_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const std::uint64_t maximum = mask >> shift;
    return static_cast<std::uint32_t>((value * maximum + 127) / 255) << shift;
}

struct MaskedOptions {
    int bitsPerPixel = 16;                      // 16 or 32
    std::uint32_t compression = kBmpBitfields;  // 0 (16 bits: 5-5-5), bitfields or alpha bitfields
    std::uint32_t red = 0x7C00, green = 0x03E0, blue = 0x001F, alpha = 0;
    std::uint32_t headerSize = 40;
    // Alpha of pixel (x, y), 0..255, when there is an alpha mask.
    std::uint8_t (*alphaAt)(int x, int y) = nullptr;
};

// The fixture picture at 16 or 32 bits through colour masks.
inline Bytes writeMaskedBmp(const MaskedOptions& m) {
    const int w = kPictureWidth, h = kPictureHeight;
    const std::uint64_t stride = dibStride(w, m.bitsPerPixel);
    Bytes rows(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = rows.data() + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const Colour c = pictureColour(x, y);
            std::uint32_t v =
                maskedValue(c.red, m.red) | maskedValue(c.green, m.green) | maskedValue(c.blue, m.blue);
            if (m.alpha != 0) v |= maskedValue(m.alphaAt ? m.alphaAt(x, y) : 255, m.alpha);
            for (int b = 0; b < m.bitsPerPixel / 8; ++b)
                row[x * (m.bitsPerPixel / 8) + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
    }
    Bytes header;
    putU32(header, m.headerSize);
    putU32(header, w);
    putU32(header, h);
    putU16(header, 1);
    putU16(header, m.bitsPerPixel);
    putU32(header, m.compression);
    putU32(header, static_cast<std::uint32_t>(rows.size()));
    putU32(header, 2835);
    putU32(header, 2835);
    putU32(header, 0);
    putU32(header, 0);
    if (m.compression != 0) {
        putU32(header, m.red);
        putU32(header, m.green);
        putU32(header, m.blue);
        if (m.compression == kBmpAlphaBitfields || m.headerSize >= 56) putU32(header, m.alpha);
    }
    while (header.size() < m.headerSize) header.push_back(0);
    Bytes out{'B', 'M'};
    putU32(out, static_cast<std::uint32_t>(14 + header.size() + rows.size()));
    putU32(out, 0);
    putU32(out, static_cast<std::uint32_t>(14 + header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace vantrel::picture::testing

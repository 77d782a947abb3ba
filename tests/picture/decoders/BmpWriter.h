#pragma once

// A small writer of BMP files and of the bitmaps inside icon files, for the fixtures.

#include <cstdint>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class RowOrder { BottomUp, TopDown };

struct BmpOptions {
    int bitsPerPixel = 24;  // 1, 4, 8, 24 or 32
    RowOrder order = RowOrder::BottomUp;
    std::uint32_t headerSize = 40;  // 12, 40, 52, 56, 108 or 124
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
    if (o.headerSize == 12) {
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

}  // namespace vantrel::picture::testing

#pragma once

// EXIF fixtures: APP1 blocks built byte by byte, and JPEG files of the fixture picture stored
// turned so that each orientation, applied, shows it upright.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "JpegWriter.h"

namespace vantrel::picture::testing {

struct ExifEntry {
    std::uint16_t tag;
    std::uint16_t type;  // 3 SHORT, 4 LONG
    std::uint32_t count;
    std::uint32_t value;  // a SHORT sits in the first two bytes of the field
};

inline constexpr std::uint16_t kOrientationTag = 0x0112;
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;

// "Exif\0\0", a TIFF header in the given byte order, and IFD0 with `entries` right after it.
inline Bytes exifBlock(std::initializer_list<ExifEntry> entries, bool bigEndian = false) {
    Bytes out = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](std::uint32_t v) {
        if (bigEndian) {
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
        } else {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
    };
    auto u32 = [&](std::uint32_t v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    u32(8);  // IFD0 right after the header
    u16(static_cast<std::uint32_t>(entries.size()));
    for (const ExifEntry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        if (e.type == kShort) {
            u16(e.value);
            u16(0);
        } else {
            u32(e.value);
        }
    }
    u32(0);  // no next directory
    return out;
}

// A usual IFD0: the picture's width before the orientation, as cameras write it.
inline Bytes orientationBlock(std::uint32_t orientation, bool bigEndian = false) {
    return exifBlock({{0x0100, kLong, 1, 640}, {kOrientationTag, kShort, 1, orientation}}, bigEndian);
}

// Where the stored pixel (sx, sy) of a stored picture of sw x sh shows in the upright picture,
// read straight from the tag's definition: where the stored first row and first column go.
inline void uprightPlace(int orientation, int sx, int sy, int sw, int sh, int& x, int& y) {
    switch (orientation) {
        case 2:
            x = sw - 1 - sx, y = sy;
            break;  // row 0 top, column 0 right
        case 3:
            x = sw - 1 - sx, y = sh - 1 - sy;
            break;  // row 0 bottom, column 0 right
        case 4:
            x = sx, y = sh - 1 - sy;
            break;  // row 0 bottom, column 0 left
        case 5:
            x = sy, y = sx;
            break;  // row 0 left, column 0 top
        case 6:
            x = sh - 1 - sy, y = sx;
            break;  // row 0 right, column 0 top
        case 7:
            x = sh - 1 - sy, y = sw - 1 - sx;
            break;  // row 0 right, column 0 bottom
        case 8:
            x = sy, y = sw - 1 - sx;
            break;  // row 0 left, column 0 bottom
        default:
            x = sx, y = sy;
            break;
    }
}

// A JPEG whose upright picture is the fixture of width x height, stored as `orientation`
// says, with `block` (usually orientationBlock(orientation)) as its APP1.
inline Bytes orientedJpeg(int orientation, Bytes block, int width = kPictureWidth,
                          int height = kPictureHeight) {
    const bool turned = orientation >= 5 && orientation <= 8;
    const int sw = turned ? height : width;
    const int sh = turned ? width : height;
    JpegOptions options;
    options.width = sw;
    options.height = sh;
    options.colour = [=](int sx, int sy) {
        int x = 0, y = 0;
        uprightPlace(orientation, sx, sy, sw, sh, x, y);
        return pictureColour(x, y, width, height);
    };
    options.app1.push_back(std::move(block));
    return writeJpeg(options);
}

// The picture `stored` as it is seen with orientation `orientation` (1 to 8).
inline Image uprightPicture(const Image& stored, int orientation) {
    const bool turned = orientation >= 5 && orientation <= 8;
    Image upright =
        *Image::create(turned ? stored.height() : stored.width(), turned ? stored.width() : stored.height());
    for (int sy = 0; sy < stored.height(); ++sy) {
        for (int sx = 0; sx < stored.width(); ++sx) {
            int x = 0, y = 0;
            uprightPlace(orientation, sx, sy, stored.width(), stored.height(), x, y);
            std::copy_n(stored.pixel(sx, sy), 3, upright.pixel(x, y));
        }
    }
    return upright;
}

}  // namespace vantrel::picture::testing

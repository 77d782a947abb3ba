#pragma once

// PCX fixtures: a header, run-length lines and, for 256 colours, the trailing palette.

#include <cstdint>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class PcxKind { Palette256, Monochrome, TrueColour };

struct PcxOptions {
    PcxKind kind = PcxKind::Palette256;
    int version = 5;
    int xmin = 0;  // the window's origin; the size stays the fixture's
    int ymin = 0;
    int extraBytesPerLine = 0;  // padding past what the width needs (writers round to even)
    int width = kPictureWidth;
    int height = kPictureHeight;
};

// Runs of equal bytes within one line; a single byte with its top bits set goes as a run of one.
inline void encodeLine(const std::vector<std::uint8_t>& line, Bytes& out) {
    for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
        if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

inline Bytes writePcx(const PcxOptions& o) {
    const int bits = o.kind == PcxKind::Monochrome ? 1 : 8;
    const int planes = o.kind == PcxKind::TrueColour ? 3 : 1;
    const int bytesPerLine = (o.width * bits + 7) / 8 + o.extraBytesPerLine;
    Bytes out(128, 0);
    out[0] = 0x0A;
    out[1] = static_cast<std::uint8_t>(o.version);
    out[2] = 1;
    out[3] = static_cast<std::uint8_t>(bits);
    patchU16(out, 4, o.xmin);
    patchU16(out, 6, o.ymin);
    patchU16(out, 8, o.xmin + o.width - 1);
    patchU16(out, 10, o.ymin + o.height - 1);
    patchU16(out, 12, 72);
    patchU16(out, 14, 72);
    out[65] = static_cast<std::uint8_t>(planes);
    patchU16(out, 66, bytesPerLine);
    patchU16(out, 68, 1);
    const Colours colours = o.kind == PcxKind::Monochrome ? Colours::Two : Colours::Three;
    for (int y = 0; y < o.height; ++y) {
        std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine) * planes, 0);
        for (int x = 0; x < o.width; ++x) {
            const Colour c = pictureColour(x, y, o.width, o.height, colours);
            switch (o.kind) {
                case PcxKind::Palette256:
                    line[x] = static_cast<std::uint8_t>(pictureIndex(x, y, o.width, o.height));
                    break;
                case PcxKind::Monochrome:
                    if (c == kRed) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));  // red as white
                    break;
                case PcxKind::TrueColour:
                    line[x] = c.red;
                    line[bytesPerLine + x] = c.green;
                    line[2 * bytesPerLine + x] = c.blue;
                    break;
            }
        }
        encodeLine(line, out);
    }
    if (o.kind == PcxKind::Palette256) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const Colour c = i < 3 ? pictureColours()[i] : Colour{static_cast<std::uint8_t>(i), 1, 2};
            out.insert(out.end(), {c.red, c.green, c.blue});
        }
    }
    return out;
}

}  // namespace vantrel::picture::testing

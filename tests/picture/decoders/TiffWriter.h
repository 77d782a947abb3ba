#pragma once

// TIFF files of the fixture picture written by libtiff itself into memory, in the layouts
// the decoder tests and the fuzz seeds need.

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class TiffColour { Rgb, Palette, Grey };

struct TiffOptions {
    TiffColour colour = TiffColour::Rgb;
    std::uint16_t compression = COMPRESSION_NONE;  // or LZW, ADOBE_DEFLATE, PACKBITS
    int bits = 8;                                  // 8 or 16
    bool tiles = false;                            // 16 x 16 tiles instead of strips of 3 rows
    bool separatePlanes = false;                   // RGB in strips only
    bool alpha = false;                            // RGB with unassociated alpha from alphaAt
    int orientation = ORIENTATION_TOPLEFT;         // 1 to 8; the stored rows turn upright into the fixture
    bool bigEndian = false;
    bool bigTiff = false;
    int width = kPictureWidth;  // the upright picture's
    int height = kPictureHeight;
};

// The alpha of the alpha case: column 0 clear, column 1 half, the rest opaque.
inline std::uint8_t tiffAlphaAt(int x, int) {
    return x == 0 ? 0 : x == 1 ? 128 : 255;
}

// The grey of a fixture colour (red, blue and green are told apart).
inline std::uint8_t tiffGreyOf(Colour c) {
    return c == kRed ? 200 : c == kGreen ? 120 : 40;
}

namespace tiffwriter {

struct Memory {
    Bytes bytes;
    std::uint64_t offset = 0;
};
inline tmsize_t read(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    const std::uint64_t n =
        m->offset >= m->bytes.size() ? 0 : std::min<std::uint64_t>(size, m->bytes.size() - m->offset);
    std::memcpy(buffer, m->bytes.data() + m->offset, n);
    m->offset += n;
    return static_cast<tmsize_t>(n);
}
inline tmsize_t write(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    if (m->bytes.size() < m->offset + size) m->bytes.resize(m->offset + size);
    std::memcpy(m->bytes.data() + m->offset, buffer, size);
    m->offset += size;
    return size;
}
inline toff_t seek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    m->offset = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->offset : m->bytes.size()) + offset;
    return m->offset;
}
inline int close(thandle_t) {
    return 0;
}
inline toff_t size(thandle_t h) {
    return static_cast<Memory*>(h)->bytes.size();
}
inline int map(thandle_t, void**, toff_t*) {
    return 0;
}
inline void unmap(thandle_t, void*, toff_t) {}

}  // namespace tiffwriter

// The visual position of stored pixel (column c, row r) for each Orientation value, as
// the tag defines it: where the stored row 0 and column 0 lie (1: top, left; 2: top, right;
// 3: bottom, right; 4: bottom, left; 5: left, top; 6: right, top; 7: right, bottom; 8: left,
// bottom). `width` and `height` are the visual picture's.
inline void visualOf(int orientation, int c, int r, int width, int height, int& x, int& y) {
    switch (orientation) {
        case 2:
            x = width - 1 - c, y = r;
            break;
        case 3:
            x = width - 1 - c, y = height - 1 - r;
            break;
        case 4:
            x = c, y = height - 1 - r;
            break;
        case 5:
            x = r, y = c;
            break;
        case 6:
            x = width - 1 - r, y = c;
            break;
        case 7:
            x = width - 1 - r, y = height - 1 - c;
            break;
        case 8:
            x = r, y = height - 1 - c;
            break;
        default:
            x = c, y = r;
            break;
    }
}

// The fixture picture (o.width x o.height once upright) as a TIFF file.
inline Bytes writeTiff(const TiffOptions& o) {
    const int w = o.width, h = o.height;
    const bool transposed = o.orientation >= 5;
    const int sw = transposed ? h : w, sh = transposed ? w : h;  // as stored
    const int samples = o.colour == TiffColour::Rgb ? (o.alpha ? 4 : 3) : 1;
    // One stored pixel's samples, 0..255 (palette: the index).
    const auto sample = [&](int c, int r, int s) -> int {
        int x = 0, y = 0;
        visualOf(o.orientation, c, r, w, h, x, y);
        const Colour colour = pictureColour(x, y, w, h);
        switch (o.colour) {
            case TiffColour::Palette:
                return pictureIndex(x, y, w, h);
            case TiffColour::Grey:
                return tiffGreyOf(colour);
            case TiffColour::Rgb:
                break;
        }
        if (s == 3) return tiffAlphaAt(x, y);
        return s == 0 ? colour.red : s == 1 ? colour.green : colour.blue;
    };
    tiffwriter::Memory memory;
    const char* mode = o.bigTiff ? (o.bigEndian ? "w8b" : "w8l") : (o.bigEndian ? "wb" : "wl");
    TIFF* tiff =
        TIFFClientOpen("fixture", mode, &memory, tiffwriter::read, tiffwriter::write, tiffwriter::seek,
                       tiffwriter::close, tiffwriter::size, tiffwriter::map, tiffwriter::unmap);
    if (!tiff) return {};
    const int bits = o.colour == TiffColour::Palette ? 8 : o.bits;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, sw);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, sh);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, o.compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, o.orientation);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, o.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    const std::uint16_t photometric = o.colour == TiffColour::Rgb       ? PHOTOMETRIC_RGB
                                      : o.colour == TiffColour::Palette ? PHOTOMETRIC_PALETTE
                                                                        : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    if (o.alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<std::uint16_t> red(256), green(256), blue(256);
    if (o.colour == TiffColour::Palette) {
        for (std::size_t i = 0; i < pictureColours().size(); ++i) {
            red[i] = pictureColours()[i].red * 257;
            green[i] = pictureColours()[i].green * 257;
            blue[i] = pictureColours()[i].blue * 257;
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const int bytesPerSample = bits / 8;
    const auto put = [&](std::uint8_t* out, int value) {
        if (bytesPerSample == 1) {
            *out = static_cast<std::uint8_t>(value);
        } else {
            const std::uint16_t wide = static_cast<std::uint16_t>(value * 257);
            std::memcpy(out, &wide, 2);  // libtiff takes samples in the machine's order
        }
    };
    bool ok = true;
    if (o.tiles) {
        constexpr int kTile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(kTile) * kTile * samples * bytesPerSample, 0);
        for (int ty = 0; ty < sh; ty += kTile) {
            for (int tx = 0; tx < sw; tx += kTile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int r = 0; r < kTile && ty + r < sh; ++r)
                    for (int c = 0; c < kTile && tx + c < sw; ++c)
                        for (int s = 0; s < samples; ++s)
                            put(&tile[((r * kTile + c) * samples + s) * bytesPerSample],
                                sample(tx + c, ty + r, s));
                const ttile_t index = TIFFComputeTile(tiff, tx, ty, 0, 0);
                ok = ok &&
                     TIFFWriteEncodedTile(tiff, index, tile.data(), static_cast<tmsize_t>(tile.size())) >= 0;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 3);
        const int planes = o.separatePlanes ? samples : 1;
        const int perRow = o.separatePlanes ? 1 : samples;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(sw) * perRow * bytesPerSample);
        for (int plane = 0; plane < planes; ++plane) {
            for (int r = 0; r < sh; ++r) {
                for (int c = 0; c < sw; ++c)
                    for (int s = 0; s < perRow; ++s)
                        put(&row[(c * perRow + s) * bytesPerSample],
                            sample(c, r, o.separatePlanes ? plane : s));
                ok = ok && TIFFWriteScanline(tiff, row.data(), r, static_cast<std::uint16_t>(plane)) == 1;
            }
        }
    }
    TIFFClose(tiff);
    return ok ? memory.bytes : Bytes{};
}

// The offset of tag `tag`'s entry in the first directory of a little-endian classic TIFF
// file (its value or value offset is 8 bytes further); 0 when it is not there.
inline std::size_t tiffEntry(const Bytes& file, std::uint16_t tag) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(file.at(at) | (file.at(at + 1) << 8));
    };
    const std::size_t directory = file.at(4) | (file.at(5) << 8) | (file.at(6) << 16) | (file.at(7) << 24);
    const int count = u16(directory);
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = directory + 2 + static_cast<std::size_t>(i) * 12;
        if (u16(entry) == tag) return entry;
    }
    return 0;
}

}  // namespace vantrel::picture::testing

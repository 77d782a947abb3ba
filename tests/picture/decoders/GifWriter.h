#pragma once

// GIF fixtures: whole files through giflib's EGif functions, and raw streams with a
// small LZW encoder of our own for what giflib will not write (a dictionary that fills
// without a clear code, codes past the table, odd code sizes).

#include <gif_lib.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

// The fixture's palette for GIF: blue, red, green, and black to fill four entries.
inline std::vector<GifColorType> gifPalette(int entries = 4) {
    std::vector<GifColorType> colours(entries, GifColorType{0, 0, 0});
    for (int i = 0; i < entries && i < 3; ++i) {
        const Colour c = pictureColours()[i];
        colours[i] = GifColorType{c.red, c.green, c.blue};
    }
    return colours;
}

struct GifOptions {
    int width = kPictureWidth;
    int height = kPictureHeight;
    int screenWidth = kPictureWidth;
    int screenHeight = kPictureHeight;
    int left = 0;
    int top = 0;
    bool localTable = false;  // the colour table on the image instead of the screen
    bool interlaced = false;
    int transparentIndex = -1;  // a graphic control block naming this index transparent
    bool secondImage = false;   // a second image, all green, after the first
    bool gif87a = false;
};

inline int appendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

inline Bytes writeGif(const GifOptions& o) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    EGifSetGifVersion(gif, !o.gif87a);
    std::vector<GifColorType> colours = gifPalette();
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EGifPutScreenDesc(gif, o.screenWidth, o.screenHeight, 8, 0, o.localTable ? nullptr : map);
    if (o.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = o.transparentIndex;
        GifByteType block[4];
        const std::size_t length = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block);
    }
    EGifPutImageDesc(gif, o.left, o.top, o.width, o.height, o.interlaced, o.localTable ? map : nullptr);
    std::vector<int> order;
    if (o.interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = start[pass]; y < o.height; y += step[pass]) order.push_back(y);
        }
    } else {
        for (int y = 0; y < o.height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(o.width);
    for (int y : order) {
        for (int x = 0; x < o.width; ++x)
            line[x] = static_cast<GifPixelType>(pictureIndex(x, y, o.width, o.height));
        EGifPutLine(gif, line.data(), o.width);
    }
    if (o.secondImage) {
        EGifPutImageDesc(gif, 0, 0, o.width, o.height, false, nullptr);
        for (int x = 0; x < o.width; ++x) line[x] = 2;
        for (int y = 0; y < o.height; ++y) EGifPutLine(gif, line.data(), o.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// LZW codes, least significant bit first, as a GIF stores them.
class CodePacker {
public:
    void put(int code, int width) {
        m_bits |= static_cast<std::uint64_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    Bytes finish() {
        if (m_count > 0) m_bytes.push_back(static_cast<std::uint8_t>(m_bits));
        m_count = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    Bytes m_bytes;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

// Pseudo-random indices of four colours: too little repetition for the dictionary to
// stop filling, so 4096 entries come soon and thousands of codes follow.
inline std::vector<std::uint8_t> noise(int count) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(count));
    std::uint32_t state = 12345;
    for (auto& index : indices) {
        state = state * 1103515245u + 12345u;
        index = static_cast<std::uint8_t>((state >> 16) & 3);
    }
    return indices;
}

enum class FullDictionary { Clear, KeepGoing };

struct LzwResult {
    Bytes data;
    std::vector<std::uint8_t> indices;  // what a decoder must give back
    int codesAfterFull = 0;             // codes written while the dictionary was full
};

// Compresses `indices`. With FullDictionary::KeepGoing the dictionary, once at 4096
// entries, stays as it is to the end and no further clear code is written (legal: a
// decoder must go on with the table it has); `codesWhenFull` are then written as they
// stand after the data, so a fixture can use chosen entries (the last one, 4095) of the
// full table.
inline LzwResult lzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize, FullDictionary full,
                           const std::vector<int>& codesWhenFull = {}) {
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::map<std::pair<int, int>, int> dictionary;
    std::vector<std::pair<int, int>> entries(4096, {-1, 0});  // code -> (prefix code, last index)
    int next = end + 1;
    int width = minCodeSize + 1;
    CodePacker packer;
    LzwResult result;
    result.indices = indices;
    auto grow = [&] {
        if (next < 4096) {
            ++next;
            if (next > (1 << width) && width < 12) ++width;
        }
    };
    auto stringOf = [&](int code) {
        std::vector<std::uint8_t> string;
        while (code >= clear) {
            string.insert(string.begin(), static_cast<std::uint8_t>(entries[code].second));
            code = entries[code].first;
        }
        string.insert(string.begin(), static_cast<std::uint8_t>(code));
        return string;
    };
    packer.put(clear, width);
    int current = indices.at(0);
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        const auto found = dictionary.find({current, c});
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        packer.put(current, width);
        if (next == 4096) ++result.codesAfterFull;
        if (next < 4096) {
            dictionary[{current, c}] = next;
            entries[next] = {current, c};
            grow();
        } else if (full == FullDictionary::Clear) {
            packer.put(clear, width);
            dictionary.clear();
            next = end + 1;
            width = minCodeSize + 1;
        }
        current = c;
    }
    packer.put(current, width);
    grow();
    if (next == 4096 && full == FullDictionary::KeepGoing) {
        for (int code : codesWhenFull) {
            packer.put(code, width);
            const std::vector<std::uint8_t> string = stringOf(code);
            result.indices.insert(result.indices.end(), string.begin(), string.end());
            ++result.codesAfterFull;
        }
    }
    packer.put(end, width);
    result.data = packer.finish();
    return result;
}

struct RawGif {
    int screenWidth = kPictureWidth;
    int screenHeight = kPictureHeight;
    int tableBits = 2;  // a global table of 2^tableBits entries; 0 for none
    int left = 0;
    int top = 0;
    int width = kPictureWidth;
    int height = kPictureHeight;
    int minCodeSize = 2;
    Bytes lzw;  // the compressed image data, cut into sub-blocks here
};

inline Bytes writeRawGif(const RawGif& g) {
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    putU16(out, g.screenWidth);
    putU16(out, g.screenHeight);
    out.push_back(g.tableBits > 0 ? static_cast<std::uint8_t>(0xF0 | (g.tableBits - 1)) : 0x70);
    out.push_back(0);  // background
    out.push_back(0);  // aspect
    if (g.tableBits > 0) {
        for (const GifColorType& c : gifPalette(1 << g.tableBits))
            out.insert(out.end(), {c.Red, c.Green, c.Blue});
    }
    out.push_back(0x2C);
    putU16(out, g.left);
    putU16(out, g.top);
    putU16(out, g.width);
    putU16(out, g.height);
    out.push_back(0);  // no local table, not interlaced
    out.push_back(static_cast<std::uint8_t>(g.minCodeSize));
    for (std::size_t at = 0; at < g.lzw.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, g.lzw.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), g.lzw.begin() + at, g.lzw.begin() + at + n);
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// The fixture picture's indices, row by row.
inline std::vector<std::uint8_t> pictureIndices(int width = kPictureWidth, int height = kPictureHeight) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<std::uint8_t>(pictureIndex(x, y, width, height)));
    }
    return indices;
}

// A legal stream whose dictionary fills to 4096 entries and goes on without a clear code
// to the end: four-colour noise, then the table's last entries more than once, then single
// pixels (code 0) to fill the last row of `width` pixels.
struct FullDictionaryGif {
    LzwResult lzw;
    int width = 0;
    int height = 0;
    Bytes file() const {
        return writeRawGif({.screenWidth = width, .screenHeight = height, .width = width, .height = height,
                            .lzw = lzw.data});
    }
};

inline FullDictionaryGif fullDictionaryGif(int width = 160) {
    const std::vector<std::uint8_t> start = noise(30000);
    std::vector<int> tail{4095, 4095, 4094, 1, 4095, 4000};
    const std::size_t unpadded = lzwEncode(start, 2, FullDictionary::KeepGoing, tail).indices.size();
    const int rows = static_cast<int>((unpadded + width - 1) / width);
    tail.insert(tail.end(), static_cast<std::size_t>(rows) * width - unpadded, 0);
    return {lzwEncode(start, 2, FullDictionary::KeepGoing, tail), width, rows};
}

}  // namespace vantrel::picture::testing

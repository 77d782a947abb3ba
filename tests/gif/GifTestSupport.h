#pragma once

// Fixtures and independent checks for the composer's tests: a 24-bit BMP writer, a
// straightforward LZW encoder written from the format's rules, and giflib as the decoder.

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::giftest {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline picture::Image makeImage(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
    picture::Image image = *picture::Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
        }
    }
    return image;
}

inline Rgb pixelOf(const picture::Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return Rgb{p[2], p[1], p[0]};
}

// A 24-bit bottom-up BMP file of `image` (54-byte headers, rows padded to 4 bytes).
inline Bytes makeBmp24(const picture::Image& image) {
    const int width = image.width();
    const int height = image.height();
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    Bytes bmp;
    const auto put16 = [&](std::uint32_t v) {
        bmp.push_back(static_cast<std::uint8_t>(v));
        bmp.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bmp.push_back('B');
    bmp.push_back('M');
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(pixelBytes);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.row(y);
        bmp.insert(bmp.end(), row, row + static_cast<std::size_t>(width) * 3);
        bmp.resize(bmp.size() + (rowBytes - static_cast<std::uint32_t>(width) * 3), 0);
    }
    return bmp;
}

// The LZW code stream of `pixels` as the GIF rules describe it, with a map for the
// dictionary, framed in sub-blocks after the minimum code size byte.
inline Bytes referenceImageData(const std::vector<std::uint8_t>& pixels) {
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    std::vector<std::uint8_t> stream;
    std::uint32_t acc = 0;
    int accBits = 0;
    int width = 9;
    const auto put = [&](int code) {
        for (int bit = 0; bit < width; ++bit) {
            acc |= static_cast<std::uint32_t>((code >> bit) & 1) << accBits;
            if (++accBits == 8) {
                stream.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                accBits = 0;
            }
        }
    };
    std::map<std::pair<int, int>, int> dictionary;
    int next = 258;
    put(kClear);
    if (!pixels.empty()) {
        int string = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const int k = pixels[i];
            const auto found = dictionary.find({string, k});
            if (found != dictionary.end()) {
                string = found->second;
                continue;
            }
            put(string);
            int entered = 4096;
            if (next < 4096) {
                dictionary[{string, k}] = next;
                entered = next++;
            }
            if (entered == (1 << width)) {
                if (width < 12) {
                    ++width;
                } else {
                    put(kClear);
                    dictionary.clear();
                    next = 258;
                    width = 9;
                }
            }
            string = k;
        }
        put(string);
    }
    put(kEnd);
    if (accBits > 0) stream.push_back(static_cast<std::uint8_t>(acc));

    Bytes data{8};
    for (std::size_t at = 0; at < stream.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, stream.size() - at);
        data.push_back(static_cast<std::uint8_t>(length));
        data.insert(data.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    data.push_back(0);
    return data;
}

// A GIF in memory, opened and read whole by giflib.
class DecodedGif {
public:
    explicit DecodedGif(const Bytes& bytes) : m_bytes(bytes) {
        int error = 0;
        m_gif = DGifOpen(this, &DecodedGif::read, &error);
        if (m_gif != nullptr && DGifSlurp(m_gif) == GIF_OK) m_ok = true;
    }
    ~DecodedGif() {
        int error = 0;
        if (m_gif != nullptr) DGifCloseFile(m_gif, &error);
    }
    DecodedGif(const DecodedGif&) = delete;
    DecodedGif& operator=(const DecodedGif&) = delete;

    bool ok() const { return m_ok; }
    GifFileType* operator->() const { return m_gif; }
    const SavedImage& image(int i) const { return m_gif->SavedImages[i]; }
    std::uint8_t index(int frame, int x, int y) const {
        const SavedImage& s = image(frame);
        return s.RasterBits[y * s.ImageDesc.Width + x];
    }
    // The colour a viewer shows for (x, y) of `frame`: its local table, else the global.
    Rgb colour(int frame, int x, int y) const {
        const ColorMapObject* map = image(frame).ImageDesc.ColorMap;
        if (map == nullptr) map = m_gif->SColorMap;
        const GifColorType c = map->Colors[index(frame, x, y)];
        return Rgb{c.Red, c.Green, c.Blue};
    }
    bool controlBlock(int frame, GraphicsControlBlock& gcb) const {
        return DGifSavedExtensionToGCB(m_gif, frame, &gcb) == GIF_OK;
    }

private:
    static int read(GifFileType* gif, GifByteType* out, int size) {
        auto* self = static_cast<DecodedGif*>(gif->UserData);
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(size), self->m_bytes.size() - self->m_at);
        std::memcpy(out, self->m_bytes.data() + self->m_at, n);
        self->m_at += n;
        return static_cast<int>(n);
    }

    Bytes m_bytes;
    std::size_t m_at = 0;
    GifFileType* m_gif = nullptr;
    bool m_ok = false;
};

inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace vantrel::giftest

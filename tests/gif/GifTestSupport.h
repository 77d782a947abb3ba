#pragma once

// Fixtures and independent checks for the composer's tests (and the command's): 24-bit
// BMP fixtures, a straightforward LZW encoder written from the format's rules, and giflib
// as the decoder.

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture/BmpEncoder.h"
#include "io/Bytes.h"
#include "picture/Colour.h"
#include "picture/Image.h"

namespace vantrel::giftest {

using Rgb = picture::Rgb;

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

// A 24-bit bottom-up BMP file of `image` (54-byte headers, rows padded to 4 bytes): the
// program's own writer, whose bytes the picture tests check.
inline Bytes makeBmp24(const picture::Image& image) {
    return picture::encodeBmp24(image);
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
        m_gif = DGifOpen(this, &DecodedGif::read, &m_error);
        if (m_gif == nullptr) return;
        if (DGifSlurp(m_gif) == GIF_OK) {
            m_ok = true;
        } else {
            m_error = m_gif->Error;
        }
    }
    ~DecodedGif() {
        int error = 0;
        if (m_gif != nullptr) DGifCloseFile(m_gif, &error);
    }
    DecodedGif(const DecodedGif&) = delete;
    DecodedGif& operator=(const DecodedGif&) = delete;

    bool ok() const { return m_ok; }
    int error() const { return m_error; }  // giflib's error code when not ok()
    GifFileType* operator->() const { return m_gif; }
    int frameCount() const { return m_gif->ImageCount; }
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
    // The frame's control block; without one, its defaults (no transparency).
    GraphicsControlBlock control(int frame) const {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        controlBlock(frame, gcb);
        return gcb;
    }
    // The NETSCAPE2.0 loop count, or -1 when the file has no looping extension.
    int loopCount() const {
        // DGifSlurp files the extensions before the first image with that image.
        const SavedImage& first = image(0);
        for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
            const ExtensionBlock& app = first.ExtensionBlocks[i];
            const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
                data.ByteCount == 3 && data.Bytes[0] == 1) {
                return data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        return -1;
    }
    // The text of every comment extension in `blocks`.
    static std::vector<std::string> comments(const ExtensionBlock* blocks, int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            if (blocks[i].Function != COMMENT_EXT_FUNC_CODE) continue;
            std::string text(reinterpret_cast<const char*>(blocks[i].Bytes),
                             static_cast<std::size_t>(blocks[i].ByteCount));
            // Further sub-blocks of the same comment follow as continuation blocks.
            while (i + 1 < count && blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE) {
                ++i;
                text.append(reinterpret_cast<const char*>(blocks[i].Bytes),
                            static_cast<std::size_t>(blocks[i].ByteCount));
            }
            texts.push_back(std::move(text));
        }
        return texts;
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
    int m_error = 0;
    bool m_ok = false;
};

// One image's data (its LZW minimum code size byte, sub-blocks and terminator) inside a whole
// GIF with a grey 256-colour global table, read back by giflib: the palette indices, rows
// top-down (giflib puts interlaced rows back in order); empty when giflib refuses it.
inline std::vector<std::uint8_t> decodedImageData(const Bytes& imageData, int width, int height,
                                                  bool interlaced = false) {
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    const auto put16 = [&](int v) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    gif.insert(gif.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) gif.insert(gif.end(), 3, static_cast<std::uint8_t>(i));
    gif.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.push_back(interlaced ? 0x40 : 0);
    gif.insert(gif.end(), imageData.begin(), imageData.end());
    gif.push_back(0x3B);
    DecodedGif decoded(gif);
    if (!decoded.ok() || decoded.frameCount() != 1) return {};
    const SavedImage& image = decoded.image(0);
    return {image.RasterBits, image.RasterBits + static_cast<std::size_t>(width) * height};
}

inline Bytes bytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

}  // namespace vantrel::giftest

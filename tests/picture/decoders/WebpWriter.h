#pragma once

// Writes the fixture picture as WebP with libwebp's own encoders: lossless or lossy, with
// or without alpha, as a still picture or the first frame of an animation, with an EXIF
// chunk when asked.

#include <webp/encode.h>
#include <webp/mux.h>

#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class WebpCoding { Lossless, Lossy };

struct WebpOptions {
    WebpCoding coding = WebpCoding::Lossless;
    bool alpha = false;     // webpAlpha() as the alpha channel
    bool animated = false;  // two frames: the fixture, then an all-green one
    Bytes exif;             // an EXIF chunk's payload, when not empty
    int width = kPictureWidth;
    int height = kPictureHeight;
};

// The alpha of the fixture's pixel (x, y) in the alpha cases: opaque on the left, fading
// to the right, fully transparent in the last column.
inline std::uint8_t webpAlpha(int x, int width = kPictureWidth) {
    return static_cast<std::uint8_t>(255 - 255 * x / (width - 1));
}

// Blue, green, red, alpha rows of the fixture (alpha opaque unless `alpha`).
inline std::vector<std::uint8_t> fixtureBgra(const WebpOptions& options, Colour fill = {},
                                             bool filled = false) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < options.height; ++y) {
        for (int x = 0; x < options.width; ++x) {
            const Colour c = filled ? fill : pictureColour(x, y, options.width, options.height);
            pixels.insert(pixels.end(), {c.blue, c.green, c.red,
                                         options.alpha ? webpAlpha(x, options.width) : std::uint8_t{255}});
        }
    }
    return pixels;
}

inline bool webpPicture(const WebpOptions& options, const std::vector<std::uint8_t>& bgra,
                        WebPPicture& picture, WebPConfig& config) {
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return false;
    config.lossless = options.coding == WebpCoding::Lossless;
    config.exact = 1;          // keep the colour of transparent pixels
    config.use_sharp_yuv = 1;  // the 2-pixel red column keeps its colour in 4:2:0
    config.quality = options.coding == WebpCoding::Lossless ? 100 : 95;
    picture.use_argb = 1;
    picture.width = options.width;
    picture.height = options.height;
    return WebPPictureImportBGRA(&picture, bgra.data(), options.width * 4);
}

inline Bytes encodeStill(const WebpOptions& options) {
    WebPConfig config;
    WebPPicture picture;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    Bytes bytes;
    if (webpPicture(options, fixtureBgra(options), picture, config)) {
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &writer;
        if (WebPEncode(&config, &picture)) bytes.assign(writer.mem, writer.mem + writer.size);
    }
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return bytes;
}

inline Bytes encodeAnimation(const WebpOptions& options) {
    WebPAnimEncoderOptions animOptions;
    if (!WebPAnimEncoderOptionsInit(&animOptions)) return {};
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(options.width, options.height, &animOptions);
    Bytes bytes;
    const std::vector<std::uint8_t> frames[] = {fixtureBgra(options), fixtureBgra(options, kGreen, true)};
    int timestamp = 0;
    bool ok = encoder != nullptr;
    for (const auto& frame : frames) {
        WebPConfig config;
        WebPPicture picture;
        ok = ok && webpPicture(options, frame, picture, config) &&
             WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    WebPData data;
    WebPDataInit(&data);
    if (ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) &&
        WebPAnimEncoderAssemble(encoder, &data))
        bytes.assign(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// Adds an EXIF chunk through libwebpmux (which makes the file an extended one).
inline Bytes withExif(const Bytes& file, const Bytes& exif) {
    const WebPData image{file.data(), file.size()};
    WebPMux* mux = WebPMuxCreate(&image, 0);
    const WebPData chunk{exif.data(), exif.size()};
    WebPData assembled;
    WebPDataInit(&assembled);
    Bytes bytes;
    if (mux && WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK &&
        WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
        bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return bytes;
}

inline Bytes writeWebp(const WebpOptions& options) {
    Bytes bytes = options.animated ? encodeAnimation(options) : encodeStill(options);
    EXPECT_FALSE(bytes.empty()) << "libwebp did not encode the fixture";
    if (!options.exif.empty() && !bytes.empty()) bytes = withExif(bytes, options.exif);
    return bytes;
}

// Sets the width and height of a lossless file's VP8L header (14 bits each, less one,
// after the signature byte) in a simple-format file ("RIFF", size, "WEBP", "VP8L", size).
inline Bytes withLosslessSize(Bytes bytes, std::uint32_t width, std::uint32_t height) {
    constexpr std::size_t kSizeBits = 21;
    const std::uint32_t old = bytes.at(kSizeBits) | (bytes.at(kSizeBits + 1) << 8) |
                              (bytes.at(kSizeBits + 2) << 16) |
                              (std::uint32_t{bytes.at(kSizeBits + 3)} << 24);
    const std::uint32_t bits = (old & 0xF0000000u) | ((height - 1) << 14) | (width - 1);
    patchU32(bytes, kSizeBits, bits);
    return bytes;
}

// The canvas size of an extended file's VP8X chunk (24 bits each, less one).
inline Bytes withCanvasSize(Bytes bytes, std::uint32_t width, std::uint32_t height) {
    constexpr std::size_t kCanvas = 24;
    for (int i = 0; i < 3; ++i) {
        bytes.at(kCanvas + i) = static_cast<std::uint8_t>((width - 1) >> (8 * i));
        bytes.at(kCanvas + 3 + i) = static_cast<std::uint8_t>((height - 1) >> (8 * i));
    }
    return bytes;
}

}  // namespace vantrel::picture::testing

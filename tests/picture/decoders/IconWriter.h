#pragma once

// Icon and cursor fixtures: a directory and its images, each a bitmap with its AND mask
// or a PNG file.

#include <cstdint>
#include <vector>

#include "BmpWriter.h"
#include "PngWriter.h"
#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class IconAlpha { None, Picture, Zero };

struct IconEntry {
    int width = kPictureWidth;
    int height = kPictureHeight;
    int bitsPerPixel = 24;
    bool png = false;                   // stored as a PNG file (RGBA, with the fixture's alpha)
    bool inverted = false;              // colours inverted, to tell entries apart
    IconAlpha alpha = IconAlpha::None;  // 32 bits: the fourth byte is the fixture's alpha, or 0
};

// The mask the fixtures use: the green pixel and the rightmost column transparent.
inline bool iconMasked(int x, int y, int width, int height) {
    return x == width - 1 || (x == width - 2 && y == height - 2);
}

inline Bytes iconImage(const IconEntry& e) {
    if (e.png) return writePng({.model = PngModel::Rgba, .width = e.width, .height = e.height});
    const BmpOptions o{.bitsPerPixel = e.bitsPerPixel, .width = e.width, .height = e.height};
    Bytes rows = dibRows(o, 0);
    Bytes image = dibHeader(o, 2 * e.height, 0);
    if (e.inverted) {
        if (e.bitsPerPixel <= 8) {
            for (std::size_t at = 40; at + 4 <= image.size(); at += 4) {
                for (int k = 0; k < 3; ++k) image[at + k] = static_cast<std::uint8_t>(~image[at + k]);
            }
        } else {
            const int bytes = e.bitsPerPixel / 8;
            for (std::size_t at = 0; at < rows.size(); ++at) {
                const std::size_t inRow = at % dibStride(e.width, e.bitsPerPixel);
                if (inRow < static_cast<std::size_t>(e.width * bytes) && inRow % bytes < 3)
                    rows[at] = ~rows[at];
            }
        }
    }
    if (e.bitsPerPixel == 32 && e.alpha == IconAlpha::Picture) {
        const std::uint64_t stride = dibStride(e.width, 32);
        for (int y = 0; y < e.height; ++y) {
            for (int x = 0; x < e.width; ++x) {
                rows[(e.height - 1 - y) * stride + x * 4 + 3] = pictureAlpha(x, y, e.width, e.height);
            }
        }
    }
    const std::uint64_t maskStride = dibStride(e.width, 1);
    Bytes mask(maskStride * e.height, 0);
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            // With a real alpha channel the mask is left clear, so a test sees which one counts.
            if (e.alpha == IconAlpha::Picture || !iconMasked(x, y, e.width, e.height)) continue;
            mask[(e.height - 1 - y) * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    image.insert(image.end(), rows.begin(), rows.end());
    image.insert(image.end(), mask.begin(), mask.end());
    return image;
}

// Directory offsets: entry i starts at 6 + 16 * i; its size is at +8, its offset at +12.
inline std::size_t iconEntryField(int entry, int field) {
    return 6 + 16 * static_cast<std::size_t>(entry) + field;
}

inline Bytes writeIcon(const std::vector<IconEntry>& entries, int type = 1) {
    Bytes out;
    putU16(out, 0);
    putU16(out, type);
    putU16(out, static_cast<std::uint32_t>(entries.size()));
    std::vector<Bytes> images;
    for (const IconEntry& e : entries) images.push_back(iconImage(e));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconEntry& e = entries[i];
        out.push_back(static_cast<std::uint8_t>(e.width >= 256 ? 0 : e.width));
        out.push_back(static_cast<std::uint8_t>(e.height >= 256 ? 0 : e.height));
        out.push_back(e.bitsPerPixel <= 8 && !e.png ? static_cast<std::uint8_t>(1 << e.bitsPerPixel) : 0);
        out.push_back(0);
        putU16(out, type == 2 ? 3 : 1);                              // planes, or the hotspot's x
        putU16(out, type == 2 ? 4 : (e.png ? 32 : e.bitsPerPixel));  // depth, or the hotspot's y
        putU32(out, static_cast<std::uint32_t>(images[i].size()));
        putU32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace vantrel::picture::testing

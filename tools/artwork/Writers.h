#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "artwork/Raster.h"
#include "picture/Bytes.h"

namespace vantrel::artwork {

// A baseline JFIF JPEG of the raster's colour (alpha ignored): three 8-bit components
// without chroma subsampling, 96 x 96 dots per inch. Empty when libjpeg fails.
Bytes encodeJpeg(const Raster& raster, int quality);

// A PNG of the raster, 8-bit RGBA, with no time or text chunks so that the bytes depend on
// the pixels alone. Empty when libpng fails.
Bytes encodePng(const Raster& raster);

// One image of an icon file in 16 colours: `indices` holds size x size palette indices,
// rows top-down; `opaque` one byte per pixel, non-zero where the icon shows (the AND mask
// is its inverse).
struct IconImage {
    int size = 0;
    std::array<std::uint32_t, 16> palette{};  // 0xRRGGBB
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> opaque;
};

// A .ico file holding the images in the order given, each 4 bits per pixel with its
// 16-entry palette and AND mask.
Bytes encodeIco(const std::vector<IconImage>& images);

// Writes the bytes to the file, replacing it; false on any failure. An empty byte set is an
// encoder that failed, so it is a failure too.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace vantrel::artwork

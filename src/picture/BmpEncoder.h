#pragma once

#include <cstdint>

#include "picture/Bytes.h"
#include "picture/Image.h"

namespace vantrel::picture {

// A BMP file of `image`: 54-byte header (BITMAPFILEHEADER + BITMAPINFOHEADER), 24 bits per
// pixel, uncompressed, bottom-up, rows padded to a multiple of 4 bytes, no colour table,
// resolutions 0. A 144 x 144 picture gives 62,262 bytes. Coverage is not written.
// An empty byte set for an empty picture or when memory cannot be had.
Bytes encodeBmp24(const Image& image);

// The length of encodeBmp24's file of a width x height picture.
std::uint64_t bmp24FileSize(int width, int height);

}  // namespace vantrel::picture

#pragma once

#include "picture/Bytes.h"

namespace vantrel::picture {

// The picture formats told apart by their first bytes. The table, in the order tried:
//   FF D8                                   JPEG
//   "BM"                                    BMP
//   00 00 01 00, image count above 0        icon
//   00 00 02 00, image count above 0        cursor
//   "GIF87a" or "GIF89a"                    GIF (first image)
//   0A, version byte <= 5, 01, 08           PCX, 256 colours
//   0A 03 01 01                             PCX, monochrome
//   89 "PNG" 0D 0A 1A 0A                    PNG (beyond the classic table)
// Fewer than 6 bytes is never a picture.
enum class PictureFormat { Unknown, Jpeg, Bmp, Icon, Cursor, Gif, Pcx, Png };

PictureFormat sniffFormat(ByteView bytes);

}  // namespace vantrel::picture

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "picture/Bytes.h"
#include "picture/Orientation.h"

namespace vantrel::picture {

// Why an EXIF block gave no orientation. A picture is never refused for its EXIF: a block
// that is damaged, or that names no orientation, leaves the picture as it is stored.
enum class ExifRefusal : std::uint8_t {
    NotExif,           // the block does not start with "Exif\0\0"
    TiffHeaderCut,     // fewer than the 8 bytes of a TIFF header after it
    ByteOrder,         // neither "II" (little-endian) nor "MM" (big-endian)
    TiffMagic,         // the TIFF header's number is not 42
    FirstIfdOutside,   // the first directory's offset points outside the block
    IfdEntriesCut,     // the directory's entries run past the end of the block
    OrientationType,   // the orientation entry is not one SHORT
    OrientationValue,  // its value is not 1 to 8
};

// The refusal's text: lower case, no full stop.
std::string_view describe(ExifRefusal refusal);

// The orientation an EXIF block asks for: Normal when it has no orientation tag, or when it is
// refused (the refusal then says why).
struct ExifOrientation {
    Orientation orientation = Orientation::Normal;
    std::optional<ExifRefusal> refusal;
};

// Reads the orientation tag (0x0112) of the first directory (IFD0) from the contents of a
// JPEG APP1 segment (the bytes after its length field: "Exif\0\0", then a TIFF structure
// whose offsets count from its own first byte). Every offset and count is checked against
// the block's length before anything is read at it, so any bytes are safe to give.
ExifOrientation readExifOrientation(ByteView app1);

}  // namespace vantrel::picture

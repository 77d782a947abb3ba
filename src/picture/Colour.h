#pragma once

#include <cstdint>

namespace vantrel::picture {

// A colour value as the program's settings hold it: 0x00BBGGRR, red in the low byte.
using ColourValue = std::uint32_t;

// Not a colour but a marker: as a background colour it stands for the system's
// button-face colour; a setting that holds it reads back 0xFF000000 unchanged.
inline constexpr ColourValue kSystemColourMarker = 0xFF000000;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The button-face colour. One constant for the whole program, so the window and the batch
// command paint the same pixels whatever the desktop's theme.
inline constexpr Rgb kButtonFace{240, 240, 240};

// What a colour value paints: the button face for the marker, else its low three bytes.
constexpr Rgb paintedColour(ColourValue value) {
    if (value == kSystemColourMarker) return kButtonFace;
    return Rgb{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
               static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

}  // namespace vantrel::picture

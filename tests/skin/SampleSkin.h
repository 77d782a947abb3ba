/*
 * Builds one fixed skin look in memory for the skin tests to encode, parse back or attach and then
 * compare with what arrives.
 */
#pragma once

// A skin for the tests: every field within its limits and every colour different, so a
// field that lands in the wrong place shows.
#include <cstdint>

#include "skin/SkinHost.h"

namespace vantrel::testing {

inline VantrelSkinLook sampleSkin() {
    // The empty braces zero the struct first, so a field not set below is 0 rather than random and
    // whole looks can be compared by their bytes.
    VantrelSkinLook look{};
    // A bytewise comparison covers this member too, so a look read back has to carry the same
    // size.
    look.size = sizeof look;
    look.captionHeight = 32;
    look.iconSize = 20;
    look.iconLeft = 5;
    look.textGap = 4;
    look.captionGradient = VANTREL_SKIN_GRADIENT_HORIZONTAL;
    look.captionBold = 1;
    look.borderWidth = 4;
    look.closeBoxWidth = 44;
    look.closeGlyphSize = 10;
    look.buttonRadius = 5;
    // Thirty colours, each a step from the one before.
    std::uint32_t next = 0x102030;
    // The order here decides which colour a field gets: captionStart is 0x102030, captionMiddle
    // 0x152331, and sheen, the thirtieth, 0xA1774D. Adding or moving an entry shifts the colours
    // of the fields after it.
    for (std::uint32_t* colour : {&look.captionStart,
                                  &look.captionMiddle,
                                  &look.captionEnd,
                                  &look.captionText,
                                  &look.inactiveCaptionStart,
                                  &look.inactiveCaptionMiddle,
                                  &look.inactiveCaptionEnd,
                                  &look.inactiveCaptionText,
                                  &look.border,
                                  &look.borderInner,
                                  &look.inactiveBorder,
                                  &look.inactiveBorderInner,
                                  &look.closeHover,
                                  &look.closePressed,
                                  &look.closeGlyph,
                                  &look.inactiveCloseGlyph,
                                  &look.buttonFaceTop,
                                  &look.buttonFaceBottom,
                                  &look.buttonBorder,
                                  &look.buttonText,
                                  &look.buttonHoverFaceTop,
                                  &look.buttonHoverFaceBottom,
                                  &look.buttonHoverBorder,
                                  &look.buttonPressedFace,
                                  &look.buttonFocusRing,
                                  &look.buttonDisabledFace,
                                  &look.buttonDisabledText,
                                  &look.pictureFrame,
                                  &look.glow,
                                  &look.sheen}) {
        *colour = next;
        // Red rises by 5, green by 3 and blue by 1. Over thirty colours no byte overflows into the
        // next, so the top byte stays 0, as the reader demands.
        next += 0x050301;
    }
    return look;
}

}  // namespace vantrel::testing

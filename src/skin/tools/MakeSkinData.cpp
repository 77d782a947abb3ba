// vantrel-skin-data: writes the program's skin, "SkinH.She".
//
//   vantrel-skin-data OUTPUT
//
// The skin follows the artwork: a violet-to-magenta caption with white text, a thin violet
// border, and soft lavender buttons on the light window. Every run gives the same bytes.
#include <cstdio>
#include <vector>

#include "skin/SkinData.h"

namespace {

// Exit codes.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

VantrelSkinLook programSkin() {
    VantrelSkinLook look{};
    look.size = sizeof look;

    look.captionHeight = 30;
    look.iconSize = 16;
    look.iconLeft = 9;
    look.textGap = 7;
    look.captionGradient = VANTREL_SKIN_GRADIENT_HORIZONTAL;
    look.captionBold = 0;
    look.captionStart = 0x6A4DE6;   // violet
    look.captionMiddle = 0xA246DA;  // purple
    look.captionEnd = 0xE0569E;     // magenta turning pink
    look.captionText = 0xFFFFFF;
    look.inactiveCaptionStart = 0xA89DD6;
    look.inactiveCaptionMiddle = 0xBBA3D6;
    look.inactiveCaptionEnd = 0xCFA8C6;
    look.inactiveCaptionText = 0xF6F2FC;

    look.borderWidth = 2;
    look.border = 0x7A52DC;
    look.borderInner = 0xCDBFF6;
    look.inactiveBorder = 0xAFA3D6;
    look.inactiveBorderInner = 0xE2DCF2;

    look.closeBoxWidth = 40;
    look.closeGlyphSize = 9;
    look.closeHover = 0xF06A5A;  // coral
    look.closePressed = 0xC9484A;
    look.closeGlyph = 0xFFFFFF;
    look.inactiveCloseGlyph = 0xF2EEF8;

    look.buttonRadius = 7;
    look.buttonFaceTop = 0xFFFFFF;
    look.buttonFaceBottom = 0xEFEBFD;
    look.buttonBorder = 0xC4B6F2;
    look.buttonText = 0x35296B;
    look.buttonHoverFaceTop = 0xFFFFFF;
    look.buttonHoverFaceBottom = 0xE6DFFC;
    look.buttonHoverBorder = 0x8D70EE;
    look.buttonPressedFace = 0xDAD0FA;
    look.buttonFocusRing = 0x7050F0;
    look.buttonDisabledFace = 0xF1F0F4;
    look.buttonDisabledText = 0xA9A5B8;

    look.pictureFrame = 0xC4B6F2;

    look.glow = 0x2E1A78;  // a deep indigo halo that lifts the white caption text
    look.sheen = 0xFFFFFF;
    return look;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-skin-data OUTPUT\n");
        return kUsage;
    }
    const std::vector<std::uint8_t> bytes = vantrel::skin::encodeSkinData(programSkin());
    // The reader is the judge: a skin it refuses would leave the program in its default look.
    if (const auto parsed = vantrel::skin::parseSkinData(bytes); !parsed.look) {
        std::fprintf(stderr, "vantrel-skin-data: the skin does not read back: %s\n", parsed.error.c_str());
        return kFailed;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::fprintf(stderr, "vantrel-skin-data: cannot write %s\n", argv[1]);
        return kFailed;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "vantrel-skin-data: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return kFailed;
    }
    return kSucceeded;
}

#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

// The look of what the platform draws itself: the window frame round a window's client area
// (the caption bar with icon, caption text and close box, and the border), the push buttons
// when a skin gives them a face, and the one-line frames of picture boxes and panels. The
// window is frameless for the system, so these numbers alone decide its outer size. An
// attached skin replaces the default look (setProgramFrameLook).
namespace vantrel::platform {

// How the caption bar's three colours run.
enum class CaptionGradient { Vertical, Horizontal };

// A skinned push button: a rounded face with a vertical gradient and a one-pixel border.
struct ButtonLook {
    int cornerRadius = 6;
    QColor faceTop, faceBottom, border, text;
    QColor hoverFaceTop, hoverFaceBottom, hoverBorder;
    QColor pressedFace, focusRing, disabledFace, disabledText;
};

struct FrameLook {
    // Metrics in pixels. The caption bar's height includes the top border, so the client
    // area is (outer width - 2 * borderWidth) x (outer height - captionHeight - borderWidth).
    int captionHeight = 26;
    int borderWidth = 3;
    int iconSize = 16;
    int iconLeft = 7;        // from the window's left edge
    int textGap = 6;         // between the icon and the caption text
    int closeBoxWidth = 36;  // the close box spans the caption bar's height below the top border
    int closeGlyphSize = 8;  // the X drawn in the close box

    // Colours, active window first, then when another window has the focus. The caption
    // runs from start through middle to end.
    CaptionGradient captionGradient = CaptionGradient::Vertical;
    bool captionBold = false;
    QColor captionStart{0x33, 0x41, 0x5c};
    QColor captionMiddle{0x2f, 0x3c, 0x55};
    QColor captionEnd{0x2a, 0x36, 0x4d};
    QColor captionText{0xf4, 0xf6, 0xfa};
    QColor inactiveCaptionStart{0x6b, 0x74, 0x86};
    QColor inactiveCaptionMiddle{0x67, 0x70, 0x81};
    QColor inactiveCaptionEnd{0x63, 0x6b, 0x7c};
    QColor inactiveCaptionText{0xd8, 0xdc, 0xe3};
    // With a border of 2 pixels or more its innermost line takes the inner colour.
    QColor border{0x2a, 0x36, 0x4d};
    QColor borderInner{0x2a, 0x36, 0x4d};
    QColor inactiveBorder{0x63, 0x6b, 0x7c};
    QColor inactiveBorderInner{0x63, 0x6b, 0x7c};
    QColor closeHover{0xe8, 0x11, 0x23};
    QColor closePressed{0xb0, 0x0d, 0x1a};
    QColor closeGlyph{0xf4, 0xf6, 0xfa};
    QColor inactiveCloseGlyph{0xd8, 0xdc, 0xe3};
    // None: the widget style's own push buttons.
    std::optional<ButtonLook> buttons;
    // The single-line border of components that have one (a picture box).
    QColor componentBorder{0x8a, 0x92, 0xa0};
};

// A window's caption effect (set by the skin component): a glass sheen over the upper half
// of the caption bar, a frost that pales it, a soft glow behind the caption text and a drop
// shadow under it. Strengths run from 0 (that part left out) to 10.
struct CaptionEffect {
    int sheen = 0;         // the sheen's opacity, 7 % a step
    int frost = 0;         // paling towards white, 6 % a step
    int glowRadius = 0;    // pixels, up to 16
    int glowStrength = 0;  // the glow's opacity, 10 % a step
    QColor glowColour{Qt::white};
    QColor sheenColour{Qt::white};
    int textShadow = 0;  // pixels below the text, up to 4

    friend bool operator==(const CaptionEffect&, const CaptionEffect&) = default;
};

// Gives a loaded window's frame a new look (the outer size stays; the client area follows
// the metrics) and repaints it with its components. False when the handle names no loaded
// window.
bool setFrameLook(std::int32_t windowHandle, const FrameLook& look);

// The look every window is built in: the default until a skin is attached. Setting it gives
// every loaded window the look too.
const FrameLook& programFrameLook();
void setProgramFrameLook(const FrameLook& look);

// Puts a caption effect on a loaded window, or takes it off. False when the handle names no
// loaded window.
bool setCaptionEffect(std::int32_t windowHandle, const std::optional<CaptionEffect>& effect);

}  // namespace vantrel::platform

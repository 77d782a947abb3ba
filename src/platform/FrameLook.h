#pragma once

#include <QColor>
#include <cstdint>

// The look of the window frame that the platform draws round a window's client area: the
// caption bar (icon, caption text, close box) and the border. The window is frameless for
// the system, so these numbers alone decide its outer size. A skin replaces the default.
namespace vantrel::platform {

struct FrameLook {
    // Metrics in pixels. The caption bar's height includes the top border, so the client
    // area is (outer width - 2 * borderWidth) x (outer height - captionHeight - borderWidth).
    int captionHeight = 26;
    int borderWidth = 3;
    int iconSize = 16;
    int iconLeft = 7;        // from the window's left edge
    int textGap = 6;         // between the icon and the caption text
    int closeBoxWidth = 36;  // the close box spans the caption bar's height above the client area
    int closeGlyphSize = 8;  // the X drawn in the close box

    // Colours, active window first, then when another window has the focus.
    QColor captionTop{0x33, 0x41, 0x5c};
    QColor captionBottom{0x2a, 0x36, 0x4d};
    QColor captionText{0xf4, 0xf6, 0xfa};
    QColor inactiveCaptionTop{0x6b, 0x74, 0x86};
    QColor inactiveCaptionBottom{0x63, 0x6b, 0x7c};
    QColor inactiveCaptionText{0xd8, 0xdc, 0xe3};
    QColor border{0x2a, 0x36, 0x4d};
    QColor inactiveBorder{0x63, 0x6b, 0x7c};
    QColor closeHover{0xe8, 0x11, 0x23};
    QColor closePressed{0xb0, 0x0d, 0x1a};
    QColor closeGlyph{0xf4, 0xf6, 0xfa};
    // The single-line border of components that have one (a picture box).
    QColor componentBorder{0x8a, 0x92, 0xa0};
};

// Gives a loaded window's frame a new look (the outer size stays; the client area follows
// the metrics) and repaints it. False when the handle names no loaded window.
bool setFrameLook(std::int32_t windowHandle, const FrameLook& look);

}  // namespace vantrel::platform

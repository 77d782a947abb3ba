#pragma once

#include <QImage>
#include <QRegion>
#include <cstdint>
#include <optional>

class QWidget;

// The shape of a layered window with a colour key: the window's own pixels decide which
// parts of it are see-through.
namespace vantrel::platform {

// The extended style bit of a layered window, and the flags of its attributes.
inline constexpr std::uint32_t kLayeredStyle = 0x80000;
inline constexpr std::uint32_t kLayeredColourKey = 1;
inline constexpr std::uint32_t kLayeredAlpha = 2;

// The colour a key 0x00BBGGRR leaves out, when the flags ask for the key. A key whose top
// byte is not 0 is no colour of the window's, so it matches no pixel: nothing then.
std::optional<QRgb> colourKeyOf(std::uint32_t key, std::uint32_t flags);

// The pixels of `image` whose colour (not the byte above it) is not `key`: runs of each row,
// rows with the same runs joined into one band, as QRegion wants its rectangles.
QRegion regionWithout(const QImage& image, QRgb key);

// The shape of `window` as it paints now with `key` left out. A window whose every pixel is
// the key keeps one pixel, since a system reads a shape of nothing as "no shape".
QRegion layeredShape(QWidget& window, QRgb key);

}  // namespace vantrel::platform

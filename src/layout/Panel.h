#pragma once

// The drawing panel (画板1) and the places on it, in pixels of its 144 x 144 surface: defined
// once for the frame script, the artwork generator, which draws the frames and badges to these
// sizes, and the main window's form. CMake reads every line of the form
//     inline constexpr int kName = NUMBER;
// of this file into VANTREL_PANEL_kName (cmake/LayoutConstants.cmake), so keep each of those on
// one line with a plain number; the others are worked out from them.
namespace vantrel::panel {

// The panel, and every background frame, is a square of this side.
inline constexpr int kPanelSize = 144;

// The avatar is stretched into pixels 1..142 both ways, so a ring of the background frame this
// wide shows round it.
inline constexpr int kRingWidth = 1;
inline constexpr int kAvatarLeft = kRingWidth;
inline constexpr int kAvatarTop = kRingWidth;
inline constexpr int kAvatarSize = kPanelSize - 2 * kRingWidth;

// The badge sits over the avatar's upper right corner: pixels x = 111..137, y = 9..23.
inline constexpr int kBadgeLeft = 111;
inline constexpr int kBadgeTop = 9;
inline constexpr int kBadgeWidth = 27;
inline constexpr int kBadgeHeight = 15;

static_assert(kBadgeLeft >= kAvatarLeft && kBadgeLeft + kBadgeWidth <= kAvatarLeft + kAvatarSize &&
                  kBadgeTop >= kAvatarTop && kBadgeTop + kBadgeHeight <= kAvatarTop + kAvatarSize,
              "the badge lies inside the avatar's place");

}  // namespace vantrel::panel

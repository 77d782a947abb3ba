#pragma once

// The preview card (图片框2), a finished avatar on a chat profile card: drawn by the artwork
// generator, shown by the window stretched into the box's client area, where the window
// plays a saved animation over the card's sample avatar. Pixels of that client area.
namespace vantrel::card {

inline constexpr int kShownWidth = 148;
inline constexpr int kShownHeight = 167;
// The sample avatar: a square in the middle of the card's width, below the banner's top.
inline constexpr int kAvatarSize = 64;
inline constexpr int kAvatarLeft = (kShownWidth - kAvatarSize) / 2;
inline constexpr int kAvatarTop = 14;

}  // namespace vantrel::card

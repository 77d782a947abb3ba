#pragma once

#include "artwork/Raster.h"

// The colours of the artwork. The ring and badge colours sit on the 16-step grid (every
// channel a multiple of 16) and are few: the composer cuts each frame to 4 bits per channel
// and keeps its 256 most frequent colours, so these survive unchanged over any photo.
namespace vantrel::artwork::palette {

// The ring's colour wave, one cycle round the frame.
inline constexpr Colour kViolet = hex(0x7050F0);
inline constexpr Colour kPurple = hex(0xA040E0);
inline constexpr Colour kMagenta = hex(0xE040B0);
inline constexpr Colour kPink = hex(0xF05080);
inline constexpr Colour kCoral = hex(0xF07050);
inline constexpr Colour kOrange = hex(0xF0A040);
inline constexpr Colour kAmber = hex(0xF0D050);

// The light running round the ring: head and the tints of its tail.
inline constexpr Colour kGlintHead = hex(0xF0F0F0);
inline constexpr Colour kGlintTail1 = hex(0xF0E0F0);
inline constexpr Colour kGlintTail2 = hex(0xF0C0E0);

// The badge.
inline constexpr Colour kBadgeEdge = hex(0x401050);
inline constexpr Colour kBadgeGoldLight = hex(0xF0E070);
inline constexpr Colour kBadgeGold = hex(0xF0C040);
inline constexpr Colour kBadgeGoldDeep = hex(0xE0A030);
inline constexpr Colour kBadgeShine = hex(0xF0F0C0);
inline constexpr Colour kBadgeLetter = hex(0xF0F0F0);
inline constexpr Colour kBadgeLetterShadow = hex(0x903020);

// The empty drawing panel and the preview card.
inline constexpr Colour kWhite = hex(0xFFFFFF);
inline constexpr Colour kMist = hex(0xF6F4FE);
inline constexpr Colour kBlush = hex(0xFDF1F6);
inline constexpr Colour kLilac = hex(0xE4DDFA);
inline constexpr Colour kLilacDeep = hex(0xC9BDF3);
inline constexpr Colour kInk = hex(0x2B2350);
inline constexpr Colour kLine = hex(0xE9E6F2);
inline constexpr Colour kOnline = hex(0x2EC486);

}  // namespace vantrel::artwork::palette

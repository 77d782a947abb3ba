#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "skin/SkinHost.h"

// The skin data file "SkinH.She": the colours and metrics of a skin (VantrelSkinLook).
//
// Layout, version 1; every integer is little-endian:
//
//   header   ".SHE"  u16 version (1)  u16 block count N              8 bytes
//   N blocks tag (4 ASCII bytes)  u32 payload length  payload
//
// The file ends right after the N-th block. The six blocks below must each be present
// exactly once and with exactly their payload length; a block with any other tag is skipped,
// so that later versions can add blocks that this reader ignores. Colours are u32 0x00RRGGBB
// whose top byte must be 0; reserved bytes must be 0. Metrics out of the ranges of SkinHost.h
// make the file malformed.
//
//   "CAPT" caption bar, 40 bytes
//       u8 height, u8 icon size, u8 icon left, u8 text gap,
//       u8 gradient (0 top to bottom, 1 left to right), u8 bold text (0 or 1), u8 reserved[2],
//       colours: active start, middle, end, text; inactive start, middle, end, text
//   "BRDR" border, 20 bytes
//       u8 width, u8 reserved[3], colours: active, active inner, inactive, inactive inner
//   "CLOS" close box, 20 bytes
//       u8 width, u8 glyph size, u8 reserved[2], colours: hover, pressed, glyph, inactive glyph
//   "BUTN" push buttons, 48 bytes
//       u8 corner radius, u8 reserved[3], colours: face top, face bottom, border, text,
//       hover face top, hover face bottom, hover border, pressed face, focus ring,
//       disabled face, disabled text
//   "PICF" picture-box frame, 4 bytes: colour
//   "AERO" caption effect colours, 8 bytes: glow, sheen
//
// A file is at most kMaxSkinFileSize bytes and holds at most kMaxSkinBlocks blocks.
namespace vantrel::skin {

inline constexpr std::size_t kMaxSkinFileSize = 64 * 1024;
inline constexpr std::uint16_t kMaxSkinBlocks = 64;
inline constexpr std::uint16_t kSkinFormatVersion = 1;

struct SkinParseResult {
    std::optional<VantrelSkinLook> look;  // with its size field set
    std::string error;                    // what is wrong when look is empty
};

SkinParseResult parseSkinData(std::span<const std::uint8_t> bytes);

// The file for a look; the look must lie within the limits (the reader checks them).
std::vector<std::uint8_t> encodeSkinData(const VantrelSkinLook& look);

}  // namespace vantrel::skin

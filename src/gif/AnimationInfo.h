#pragma once

#include <cstdint>
#include <string>

#include "gif/OutputOptions.h"

namespace vantrel::gif {

// 动画信息: the settings of a whole animation, handed to GifMaker::Create.
// The composer copies what it keeps; the caller owns the record.
// Texts are byte strings (UTF-8 here), read up to their first zero byte.
struct AnimationInfo {
    std::int16_t Width = 0;         // 图像宽度: logical screen width; 0 takes the first frame's
    std::int16_t Depth = 0;         // 图像高度: logical screen height; 0 takes the first frame's
    bool LOOP = true;               // 允许循环: with two or more frames, write the looping extension
    std::int16_t LoopCount = 0;     // 循环次数: 0 repeats endlessly
    std::uint8_t BgColorIndex = 0;  // 背景色索引: ignored (the file always names index 0)
    std::string exposition;         // 动画注释: comment before the trailer, first 255 bytes
    std::int32_t FrameCount = 0;    // 帧总数: describes an animation read back; ignored
    std::int16_t ColorNum = 0;      // 调色板颜色数: describes an animation read back; ignored
    bool Interlace = false;         // Interlace交错方式: every image written interlaced
    OutputOptions Output;           // beyond the classic record: quality and differencing
};

using 动画信息 = AnimationInfo;

}  // namespace vantrel::gif

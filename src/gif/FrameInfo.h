#pragma once

#include <cstdint>
#include <string>

namespace vantrel::gif {

// Values of FrameInfo::DisposalMethod (only the low three bits reach the file).
inline constexpr std::uint8_t kDisposalUnspecified = 0;        // 没有定义
inline constexpr std::uint8_t kDisposalLeave = 1;              // 离开
inline constexpr std::uint8_t kDisposalRestoreBackground = 2;  // 恢复背景
inline constexpr std::uint8_t kDisposalRestorePrevious = 3;    // 恢复前景
inline constexpr std::uint8_t 没有定义 = kDisposalUnspecified;
inline constexpr std::uint8_t 离开 = kDisposalLeave;
inline constexpr std::uint8_t 恢复背景 = kDisposalRestoreBackground;
inline constexpr std::uint8_t 恢复前景 = kDisposalRestorePrevious;

// 帧信息: the settings of one frame, handed to GifMaker::AddFrame. The composer copies
// what it keeps, so one record may be changed and reused between frames.
struct FrameInfo {
    std::int16_t DelayTime = 60;         // 延迟时间: hundredths of a second, written as unsigned 16-bit
    std::int16_t Left = 0;               // 横向偏移: image left position on the logical screen
    std::int16_t Top = 0;                // 纵向偏移: image top position
    std::uint8_t DisposalMethod = 0;     // 重画方式: one of the constants above
    bool Transparency = false;           // 是否透明: palette index 0 shows as transparent
    std::uint8_t TransparencyIndex = 0;  // 透明色索引: ignored (the palette does not exist yet)
    std::int16_t Width = 0;              // 图像宽度: describes a frame read back; ignored
    std::int16_t Depth = 0;              // 图像高度: describes a frame read back; ignored
    std::string exposition;              // 帧注释: comment before the image, first 255 bytes
    std::int16_t ColorNum = 0;           // 调色板颜色数: describes a frame read back; ignored
    bool Dithering = false;              // 抖动算法: fixed 6x6x6 palette with ordered dithering
                                         // instead of the frame's own most frequent colours
};

using 帧信息 = FrameInfo;

}  // namespace vantrel::gif

#pragma once

#include <cstddef>
#include <string_view>

#include "io/SystemError.h"

namespace vantrel::gif {

// The composer's own error texts and limits on texts that more than one of its parts uses.

inline constexpr const char* kUnknownError = "未知错误";
inline constexpr const char* kReadMemoryError = "为读取文件分配内存失败";
inline constexpr const char* kNotCreated = "对象还未创建";
inline constexpr const char* kNoSource = "没有指定载入文件路径和图片数据";
inline constexpr const char* kNotPictureData = "不是有效的图片数据";
inline constexpr const char* kNotAPicture = "读入图片文件失败";
inline constexpr const char* kBitmapMemoryError = "为位图分配内存失败";
inline constexpr const char* kRecordMemoryError = "为帧图片信息分配内存时出错";
inline constexpr const char* kNoFrames = "还没有加入任何图片";
// Beyond the classic texts: a picture file that is no regular file where only those are
// read (the artwork, the batch command's avatar), and a stream that stays silent.
inline constexpr const char* kNotRegularFile = "不是普通文件";
inline constexpr const char* kStreamSilent = "读取超时：数据流长时间没有数据";
// And the frames of an animation that would keep more than 1 GiB until the save.
inline constexpr const char* kAnimationTooLarge = "动画帧占用的内存超过 1 GiB";

// An error text is at most this many bytes (the system's descriptions included).
inline constexpr std::size_t kMaxErrorBytes = io::kMaxErrorBytes;
// A comment is at most this many bytes: the most that one data sub-block holds.
inline constexpr std::size_t kMaxCommentBytes = 255;

// Texts are zero-terminated in the interface: only the bytes before a zero count.
inline std::string_view untilZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace vantrel::gif

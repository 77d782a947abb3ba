#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/ErrorText.h"
#include "io/SystemError.h"

namespace vantrel::gif {

// The composer's own error texts, as GetError gives them: the source texts of its causes
// (io/ErrorText.h), the classic ones and, beyond them, a picture file that is no regular
// file where only those are read (the artwork, the batch command's avatar), a stream that
// stays silent, and the frames of an animation that would keep more than 1 GiB until the
// save.
inline const std::string kUnknownError{io::sourceText(io::Cause::Unknown)};
inline const std::string kReadMemoryError{io::sourceText(io::Cause::ReadMemory)};
inline const std::string kNotCreated{io::sourceText(io::Cause::NotCreated)};
inline const std::string kNoSource{io::sourceText(io::Cause::NoSource)};
inline const std::string kNotPictureData{io::sourceText(io::Cause::NotPictureData)};
inline const std::string kNotAPicture{io::sourceText(io::Cause::NotAPicture)};
inline const std::string kBitmapMemoryError{io::sourceText(io::Cause::BitmapMemory)};
inline const std::string kRecordMemoryError{io::sourceText(io::Cause::RecordMemory)};
inline const std::string kNoFrames{io::sourceText(io::Cause::NoFrames)};
inline const std::string kNotRegularFile{io::sourceText(io::Cause::NotRegularFile)};
inline const std::string kStreamSilent{io::sourceText(io::Cause::StreamSilent)};
inline const std::string kAnimationTooLarge{io::sourceText(io::Cause::AnimationTooLarge)};

// An error text is at most this many bytes (the system's descriptions included).
inline constexpr std::size_t kMaxErrorBytes = io::kMaxErrorBytes;
// A comment is at most this many bytes: the most that one data sub-block holds.
inline constexpr std::size_t kMaxCommentBytes = 255;

// Texts are zero-terminated in the interface: only the bytes before a zero count.
inline std::string_view untilZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace vantrel::gif

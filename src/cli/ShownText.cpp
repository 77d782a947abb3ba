#include "cli/ShownText.h"

#include <array>
#include <utility>

#include "gif/Texts.h"

namespace vantrel::cli {

std::string_view inEnglish(std::string_view composerText) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kEnglish{{
        {gif::kUnknownError, "unknown error"},
        {gif::kReadMemoryError, "the file is too large to read (more than 1 GiB, or more than memory holds)"},
        {gif::kNotCreated, "the composer was not created"},
        {gif::kNoSource, "neither a file nor picture data was given"},
        {gif::kNotPictureData, "not valid picture data"},
        {gif::kNotAPicture, "not a picture that can be read"},
        {gif::kBitmapMemoryError, "out of memory for the picture"},
        {gif::kRecordMemoryError, "out of memory for the frame's record"},
        {gif::kNoFrames, "no frame was added"},
        {gif::kNotRegularFile, "not a regular file"},
        {gif::kStreamSilent, "the stream sent nothing for 10 seconds"},
        {gif::kAnimationTooLarge, "the animation's frames would keep more than 1 GiB until it is saved"},
    }};
    for (const auto& [chinese, english] : kEnglish)
        if (composerText == chinese) return english;
    return composerText;
}

std::string escapedName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    escapeName(name, [&](std::string_view piece) { shown += piece; });
    return shown;
}

}  // namespace vantrel::cli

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
    constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    const auto hex = [&](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            hex(byte);
        } else if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // U+0080..U+009F: CSI and its kin for terminals that take them.
            hex(byte);
            hex(static_cast<unsigned char>(name[++i]));
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

}  // namespace vantrel::cli

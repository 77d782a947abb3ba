/*
 * Builds message texts by translating first and inserting paths or reasons afterwards.
 */
#include "window/Messages.h"

#include "io/EscapedName.h"
#include "platform/ShownText.h"

namespace vantrel::window::messages {

std::string withPath(std::string_view text, std::string_view path) {
    constexpr std::string_view kPlace = "%1";
    std::string shown = platform::shownTextUtf8(text);
    // Replaces only the first %1, after translation, so a %1 inside the path stays as it is. A
    // text without %1 is returned with no path.
    if (const std::size_t at = shown.find(kPlace); at != std::string::npos)
        shown.replace(at, kPlace.size(), io::escapedName(path, io::InvalidUtf8::Escaped));
    return shown;
}

std::string reasonLine(std::string_view what, const io::Error& why) {
    return reasonLine(what, platform::shownReason(why));
}

std::string reasonLine(std::string_view what, std::string_view why) {
    std::string line(what);
    line += platform::shownTextUtf8(kReasonSeparator);
    line += why;
    return line;
}

}  // namespace vantrel::window::messages

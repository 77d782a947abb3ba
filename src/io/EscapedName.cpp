/*
 * Measures the UTF-8 sequence that starts a byte string, and collects the pieces of the header's
 * escaping template, which relies on that measure at each step, into one string.
 */
#include "io/EscapedName.h"

namespace vantrel::io {

// `text` must not be empty: its first byte is read before any length check.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The length test comes first, so a sequence cut short, such as E4 BD alone, gives 0 without a
    // read past the end.
    const auto follows = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!follows(1) || !follows(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!follows(1) || !follows(2) || !follows(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

std::string escapedName(std::string_view name, InvalidUtf8 invalid) {
    std::string shown;
    shown.reserve(name.size());
    escapeName(name, invalid, [&](std::string_view piece) { shown += piece; });
    return shown;
}

}  // namespace vantrel::io

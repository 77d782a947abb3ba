#include "io/EscapedName.h"

namespace vantrel::io {

namespace {

// The length of the UTF-8 sequence at the start of `text` (shortest form, no surrogate,
// at most U+10FFFF), or 0 when none starts there.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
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

}  // namespace

std::string escapedName(std::string_view name, InvalidUtf8 invalid) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    const auto hex = [&](unsigned char byte) {
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const std::size_t length = utf8Length(name.substr(i));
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
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // U+0080..U+009F: CSI and its kin for terminals that take them.
            hex(byte);
            hex(static_cast<unsigned char>(name[i + 1]));
        } else if (length == 0) {
            if (invalid == InvalidUtf8::Escaped) {
                hex(byte);
            } else {
                shown += static_cast<char>(byte);
            }
            ++i;
            continue;
        } else {
            shown.append(name.substr(i, length));
        }
        i += length;
    }
    return shown;
}

}  // namespace vantrel::io

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::io {

// What is done with bytes that are not UTF-8.
enum class InvalidUtf8 {
    Kept,     // passed on as they are (a terminal shows them in its own way)
    Escaped,  // written as "\xHH" (where the text goes through UTF-8 strings: a window)
};

// The length of the UTF-8 sequence at the start of `text` (shortest form, no surrogate, at
// most U+10FFFF), or 0 when none starts there.
std::size_t utf8Length(std::string_view text);

// `name` (a path, say: bytes as the file system has them) as it is shown: every control
// character (C0, DEL, and C1 as UTF-8 encodes it) written as "\n", "\t", "\r" or "\xHH", a
// backslash as "\\", and bytes that are not UTF-8 as `invalid` says, so that what shows is
// one line and says which bytes the name holds. Other names come out unchanged.
std::string escapedName(std::string_view name, InvalidUtf8 invalid);

// The same escaping handed to `put` (called with std::string_view pieces) as it goes,
// taking no memory: for the messages that must be printed when memory has run out.
template <class Put>
void escapeName(std::string_view name, InvalidUtf8 invalid, Put&& put) {
    constexpr char kHex[] = "0123456789abcdef";
    const auto hex = [&](unsigned char byte) {
        const char text[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        put(std::string_view(text, 4));
    };
    std::size_t plain = 0;  // the start of the run of bytes that go out as they are
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const std::size_t length = utf8Length(name.substr(i));
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        const bool control = byte == '\\' || byte < 0x20 || byte == 0x7F;
        const bool escapedInvalid = length == 0 && invalid == InvalidUtf8::Escaped;
        if (!control && !c1 && !escapedInvalid) {
            i += length == 0 ? 1 : length;
            continue;
        }
        put(name.substr(plain, i - plain));
        if (byte == '\\') {
            put("\\\\");
        } else if (byte == '\n') {
            put("\\n");
        } else if (byte == '\t') {
            put("\\t");
        } else if (byte == '\r') {
            put("\\r");
        } else if (c1) {
            // U+0080..U+009F: CSI and its kin for terminals that take them.
            hex(byte);
            hex(static_cast<unsigned char>(name[i + 1]));
        } else {
            hex(byte);
        }
        i += c1 ? 2 : 1;
        plain = i;
    }
    put(name.substr(plain));
}

}  // namespace vantrel::io

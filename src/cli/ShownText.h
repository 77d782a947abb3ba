#pragma once

#include <string>
#include <string_view>

// What the batch command prints: English throughout, and names that cannot move the cursor
// or rewrite the terminal.
namespace vantrel::cli {

// The composer's own error texts (GifMaker::GetError, which stays as the composer gives
// it) in English; any other text (a system description, a decoder's reason) as it is.
std::string_view inEnglish(std::string_view composerText);

// `name` with every control character (C0, DEL, and C1 as UTF-8 encodes it) written as
// "\n", "\t", "\r" or "\xHH", and a backslash as "\\", so that what is printed is one line
// and says which bytes the name holds. Other names come out unchanged.
std::string escapedName(std::string_view name);

// The same escaping handed to `put` (called with std::string_view pieces) as it goes,
// taking no memory: for the messages that must be printed when memory has run out.
template <class Put>
void escapeName(std::string_view name, Put&& put) {
    constexpr char kHex[] = "0123456789abcdef";
    const auto hex = [&](unsigned char byte) {
        const char text[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        put(std::string_view(text, 4));
    };
    std::size_t plain = 0;  // the start of the run of bytes that go out as they are
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const bool c1 = byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        if (byte != '\\' && byte >= 0x20 && byte != 0x7F && !c1) continue;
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
            hex(static_cast<unsigned char>(name[++i]));
        } else {
            hex(byte);
        }
        plain = i + 1;
    }
    put(name.substr(plain));
}

}  // namespace vantrel::cli

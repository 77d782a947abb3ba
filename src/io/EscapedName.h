#pragma once

#include <string>
#include <string_view>

namespace vantrel::io {

// What is done with bytes that are not UTF-8.
enum class InvalidUtf8 {
    Kept,     // passed on as they are (a terminal shows them in its own way)
    Escaped,  // written as "\xHH" (where the text goes through UTF-8 strings: a window)
};

// `name` (a path, say: bytes as the file system has them) as it is shown: every control
// character (C0, DEL, and C1 as UTF-8 encodes it) written as "\n", "\t", "\r" or "\xHH", a
// backslash as "\\", and bytes that are not UTF-8 as `invalid` says, so that what shows is
// one line and says which bytes the name holds. Other names come out unchanged.
std::string escapedName(std::string_view name, InvalidUtf8 invalid);

}  // namespace vantrel::io

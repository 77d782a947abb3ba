#pragma once

#include <string>
#include <string_view>

// What the batch command prints: English throughout (the errors' texts, io/ErrorText.h), and
// names that cannot move the cursor or rewrite the terminal.
namespace vantrel::cli {

// `name` with every control character (C0, DEL, and C1 as UTF-8 encodes it) written as
// "\n", "\t", "\r" or "\xHH", and a backslash as "\\", so that what is printed is one line
// and says which bytes the name holds. Other names come out unchanged.
std::string escapedName(std::string_view name);

}  // namespace vantrel::cli

/*
 * Forwards names to the io escaper with its InvalidUtf8::Kept choice.
 */
#include "cli/ShownText.h"

#include "io/EscapedName.h"

namespace vantrel::cli {

std::string escapedName(std::string_view name) {
    return io::escapedName(name, io::InvalidUtf8::Kept);
}

}  // namespace vantrel::cli

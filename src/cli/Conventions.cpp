/*
 * Settles what "-" and the other operands mean before a picture is opened or written: it maps "-"
 * to a readable path or to words for messages, and finds the outputs that must be refused.
 */
#include "cli/Conventions.h"

#include <sys/stat.h>
#include <unistd.h>

#include "cli/ShownText.h"

namespace vantrel::cli {

std::string readablePath(std::string_view operand) {
    return operand == kStandardInput ? std::string("/dev/stdin") : std::string(operand);
}

std::string_view shownInput(std::string_view operand) {
    return operand == kStandardInput ? "standard input" : operand;
}

std::optional<std::string> refuseTerminalOutput(std::string_view target) {
    // isatty gives 0 on an error too, so only a confirmed terminal is refused; a pipe or a file
    // passes.
    if (target != kStandardOutput || isatty(STDOUT_FILENO) != 1) return std::nullopt;
    return "standard output is a terminal; not writing GIF bytes there (redirect it, or give -o FILE)";
}

bool sameFile(std::string_view output, std::string_view input) {
    if (output == kStandardOutput || input == kStandardInput) return false;
    struct stat out {};
    struct stat in {};
    // The copies give stat the terminating NUL that a string_view does not promise.
    if (::stat(std::string(output).c_str(), &out) != 0) return false;
    if (::stat(std::string(input).c_str(), &in) != 0) return false;
    return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

std::string sameFileMessage(std::string_view output, std::string_view input) {
    return "the output " + escapedName(output) + " is the input " + escapedName(input) +
           "; refusing to write over it";
}

}  // namespace vantrel::cli

#pragma once

#include <optional>
#include <string>
#include <string_view>

// The command-line conventions the subcommands share with other Unix tools: "-" for the
// standard streams, no binary output onto a terminal, never an output over an input.
namespace vantrel::cli {

// The operand that names standard input (a picture) and the -o value that names standard
// output.
inline constexpr std::string_view kStandardInput = "-";
inline constexpr std::string_view kStandardOutput = "-";

// The path that reads `operand`: /dev/stdin for "-", the operand itself otherwise.
std::string readablePath(std::string_view operand);
// How messages name `operand`: "standard input" for "-".
std::string_view shownInput(std::string_view operand);

// The message refusing to write GIF bytes onto a terminal, when `target` is "-" and
// standard output is one (as gifsicle refuses); nothing otherwise.
std::optional<std::string> refuseTerminalOutput(std::string_view target);

// Whether `output` names the very file `input` names: both exist and have the same device
// and inode (so a link to the input, hard or symbolic, counts). "-" on either side, or an
// output that does not exist yet, is never the same.
bool sameFile(std::string_view output, std::string_view input);

// The message refusing to write `output` over `input`, both names escaped (ShownText.h).
std::string sameFileMessage(std::string_view output, std::string_view input);

}  // namespace vantrel::cli

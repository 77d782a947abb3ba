#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Subcommand.h"

// The help texts of vantrel-cli, made from the subcommands' own descriptions (Subcommand.h)
// and option tables, every line at most kHelpWidth columns.
namespace vantrel::cli {

inline constexpr std::size_t kHelpWidth = 80;

// The subcommands, in the order the help lists them, and the overview's own words.
std::span<const Subcommand* const> subcommands();
// The subcommand of that name, or none.
const Subcommand* findSubcommand(std::string_view name);
// `vantrel-cli help COMMAND`: its name and summary for the overview.
inline constexpr std::string_view kHelpCommand = "help";
inline constexpr std::string_view kHelpSummary = "show the help of a command";
// The options of the program itself: -h, --help and -V, --version.
const ArgParser& programOptions();
// What vantrel-cli is, in a line.
inline constexpr std::string_view kProgramSummary =
    "make animated GIF avatars and assemble GIF animations without a window";

// What the manual page says of the program as a whole, before its commands: a paragraph each.
std::vector<std::string> programParagraphs();

// `vantrel-cli --help`: the usage, the commands and the program's options.
std::string overviewText();
// `vantrel-cli COMMAND --help`.
std::string commandHelpText(const Subcommand& command);

// `text` wrapped at blanks into lines of at most `width` columns (a word longer than that
// stands alone), each after `indent` blanks, every line ended by a line feed.
std::string wrapped(std::string_view text, std::size_t width, std::size_t indent = 0);

}  // namespace vantrel::cli

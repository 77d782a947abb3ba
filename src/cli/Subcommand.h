#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cli/ArgParser.h"

namespace vantrel::cli {

// One subcommand of vantrel-cli: `vantrel-cli NAME ARGS...`. `run` gets the arguments
// after the name and returns the process status (Console.h).
struct Subcommand {
    std::string_view name;
    std::string_view summary;  // one line for the overview in `vantrel-cli --help`
    int (*run)(std::span<const std::string_view> args);
};

// What every subcommand shares.

// `options` followed by --quiet, --help and --version.
std::vector<OptionSpec> withCommonOptions(std::vector<OptionSpec> options);

// A subcommand's help on standard output: `intro` (ending in "Options:\n"), the options
// of `parser`, then `trailer`.
void printCommandHelp(std::string_view intro, const ArgParser& parser, std::string_view trailer);

// "vantrel-cli VERSION" on standard output.
void printVersion();

// Answers --help (with `printHelp`) or --version: the status to end with, or
// nothing when neither was asked for.
std::optional<int> answerHelpOrVersion(const ParsedArgs& args, void (*printHelp)());

}  // namespace vantrel::cli

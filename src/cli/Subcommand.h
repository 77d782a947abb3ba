#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ArgParser.h"

namespace vantrel::cli {

// What a subcommand says of itself: its help (`vantrel-cli help COMMAND`, `COMMAND --help`),
// its part of the manual page and its shell completions are all made from this and its
// options, so they cannot say different things.
struct CommandHelp {
    // The forms of the command line, each after "vantrel-cli ", e.g. "make [options] AVATAR
    // -o OUTPUT.gif".
    std::vector<std::string> usage;
    // What the command does, a paragraph each, not wrapped (the help wraps them to its width,
    // the manual page leaves that to the reader's).
    std::vector<std::string> paragraphs;
    // The exit statuses, one paragraph.
    std::string exitStatus;
    // Command lines (after "vantrel-cli ") with what each does.
    struct Example {
        std::string commandLine;
        std::string what;
    };
    std::vector<Example> examples;
};

// One subcommand of vantrel-cli: `vantrel-cli NAME ARGS...`. `run` gets the arguments
// after the name and returns the process status (Console.h).
struct Subcommand {
    std::string_view name;
    std::string_view summary;  // one line for the overview in `vantrel-cli --help`
    int (*run)(std::span<const std::string_view> args);
    const ArgParser& (*parser)();
    CommandHelp (*help)();
};

// What every subcommand shares.

// `options` followed by --quiet, --help and --version.
std::vector<OptionSpec> withCommonOptions(std::vector<OptionSpec> options);

// "vantrel-cli VERSION" on standard output.
void printVersion();

// Answers --help (with the command's help) or --version: the status to end with, or
// nothing when neither was asked for.
std::optional<int> answerHelpOrVersion(const ParsedArgs& args, const Subcommand& command);

}  // namespace vantrel::cli

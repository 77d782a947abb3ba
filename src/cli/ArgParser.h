#pragma once

// Why this parser and not CLI11 or cxxopts (both packaged by Debian): tried with CLI11 2.1.2
// on the usage cases of tests/cli, the library gives other messages ("The following argument
// was not expected: --fast" for "unknown option '--fast'", "--output: 1 required TEXT
// missing" for "option '-o' needs a value", naming the long form where the user typed the
// short one), and it accepts "--dither=yes" as a flag's value where this command refuses it.
// Getting our messages back means catching its exception types and scanning the arguments
// again to learn what was typed, and the help keeps its own layout anyway (optionHelp), so the
// adapter would be longer than this parser (about 150 lines) and add a 9,000-line header to
// a command whose start-up time is measured. cxxopts 3.1.1 likewise has its own words
// ("Option ‘fast’ does not exist", "Option ‘o’ is missing an argument", "Argument ‘yes’
// failed to parse") and would need the same adapter.
// So the parser stays; the library is worth another look if the command's options grow past
// plain flags and values (subcommand trees, option groups, configuration files).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

// A small command-line parser shared by the subcommands of vantrel-cli.
//
// Accepted forms: `--name`, `--name VALUE`, `--name=VALUE`, `-x`, `-x VALUE`, `-xVALUE`;
// `--` ends the options, and a lone `-` is an operand. Options and operands may be mixed.
// A value given as the next word must not be one of the command's options (`-j --quiet`
// lacks the value of -j); a value that looks like one is given as `--name=VALUE` or `-xVALUE`.
// When an option is given more than once, the last value counts. The parser keeps views
// into the argument strings, so they must outlive the result (argv does).

enum class OptionValue { None, Required };

struct OptionSpec {
    std::string_view longName;  // without the leading "--"
    char shortName = 0;         // 0: no short form
    OptionValue value = OptionValue::None;
    std::string_view valueName;  // shown in the help, e.g. "CS"; "FILE" and "DIR" complete as such
    std::string_view help;
    // The words the value may be, separated by blanks, for the shell completions; empty
    // for a value of any text.
    std::string_view choices = {};
};

class ParsedArgs {
public:
    bool has(std::string_view longName) const;
    // The value of the last occurrence, or nothing when the option was not given.
    std::optional<std::string_view> value(std::string_view longName) const;
    const std::vector<std::string_view>& operands() const { return m_operands; }

private:
    friend class ArgParser;
    struct Occurrence {
        std::string_view longName;
        std::string_view value;
    };
    std::vector<Occurrence> m_occurrences;
    std::vector<std::string_view> m_operands;
};

struct ParseOutcome {
    ParsedArgs args;
    std::string error;  // empty on success; otherwise a one-line usage message
    bool ok() const { return error.empty(); }
};

class ArgParser {
public:
    explicit ArgParser(std::vector<OptionSpec> options) : m_options(std::move(options)) {}

    ParseOutcome parse(std::span<const std::string_view> args) const;

    // One line per option, aligned, for --help; a help text too long for `width` columns is
    // wrapped under itself.
    std::string optionHelp(std::size_t width) const;

    const std::vector<OptionSpec>& options() const { return m_options; }

private:
    const OptionSpec* findLong(std::string_view name) const;
    const OptionSpec* findShort(char name) const;
    // Whether `word`, given where a value is due, is one of the options instead.
    bool namesAnOption(std::string_view word) const;

    std::vector<OptionSpec> m_options;
};

// Strict whole numbers for option values: decimal digits only (no sign, no spaces, no
// fraction), within [min, max] ([0, max] when no min is given). The error is a one-line
// message naming the option and the range.
struct NumberOutcome {
    std::uint32_t value = 0;
    std::string error;
    bool ok() const { return error.empty(); }
};
NumberOutcome parseWholeNumber(std::string_view optionName, std::string_view text, std::uint32_t max);
NumberOutcome parseWholeNumber(std::string_view optionName, std::string_view text, std::uint32_t min,
                               std::uint32_t max);

}  // namespace vantrel::cli

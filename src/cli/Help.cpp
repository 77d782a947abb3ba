/*
 * Builds the help texts from one table of subcommands, so that a command is listed, found by name
 * and described from the same record. The texts are put together as strings and printed elsewhere.
 * Prose goes through wrapped, which breaks it into lines; where a line must start with something
 * other than blanks, the text is wrapped with an indent and the blanks are then overwritten with
 * the head.
 */
#include "cli/Help.h"

#include <array>

#include "cli/Assemble.h"
#include "cli/Console.h"
#include "cli/Make.h"

namespace vantrel::cli {

namespace {

// Only the addresses are stored, so this table does not depend on the subcommands' own files
// having been initialised first. Its order is the order of the overview.
constexpr std::array<const Subcommand*, 2> kSubcommands{&kAssembleCommand, &kMakeCommand};

constexpr std::string_view kProgramTagline =
    "Vantrel without a window: pictures in, looping animated GIF out.";

// "Usage: vantrel-cli FORM" for the first form, "       vantrel-cli FORM" for the others;
// a form too long for the width goes on under its first word's end.
std::string usageLines(const std::vector<std::string>& forms) {
    std::string text;
    bool first = true;
    for (const std::string& form : forms) {
        std::string head = first ? "Usage: " : "       ";
        head += kProgramName;
        head += ' ';
        const std::size_t space = form.find(' ');
        const std::string_view command = std::string_view(form).substr(0, space);
        const std::string_view rest =
            space == std::string::npos ? std::string_view{} : std::string_view(form).substr(space + 1);
        head += command;
        if (rest.empty()) {
            text += head + "\n";
        } else {
            // The indent leaves room for the head and one blank. For "make" the head "Usage:
            // vantrel-cli make" has 23 characters, so the lines are indented by 24; the first 23
            // blanks are then replaced by the head, and any further lines stay aligned under the
            // first argument.
            std::string lines = wrapped(rest, kHelpWidth, head.size() + 1);
            lines.replace(0, head.size(), head);
            text += lines;
        }
        first = false;
    }
    return text;
}

}  // namespace

std::span<const Subcommand* const> subcommands() {
    return kSubcommands;
}

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand* command : kSubcommands)
        if (command->name == name) return command;
    return nullptr;
}

const ArgParser& programOptions() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const ArgParser instance({
        {"help", 'h', OptionValue::None, {}, "show this help and exit"},
        {"version", 'V', OptionValue::None, {}, "show the version and exit"},
    });
    return instance;
}

std::vector<std::string> programParagraphs() {
    return {
        std::string(kProgramTagline),
        "-o - writes to standard output, and a picture - is read from standard input. An output file "
        "replaces an existing one only once it is completely written. Refused before anything is read or "
        "written: -o - onto a terminal, and an output that is one of the inputs (the same file, also "
        "through a link). A write beyond the file size limit (ulimit -f) fails with its message and "
        "leaves no temporary file.",
        "Messages go to standard error, each after 'vantrel-cli: ', with the control characters of a "
        "name escaped. An option's value given as the next word must not be an option of the command "
        "(-j -q lacks the number of -j); a value beginning with - is given as --name=VALUE or -xVALUE.",
    };
}

std::string wrapped(std::string_view text, std::size_t width, std::size_t indent) {
    std::string out;
    std::string line;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blanks in a row, or at either end, give empty words; skipping them leaves single blanks
        // between words.
        if (word.empty()) continue;
        // The indent is already part of line, so it counts towards the width. At width 10 "aa"
        // takes a word of 7 letters (2 + 1 + 7 = 10), but one of 8 starts a new line. A word too
        // long for any line is still placed, because an empty line is never broken.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line;
            out += '\n';
            line.clear();
        }
        if (line.empty())
            line.assign(indent, ' ');
        else
            line += ' ';
        line += word;
    }
    if (!line.empty()) {
        out += line;
        out += '\n';
    }
    return out;
}

std::string overviewText() {
    std::string text = usageLines({"COMMAND [options] ARGS...", std::string(kHelpCommand) + " COMMAND"});
    text += '\n';
    text += wrapped(kProgramTagline, kHelpWidth);
    text += "\nCommands:\n";
    auto commandLine = [&](std::string_view name, std::string_view summary) {
        std::string head = "  ";
        head += name;
        // Summaries start in column 13: two blanks, then the name filled up to 10 characters, so
        // "make" gets 6 blanks. A name of 10 or more characters gets one blank, which keeps it
        // apart from its summary.
        head.append(name.size() < 10 ? 10 - name.size() : 1, ' ');
        std::string lines = wrapped(summary, kHelpWidth, head.size());
        lines.replace(0, head.size(), head);
        text += lines;
    };
    for (const Subcommand* command : kSubcommands) commandLine(command->name, command->summary);
    commandLine(kHelpCommand, kHelpSummary);
    text += "\nOptions:\n";
    text += programOptions().optionHelp(kHelpWidth);
    text += '\n';
    text += wrapped("Run '" + std::string(kProgramName) + " " + std::string(kHelpCommand) +
                        " COMMAND' for the options of a command.",
                    kHelpWidth);
    return text;
}

std::string commandHelpText(const Subcommand& command) {
    // help() builds its texts anew at each call, so the result is kept here while its parts are
    // used.
    const CommandHelp help = command.help();
    std::string text = usageLines(help.usage);
    for (const std::string& paragraph : help.paragraphs) {
        text += '\n';
        text += wrapped(paragraph, kHelpWidth);
    }
    text += "\nOptions:\n";
    text += command.parser().optionHelp(kHelpWidth);
    if (!help.examples.empty()) {
        text += "\nExamples:\n";
        for (const CommandHelp::Example& example : help.examples) {
            // The examples begin with the command word; the program name is added here, and the
            // explanation is set four columns deeper than the command line.
            text += wrapped(std::string(kProgramName) + " " + example.commandLine, kHelpWidth, 2);
            text += wrapped(example.what, kHelpWidth, 6);
        }
    }
    text += '\n';
    text += wrapped("Exit status: " + help.exitStatus, kHelpWidth);
    return text;
}

}  // namespace vantrel::cli

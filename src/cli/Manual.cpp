/*
 * Builds the roff source of the manual page as one string, appended section by section. The list
 * from subcommands() is walked again for the synopsis, description, options, exit status and
 * examples, so a subcommand added there appears in all of them with no change here. Help text
 * passes through roff() before it is joined to the markup; the macros and font escapes are written
 * raw, since escaping them would print them instead of obeying them.
 */
#include "cli/Manual.h"

#include "cli/Console.h"
#include "cli/Help.h"

namespace vantrel::cli {

namespace {

// Text as roff prints it: backslashes and hyphens escaped, and a line that would begin with a
// control character made plain.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // `\&` prints nothing, but it takes the first place on the line: ".gif" becomes "\&.gif" and
    // is no longer read as a request.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

// "\fB-o\fR, \fB--output\fR \fIFILE\fR".
std::string optionTag(const OptionSpec& option) {
    std::string tag;
    // A short name of 0 means the option has none, and the tag then begins with the long name.
    if (option.shortName != 0) tag += "\\fB\\-" + std::string(1, option.shortName) + "\\fR, ";
    tag += "\\fB" + roff("--" + std::string(option.longName)) + "\\fR";
    if (option.value == OptionValue::Required) tag += " \\fI" + roff(option.valueName) + "\\fR";
    return tag;
}

void options(std::string& page, const ArgParser& parser) {
    for (const OptionSpec& option : parser.options()) {
        // .TP takes the next line as the tag and the text after it as the indented body, so the
        // whole tag has to stay on one line.
        page += ".TP\n" + optionTag(option) + "\n" + roff(option.help) + "\n";
        if (!option.choices.empty()) page += "One of: " + roff(option.choices) + ".\n";
    }
}

}  // namespace

std::string manualPage(std::string_view version) {
    std::string page = ".TH VANTREL\\-CLI 1 \"\" \"Vantrel " + roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roff(kProgramName) + " \\- " + roff(kProgramSummary) + "\n";

    // Between .nf and .fi lines are not filled, which keeps each usage form on a line of its own.
    page += ".SH SYNOPSIS\n.nf\n";
    for (const Subcommand* command : subcommands())
        for (const std::string& form : command->help().usage)
            page += "\\fB" + roff(kProgramName) + "\\fR " + roff(form) + "\n";
    page += "\\fB" + roff(kProgramName) + "\\fR " + roff(kHelpCommand) + " COMMAND\n";
    page += "\\fB" + roff(kProgramName) + "\\fR \\-\\-help | \\-\\-version\n.fi\n";

    page += ".SH DESCRIPTION\n";
    for (const std::string& paragraph : programParagraphs()) page += ".PP\n" + roff(paragraph) + "\n";
    for (const Subcommand* command : subcommands()) {
        page += ".SS " + roff(command->name) + "\n";
        // .SS already starts a paragraph, so .PP goes only before the second paragraph and those
        // after it.
        bool first = true;
        for (const std::string& paragraph : command->help().paragraphs) {
            if (!first) page += ".PP\n";
            page += roff(paragraph) + "\n";
            first = false;
        }
    }
    // The help command is written by hand here and in the synopsis, apart from the loops over
    // subcommands().
    page += ".SS " + roff(kHelpCommand) + "\n" +
            roff("help COMMAND shows the help of COMMAND, as COMMAND --help does.") + "\n";

    page += ".SH OPTIONS\n";
    for (const Subcommand* command : subcommands()) {
        page += ".SS \"" + roff(command->name) + "\"\n";
        options(page, command->parser());
    }
    // The quotes make the heading one argument although it holds a space.
    page += ".SS \"" + roff(kProgramName) + " alone\"\n";
    options(page, programOptions());

    page += ".SH EXIT STATUS\n";
    for (const Subcommand* command : subcommands())
        page += ".TP\n\\fB" + roff(command->name) + "\\fR\n" + roff(command->help().exitStatus) + "\n";

    page += ".SH EXAMPLES\n";
    for (const Subcommand* command : subcommands()) {
        for (const CommandHelp::Example& example : command->help().examples) {
            page += ".TP\n\\fB" + roff(std::string(kProgramName) + " " + example.commandLine) + "\\fR\n";
            page += roff(example.what) + "\n";
        }
    }
    page += ".SH SEE ALSO\n.BR vantrel (1)\n";
    return page;
}

}  // namespace vantrel::cli

/*
 * Builds the completion scripts for bash, zsh and fish as text, from the option tables the parsers
 * themselves use, so that a new option or subcommand appears in all three. Each builder first
 * offers the commands and program options, then walks the subcommands and turns each option into
 * the shell's own syntax. valueKind() decides what may follow an option, and the quoting helpers
 * keep table text from ending the shell string it is put into.
 */
#include "cli/Completions.h"

#include <string_view>

#include "cli/Console.h"
#include "cli/Help.h"

namespace vantrel::cli {

namespace {

// What completes an option's value.
enum class ValueKind { None, Words, File, Folder, Other };

// The order of the tests counts: an option with choices offers those words even if its valueName
// is FILE or DIR. A valueName that is neither gives Other, where the scripts expect a value but
// suggest nothing.
ValueKind valueKind(const OptionSpec& option) {
    if (option.value == OptionValue::None) return ValueKind::None;
    if (!option.choices.empty()) return ValueKind::Words;
    if (option.valueName == "FILE") return ValueKind::File;
    if (option.valueName == "DIR") return ValueKind::Folder;
    return ValueKind::Other;
}

// The subcommands' names; and those with `help`'s.
std::string subcommandNames() {
    std::string names;
    for (const Subcommand* command : subcommands())
        names += (names.empty() ? "" : " ") + std::string(command->name);
    return names;
}

std::string commandNames() {
    return subcommandNames() + " " + std::string(kHelpCommand);
}

// The option as typed: "-o" and "--output", or "--output" alone.
std::string forms(const OptionSpec& option, std::string_view separator) {
    std::string text;
    if (option.shortName != 0) text += "-" + std::string(1, option.shortName) + std::string(separator);
    return text + "--" + std::string(option.longName);
}

// Gives one list split at spaces, such as "-o --output --quiet", where an option without a short
// name adds its long form alone. It goes between single quotes in the bash script as it is, so the
// option names must not hold a quote.
std::string allForms(const ArgParser& parser) {
    std::string text;
    for (const OptionSpec& option : parser.options()) text += (text.empty() ? "" : " ") + forms(option, " ");
    return text;
}

// `text` inside single quotes for a POSIX shell or fish.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        // A POSIX shell has no escape inside single quotes, so the string is closed, an escaped
        // quote added and the string opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// fish quotes its own way: a backslash or a quote escaped inside single quotes.
std::string fishQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        // Here the string stays open: it's becomes 'it\'s', and a single backslash becomes two.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// An _arguments description: brackets and colons would end it, and it sits in single quotes.
std::string zshDescription(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Two layers of quoting meet here. The backslash is for zsh's completion functions, so a:b
        // becomes a\:b, while a single quote is handled for the shell that reads the script.
        // Unlike quoted(), this adds no outer quotes; the caller writes them.
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out;
}

}  // namespace

// The script looks at the word under the cursor and the one before it. For --name=x the words are
// --name, = and x, so with the cursor on x the previous word is = and the script steps back one
// more to find --name. The first word completes to a command or program option; after that the
// command in COMP_WORDS[1] selects the arm.
std::string bashCompletion() {
    std::string text =
        "# bash completion for vantrel-cli, made from its option table\n"
        "_vantrel_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    COMPREPLY=()\n"
        "    # --name=VALUE comes as three words, the '=' one of them.\n"
        "    if [[ $cur == = ]]; then\n"
        "        cur=\n"
        "    elif [[ $prev == = && COMP_CWORD -ge 3 ]]; then\n"
        "        prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
        "    fi\n"
        "    if ((COMP_CWORD == 1)); then\n"
        "        mapfile -t COMPREPLY < <(compgen -W '" +
        commandNames() + " " + allForms(programOptions()) +
        "' -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    case ${COMP_WORDS[1]} in\n"
        "    " +
        std::string(kHelpCommand) +
        ")\n"
        "        ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W '" +
        subcommandNames() +
        "' -- \"$cur\")\n"
        "        ;;\n";
    // Each subcommand gets an arm with an inner case on the previous word. If that word is an
    // option taking a value, its arm fills COMPREPLY and returns; otherwise the script goes on to
    // the option names or, for a word without a leading dash, to files.
    for (const Subcommand* command : subcommands()) {
        const ArgParser& parser = command->parser();
        text += "    " + std::string(command->name) + ")\n        case $prev in\n";
        for (const OptionSpec& option : parser.options()) {
            const ValueKind kind = valueKind(option);
            // A flag gets no arm, so the word after it is completed like any other operand or
            // option.
            if (kind == ValueKind::None) continue;
            text += "        " + forms(option, "|") + ")\n            ";
            switch (kind) {
                case ValueKind::Words:
                    text +=
                        "mapfile -t COMPREPLY < <(compgen -W " + quoted(option.choices) + " -- \"$cur\")\n";
                    break;
                case ValueKind::File:
                    // mapfile -t takes one suggestion per line, so a file name with spaces stays
                    // whole.
                    text += "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n";
                    break;
                case ValueKind::Folder:
                    text += "mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n";
                    break;
                default:
                    // The colon does nothing and COMPREPLY stays empty, so a free value gets no
                    // suggestions; without this arm the script would go on and offer files.
                    text += ":\n";
                    break;
            }
            text += "            return\n            ;;\n";
        }
        text +=
            "        esac\n"
            "        if [[ $cur == -* ]]; then\n"
            "            mapfile -t COMPREPLY < <(compgen -W '" +
            allForms(parser) +
            "' -- \"$cur\")\n"
            "        else\n"
            "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
            "        fi\n"
            "        ;;\n";
    }
    text +=
        "    esac\n"
        "}\n"
        "complete -o filenames -F _vantrel_cli vantrel-cli\n";
    return text;
}

std::string zshCompletion() {
    std::string text =
        "#compdef vantrel-cli\n"
        "# zsh completion for vantrel-cli, made from its option table\n"
        "\n"
        "_vantrel-cli() {\n"
        "    local curcontext=$curcontext state line\n"
        "    typeset -A opt_args\n"
        "    _arguments -C \\\n";
    for (const OptionSpec& option : programOptions().options()) {
        // The list (- :) tells _arguments that after this option no other option or operand is
        // offered. The braces make one specification for each form of the option.
        text += "        '(- :)'{" + forms(option, ",") + "}'[" + zshDescription(option.help) + "]' \\\n";
    }
    // The two colons in *:: cut $words down to the remaining arguments, which is why the script
    // can test $words[1] for the subcommand and hand the rest to a second _arguments call.
    text +=
        "        '1:command:->command' \\\n"
        "        '*::argument:->argument'\n"
        "    case $state in\n"
        "    command)\n"
        "        local -a commands\n"
        "        commands=(\n";
    for (const Subcommand* command : subcommands())
        text += "            '" + std::string(command->name) + ":" + zshDescription(command->summary) + "'\n";
    text += "            '" + std::string(kHelpCommand) + ":" + zshDescription(kHelpSummary) + "'\n";
    text +=
        "        )\n"
        "        _describe -t commands command commands\n"
        "        ;;\n"
        "    argument)\n"
        "        case $words[1] in\n"
        "        " +
        std::string(kHelpCommand) +
        ")\n"
        "            _arguments '1:command:(" +
        subcommandNames() +
        ")'\n"
        "            ;;\n";
    for (const Subcommand* command : subcommands()) {
        text += "        " + std::string(command->name) + ")\n            _arguments -s -S \\\n";
        for (const OptionSpec& option : command->parser().options()) {
            const ValueKind kind = valueKind(option);
            const std::string description = "[" + zshDescription(option.help) + "]";
            std::string spec;
            const std::string longForm = "--" + std::string(option.longName);
            const std::string shortForm = option.shortName != 0 ? "-" + std::string(1, option.shortName) : "";
            std::string action;
            switch (kind) {
                case ValueKind::None:
                    break;
                case ValueKind::Words:
                    action =
                        ":" + zshDescription(option.valueName) + ":(" + std::string(option.choices) + ")";
                    break;
                case ValueKind::File:
                    action = ":" + zshDescription(option.valueName) + ":_files";
                    break;
                case ValueKind::Folder:
                    action = ":" + zshDescription(option.valueName) + ":_files -/";
                    break;
                case ValueKind::Other:
                    // A single space as the action means that a value is needed but nothing can be
                    // suggested for it.
                    action = ":" + zshDescription(option.valueName) + ": ";
                    break;
            }
            // The + after a short option lets its value follow in the same word or the next; the =
            // after a long one does the same with an equals sign.
            const std::string valued = kind == ValueKind::None ? "" : "+";
            if (shortForm.empty()) {
                spec = "'" + longForm + (kind == ValueKind::None ? "" : "=") + description + action + "'";
            } else {
                // For -o and --output with a FILE this gives '(-o
                // --output)'{-o+,--output=}'[...]:FILE:_files'. The list in parentheses stops
                // either form from being offered once one of them is there.
                spec = "'(" + shortForm + " " + longForm + ")'{" + shortForm + valued + "," + longForm +
                       (kind == ValueKind::None ? "" : "=") + "}'" + description + action + "'";
            }
            text += "                " + spec + " \\\n";
        }
        text +=
            "                '*:file:_files'\n"
            "            ;;\n";
    }
    text +=
        "        esac\n"
        "        ;;\n"
        "    esac\n"
        "}\n"
        "\n"
        "_vantrel-cli \"$@\"\n";
    return text;
}

std::string fishCompletion() {
    // The -f turns off fish's own file suggestions for the whole command, so each subcommand below
    // has to bring them back with -F.
    std::string text =
        "# fish completion for vantrel-cli, made from its option table\n"
        "complete -c vantrel-cli -f\n";
    // This condition holds until a subcommand has been typed, so commands and program options are
    // offered only before it.
    const std::string first = "complete -c vantrel-cli -n __fish_use_subcommand";
    for (const Subcommand* command : subcommands())
        text += first + " -a " + std::string(command->name) + " -d " + fishQuoted(command->summary) + "\n";
    text += first + " -a " + std::string(kHelpCommand) + " -d " + fishQuoted(kHelpSummary) + "\n";
    for (const OptionSpec& option : programOptions().options()) {
        text += first;
        if (option.shortName != 0) text += " -s " + std::string(1, option.shortName);
        text += " -l " + std::string(option.longName) + " -d " + fishQuoted(option.help) + "\n";
    }
    text += "complete -c vantrel-cli -n '__fish_seen_subcommand_from " + std::string(kHelpCommand) + "' -a " +
            fishQuoted(subcommandNames()) + "\n";
    for (const Subcommand* command : subcommands()) {
        const std::string within =
            "complete -c vantrel-cli -n '__fish_seen_subcommand_from " + std::string(command->name) + "'";
        // The operands are files.
        text += within + " -F\n";
        for (const OptionSpec& option : command->parser().options()) {
            text += within;
            if (option.shortName != 0) text += " -s " + std::string(1, option.shortName);
            text += " -l " + std::string(option.longName);
            // In fish -r demands a value, and -x does so while also keeping files out. A FILE
            // therefore takes -r -F, and the other kinds take -x with their own list or with none.
            switch (valueKind(option)) {
                case ValueKind::None:
                    break;
                case ValueKind::Words:
                    text += " -x -a " + fishQuoted(option.choices);
                    break;
                case ValueKind::File:
                    text += " -r -F";
                    break;
                case ValueKind::Folder:
                    // The single quotes put off the command substitution until a completion is
                    // asked for; otherwise it would run once, when the script is loaded.
                    text += " -x -a '(__fish_complete_directories)'";
                    break;
                case ValueKind::Other:
                    text += " -x";
                    break;
            }
            text += " -d " + fishQuoted(option.help) + "\n";
        }
    }
    return text;
}

}  // namespace vantrel::cli

/*
 * Turns argument words into option occurrences and operands, lays out the option help, and checks
 * whole numbers. A parse walks the words once from left to right, looks options up in the table
 * given to the constructor, and stops at the first error, returning its message with whatever was
 * collected until then. Options are recorded under their long name however they were typed, so
 * queries go by long name. Values stay text during the parse; a caller that wants a number
 * converts it afterwards.
 */
#include "cli/ArgParser.h"

#include <algorithm>
#include <charconv>

namespace vantrel::cli {

bool ParsedArgs::has(std::string_view longName) const {
    return std::any_of(m_occurrences.begin(), m_occurrences.end(),
                       [&](const Occurrence& o) { return o.longName == longName; });
}

std::optional<std::string_view> ParsedArgs::value(std::string_view longName) const {
    // Searching from the back makes the last occurrence win: after "-j 2 -j 4" the value is "4". A
    // flag that was given yields an empty view, not nothing.
    for (auto it = m_occurrences.rbegin(); it != m_occurrences.rend(); ++it) {
        if (it->longName == longName) return it->value;
    }
    return std::nullopt;
}

const OptionSpec* ArgParser::findLong(std::string_view name) const {
    for (const OptionSpec& option : m_options) {
        if (option.longName == name) return &option;
    }
    return nullptr;
}

const OptionSpec* ArgParser::findShort(char name) const {
    for (const OptionSpec& option : m_options) {
        // A short name of 0 marks an option without a short form, so a NUL character in an
        // argument must not match it.
        if (option.shortName != 0 && option.shortName == name) return &option;
    }
    return nullptr;
}

bool ArgParser::namesAnOption(std::string_view word) const {
    if (word.size() < 2 || word[0] != '-') return false;
    // Without an equals sign, npos - 2 is still a huge count, which substr cuts at the word's end.
    // For "--size=3" the count is 6 - 2 = 4, leaving "size".
    if (word[1] == '-') return findLong(word.substr(2, word.find('=') - 2)) != nullptr;
    // A dash alone does not make a word an option: "-5" is accepted as a value as long as no
    // option has the short name 5.
    return findShort(word[1]) != nullptr;
}

ParseOutcome ArgParser::parse(std::span<const std::string_view> args) const {
    ParseOutcome out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            out.args.m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            std::string_view name = arg.substr(2);
            std::optional<std::string_view> inlineValue;
            // The first equals sign splits, so "--name=a=b" has the value "a=b". "--name=" has an
            // empty value, which still counts as given and leaves the next word alone.
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            const OptionSpec* option = findLong(name);
            if (option == nullptr) {
                out.error = "unknown option '--" + std::string(name) + "'";
                return out;
            }
            if (option->value == OptionValue::None) {
                if (inlineValue) {
                    out.error = "option '--" + std::string(name) + "' takes no value";
                    return out;
                }
                out.args.m_occurrences.push_back({option->longName, {}});
                continue;
            }
            if (!inlineValue) {
                if (i + 1 >= args.size() || namesAnOption(args[i + 1])) {
                    out.error = "option '--" + std::string(name) + "' needs a value";
                    return out;
                }
                // Moving i on consumes the word; otherwise the loop would read it again as an
                // operand.
                inlineValue = args[++i];
            }
            out.args.m_occurrences.push_back({option->longName, *inlineValue});
            continue;
        }
        // A cluster of short options: "-q", "-qo FILE", "-oFILE".
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const OptionSpec* option = findShort(arg[k]);
            if (option == nullptr) {
                out.error = "unknown option '-" + std::string(1, arg[k]) + "'";
                return out;
            }
            if (option->value == OptionValue::None) {
                out.args.m_occurrences.push_back({option->longName, {}});
                continue;
            }
            // The rest of the word is the value, so an option that takes one ends its cluster:
            // "-oq" gives o the value "q". An equals sign is not stripped here: "-o=x" gives "=x".
            std::string_view value = arg.substr(k + 1);
            if (value.empty()) {
                if (i + 1 >= args.size() || namesAnOption(args[i + 1])) {
                    out.error = "option '-" + std::string(1, arg[k]) + "' needs a value";
                    return out;
                }
                value = args[++i];
            }
            out.args.m_occurrences.push_back({option->longName, value});
            break;
        }
    }
    return out;
}

std::string ArgParser::optionHelp(std::size_t width) const {
    std::vector<std::string> heads;
    std::size_t column = 0;
    for (const OptionSpec& option : m_options) {
        std::string head = option.shortName != 0 ? std::string("  -") + option.shortName + ", " : "      ";
        head += "--";
        head += option.longName;
        if (option.value == OptionValue::Required) {
            head += ' ';
            head += option.valueName;
        }
        // The widest head sets the help column, with two blanks after it. "  -o, --output FILE"
        // has 19 characters, so it asks for column 21; the subtraction that pads the other heads
        // can therefore not go below zero.
        column = std::max(column, head.size() + 2);
        heads.push_back(std::move(head));
    }
    std::string text;
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        std::string line = heads[i];
        line.append(column - heads[i].size(), ' ');
        // Word by word, a line full going on under the help's first column.
        std::string_view help = m_options[i].help;
        bool first = true;
        while (!help.empty()) {
            const std::size_t end = help.find(' ');
            const std::string_view word = help.substr(0, end);
            // The first word of a line is placed even when it is too wide, so a small width gives
            // long lines but the loop still moves on.
            if (!first && line.size() + 1 + word.size() > width) {
                text += line;
                text += '\n';
                line.assign(column, ' ');
                first = true;
            }
            if (!first) line += ' ';
            line += word;
            first = false;
            help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
        }
        text += line;
        text += '\n';
    }
    return text;
}

NumberOutcome parseWholeNumber(std::string_view optionName, std::string_view text, std::uint32_t max) {
    return parseWholeNumber(optionName, text, 0, max);
}

NumberOutcome parseWholeNumber(std::string_view optionName, std::string_view text, std::uint32_t min,
                               std::uint32_t max) {
    NumberOutcome out;
    const bool digitsOnly =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) {
        out.error = "--" + std::string(optionName) + ": '" + std::string(text) + "' is not a whole number";
        return out;
    }
    // Digits only, so from_chars either takes the whole text or reports overflow.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The 64-bit value lets a number just past 32 bits be compared instead of wrapping: 4294967296
    // is read in full and then fails against max. Longer numbers that overflow 64 bits are caught
    // by ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        out.error = "--" + std::string(optionName) + ": " + std::string(text) + " is out of range (" +
                    std::to_string(min) + ".." + std::to_string(max) + ")";
        return out;
    }
    out.value = static_cast<std::uint32_t>(value);
    return out;
}

}  // namespace vantrel::cli

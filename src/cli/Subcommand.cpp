#include "cli/Subcommand.h"

#include <cstdio>
#include <string>
#include <utility>

#include "cli/Console.h"
#include "vantrel/Version.h"

namespace vantrel::cli {

std::vector<OptionSpec> withCommonOptions(std::vector<OptionSpec> options) {
    options.push_back({"quiet", 'q', OptionValue::None, {}, "no progress line"});
    options.push_back({"help", 'h', OptionValue::None, {}, "show this help and exit"});
    options.push_back({"version", 0, OptionValue::None, {}, "show the version and exit"});
    return options;
}

void printCommandHelp(std::string_view intro, const ArgParser& parser, std::string_view trailer) {
    std::string text(intro);
    text += parser.optionHelp();
    text += trailer;
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void printVersion() {
    std::printf("%s %s\n", std::string(kProgramName).c_str(), kVersion);
}

std::optional<int> answerHelpOrVersion(const ParsedArgs& args, void (*printHelp)()) {
    if (args.has("help")) {
        printHelp();
        return kExitSuccess;
    }
    if (args.has("version")) {
        printVersion();
        return kExitSuccess;
    }
    return std::nullopt;
}

}  // namespace vantrel::cli

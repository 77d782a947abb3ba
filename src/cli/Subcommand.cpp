/*
 * Adds the shared options to a subcommand's own and answers two of them, --help and --version;
 * --quiet is left to the caller.
 */
#include "cli/Subcommand.h"

#include <cstdio>
#include <string>
#include <utility>

#include "cli/Console.h"
#include "cli/Help.h"
#include "vantrel/Version.h"

namespace vantrel::cli {

std::vector<OptionSpec> withCommonOptions(std::vector<OptionSpec> options) {
    options.push_back({"quiet", 'q', OptionValue::None, {}, "no progress line"});
    options.push_back({"help", 'h', OptionValue::None, {}, "show this help and exit"});
    options.push_back({"version", 'V', OptionValue::None, {}, "show the version and exit"});
    return options;
}

void printVersion() {
    // The temporary string gives %s a terminated text and lives until printf returns.
    std::printf("%s %s\n", std::string(kProgramName).c_str(), kVersion);
}

// Help is tested first, so --help together with --version prints only the help.
std::optional<int> answerHelpOrVersion(const ParsedArgs& args, const Subcommand& command) {
    if (args.has("help")) {
        const std::string text = commandHelpText(command);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitSuccess;
    }
    if (args.has("version")) {
        printVersion();
        return kExitSuccess;
    }
    return std::nullopt;
}

}  // namespace vantrel::cli

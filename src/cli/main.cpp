// vantrel-cli: the batch command. A thin user of the picture core and the composer; links
// no Qt. Each subcommand lives in a file of its own and is listed in Help.cpp.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Console.h"
#include "cli/Help.h"
#include "cli/Subcommand.h"
#include "io/SafeWrite.h"

namespace {

namespace cli = vantrel::cli;

void print(const std::string& text, std::FILE* to) {
    std::fwrite(text.data(), 1, text.size(), to);
}

// `vantrel-cli help [COMMAND]`.
int runHelp(std::span<const std::string_view> args) {
    if (args.empty()) {
        print(cli::overviewText(), stdout);
        return cli::kExitSuccess;
    }
    if (args.size() > 1) return cli::usageError({}, "help takes one command");
    const cli::Subcommand* command = cli::findSubcommand(args.front());
    if (!command) return cli::usageError({}, "unknown command '" + std::string(args.front()) + "'");
    print(cli::commandHelpText(*command), stdout);
    return cli::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond `ulimit -f` fails and is reported, standard output's too.
    vantrel::io::prepareFileWrites();
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) {
        print(cli::overviewText(), stderr);
        return cli::kExitUsage;
    }
    const std::string_view first = args.front();
    if (first == "--help" || first == "-h") {
        print(cli::overviewText(), stdout);
        return cli::kExitSuccess;
    }
    if (first == "--version" || first == "-V") {
        cli::printVersion();
        return cli::kExitSuccess;
    }
    if (first == cli::kHelpCommand) return runHelp(std::span(args).subspan(1));
    if (const cli::Subcommand* command = cli::findSubcommand(first)) {
        try {
            return command->run(std::span(args).subspan(1));
        } catch (const std::bad_alloc&) {
            // Whatever ran out of memory beyond a picture's own making ends the run, with a
            // line that takes no memory to print.
            std::fputs("vantrel-cli: not enough memory to go on; stopped\n", stderr);
            return cli::kExitFailure;
        }
    }
    const std::string message = first.starts_with("-") ? "unknown option '" + std::string(first) + "'"
                                                       : "unknown command '" + std::string(first) + "'";
    return cli::usageError({}, message);
}

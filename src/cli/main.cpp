// vantrel-cli: the batch command. A thin user of the picture core and the composer; links
// no Qt. Each subcommand lives in a file of its own and is listed here.
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Assemble.h"
#include "cli/Console.h"
#include "cli/Make.h"
#include "cli/Subcommand.h"
#include "io/SafeWrite.h"

namespace {

using vantrel::cli::Subcommand;

constexpr std::array<const Subcommand*, 2> kSubcommands{&vantrel::cli::kAssembleCommand,
                                                        &vantrel::cli::kMakeCommand};

void printOverview(std::FILE* to) {
    std::string text =
        "Usage: vantrel-cli COMMAND [options] ARGS...\n"
        "\n"
        "Vantrel without a window: pictures in, looping animated GIF out.\n"
        "\n"
        "Commands:\n";
    for (const Subcommand* command : kSubcommands) {
        text += "  ";
        text += command->name;
        text.append(command->name.size() < 10 ? 10 - command->name.size() : 1, ' ');
        text += command->summary;
        text += '\n';
    }
    text +=
        "\n"
        "Run 'vantrel-cli COMMAND --help' for the options of a command.\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n";
    std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond `ulimit -f` fails and is reported, standard output's too.
    vantrel::io::prepareFileWrites();
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) {
        printOverview(stderr);
        return vantrel::cli::kExitUsage;
    }
    const std::string_view first = args.front();
    if (first == "--help" || first == "-h") {
        printOverview(stdout);
        return vantrel::cli::kExitSuccess;
    }
    if (first == "--version") {
        vantrel::cli::printVersion();
        return vantrel::cli::kExitSuccess;
    }
    for (const Subcommand* command : kSubcommands) {
        if (command->name != first) continue;
        try {
            return command->run(std::span(args).subspan(1));
        } catch (const std::bad_alloc&) {
            // Whatever ran out of memory beyond a picture's own making ends the run, with a
            // line that takes no memory to print.
            std::fputs("vantrel-cli: not enough memory to go on; stopped\n", stderr);
            return vantrel::cli::kExitFailure;
        }
    }
    const std::string message = first.starts_with("-") ? "unknown option '" + std::string(first) + "'"
                                                       : "unknown command '" + std::string(first) + "'";
    return vantrel::cli::usageError({}, message);
}

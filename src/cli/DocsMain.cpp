// vantrel-cli-docs: writes, on standard output, what the build installs beside vantrel-cli
// and makes from the same tables as its help:
//   vantrel-cli-docs manual   the manual page vantrel-cli(1)
//   vantrel-cli-docs bash     the bash completion
//   vantrel-cli-docs zsh      the zsh completion
//   vantrel-cli-docs fish     the fish completion
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Completions.h"
#include "cli/Manual.h"
#include "vantrel/Version.h"

int main(int argc, char** argv) {
    const std::string_view what = argc == 2 ? argv[1] : "";
    std::string text;
    if (what == "manual")
        text = vantrel::cli::manualPage(vantrel::kVersion);
    else if (what == "bash")
        text = vantrel::cli::bashCompletion();
    else if (what == "zsh")
        text = vantrel::cli::zshCompletion();
    else if (what == "fish")
        text = vantrel::cli::fishCompletion();
    else {
        std::fputs("usage: vantrel-cli-docs manual|bash|zsh|fish\n", stderr);
        return 2;
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0
                                                                                                       : 1;
}

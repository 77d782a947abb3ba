#pragma once

#include <string>

// Shell completions for vantrel-cli, made from the subcommands' option tables (Help.h): the
// commands, each command's options, the words an option's value may be (OptionSpec::choices),
// files for a FILE and folders for a DIR, and files for the operands.
namespace vantrel::cli {

std::string bashCompletion();  // share/bash-completion/completions/vantrel-cli
std::string zshCompletion();   // share/zsh/vendor-completions/_vantrel-cli
std::string fishCompletion();  // share/fish/vendor_completions.d/vantrel-cli.fish

}  // namespace vantrel::cli

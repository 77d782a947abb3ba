#pragma once

#include <span>
#include <string_view>

namespace vantrel::cli {

// One subcommand of vantrel-cli: `vantrel-cli NAME ARGS...`. `run` gets the arguments
// after the name and returns the process status (Console.h).
struct Subcommand {
    std::string_view name;
    std::string_view summary;  // one line for the overview in `vantrel-cli --help`
    int (*run)(std::span<const std::string_view> args);
};

}  // namespace vantrel::cli

#pragma once

#include <string>
#include <string_view>

// The manual page vantrel-cli(1), in roff (man macros), made from the subcommands' own help
// and option tables (Help.h), so that it lists every option the help does.
namespace vantrel::cli {

std::string manualPage(std::string_view version);

}  // namespace vantrel::cli

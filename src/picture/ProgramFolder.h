#pragma once

// The folder of the running program, for the files that live beside it (artwork, work
// folder, skin files).

#include <optional>
#include <string>

namespace vantrel {

// The folder that holds the running program, without a trailing "/"; a program in "/"
// gives the empty text, so that FOLDER + "/img" is still "/img". Nothing when the system
// does not say where the program is. One implementation per platform, chosen by the build.
std::optional<std::string> programFolder();

}  // namespace vantrel

#pragma once

#include <string>

// The program folder, part of the platform commands (Commands.h includes it): the set-up
// enters it, and the program builds every path of its own from it.
namespace vantrel::platform {

// The folder that holds the program file (the resolved folder of /proc/self/exe), never
// ending in "/". The program builds every path of its own from it.
std::string RunDirectory();
// Makes RunDirectory() the current directory; part of the platform's set-up.
void setCurrentDirectoryToRunDirectory();

}  // namespace vantrel::platform

#pragma once

#include <optional>
#include <string>

// The program folder, part of the platform commands (Commands.h includes it): the set-up
// enters it, and the program builds every path of its own from it.
namespace vantrel::platform {

// The folder that holds the program file (the resolved folder of /proc/self/exe), never
// ending in "/". The program builds every path of its own from it.
std::string RunDirectory();
// The same, or nothing when the kernel does not say where the program is (no /proc, a path
// longer than PATH_MAX). The platform's set-up refuses to go on then, so RunDirectory()
// never stands for "/" or the current folder by mistake.
std::optional<std::string> runDirectoryIfKnown();
// Makes RunDirectory() the current directory; part of the platform's set-up.
void setCurrentDirectoryToRunDirectory();

}  // namespace vantrel::platform

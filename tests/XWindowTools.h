#pragma once

// What the tests that drive a program on a real X server ask of the command-line tools
// (xdotool, xwininfo, import).

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace vantrel::testfiles {

// What a command prints on its standard output.
inline std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

// The numbers of xwininfo's "Name: value" lines, for `arguments` such as "-root" or "-id ID".
inline std::map<std::string, int> windowInfo(const std::string& arguments) {
    std::map<std::string, int> info;
    std::istringstream lines(output("xwininfo " + arguments));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        try {
            info[name] = std::stoi(line.substr(colon + 1));
        } catch (...) {
        }
    }
    return info;
}

}  // namespace vantrel::testfiles

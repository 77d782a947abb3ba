#include "platform/RunDirectory.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "picture/ProgramFolder.h"
#include "platform/Testing.h"

namespace vantrel::platform {

namespace {

std::string& runDirectoryOverride() {
    static std::string folder;
    return folder;
}

bool& runDirectoryUnknown() {
    static bool unknown = false;
    return unknown;
}

}  // namespace

std::string RunDirectory() {
    return runDirectoryIfKnown().value_or(std::string());
}

std::optional<std::string> runDirectoryIfKnown() {
    if (runDirectoryUnknown()) return std::nullopt;
    if (!runDirectoryOverride().empty()) return runDirectoryOverride();
    return programFolder();
}

void setRunDirectoryUnknownForTesting(bool unknown) {
    runDirectoryUnknown() = unknown;
}

void setRunDirectoryForTesting(std::string folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    runDirectoryOverride() = std::move(folder);
}

void setCurrentDirectoryToRunDirectory() {
    const std::string folder = RunDirectory();
    // Nothing reads the current directory but the file dialog's starting folder; a folder
    // that cannot be entered leaves it as it was.
    if (::chdir(folder.empty() ? "/" : folder.c_str()) != 0) return;
}

}  // namespace vantrel::platform

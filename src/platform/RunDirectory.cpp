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

}  // namespace

std::string RunDirectory() {
    if (!runDirectoryOverride().empty()) return runDirectoryOverride();
    return programFolder().value_or(std::string());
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

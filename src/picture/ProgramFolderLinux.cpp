#include <unistd.h>

#include <climits>
#include <string_view>

#include "picture/ProgramFolder.h"

namespace vantrel {

std::optional<std::string> programFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    // The kernel gives the resolved path; a program deleted while it runs is marked so.
    constexpr std::string_view kDeletedMark = " (deleted)";
    if (path.ends_with(kDeletedMark)) path.resize(path.size() - kDeletedMark.size());
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash);
    return path;
}

}  // namespace vantrel

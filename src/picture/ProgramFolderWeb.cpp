#include <emscripten.h>

#include <climits>
#include <string>

#include "picture/ProgramFolder.h"

namespace {

// The program of a web build is its JavaScript file. Under Node that file's folder (Node's
// __dirname, resolved, as the kernel resolves /proc/self/exe); in a browser, which gives a
// page no folders, the root of the module's own file system, where the build puts the files
// that live beside the program. Written into `buffer` as UTF-8; its length, or -1 when it
// does not fit.
// clang-format off
EM_JS(int, programFolderInto, (char* buffer, int size), {
    const node = typeof __dirname === "string" ? __dirname : "";
    const folder = node === "/" ? "" : node;
    if (lengthBytesUTF8(folder) + 1 > size) return -1;
    return stringToUTF8(folder, buffer, size);
});
// clang-format on

}  // namespace

namespace vantrel {

std::optional<std::string> programFolder() {
    std::string path(PATH_MAX, '\0');
    const int length = programFolderInto(path.data(), static_cast<int>(path.size()));
    if (length < 0) return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace vantrel

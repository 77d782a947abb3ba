#include <sys/stat.h>

// Emscripten starts a program with the file mode creation mask 0777, where a POSIX process
// gets 022 from its shell: every file the program made would have mode 0, which the module's
// own file system then refuses to open. Set before main, in every program of the web build
// (which links this file as an object of its own).
namespace {

[[maybe_unused]] const mode_t kStartingMask = ::umask(022);

}  // namespace

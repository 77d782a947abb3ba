#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture/Bytes.h"

// Libraries the program carries as bytes (the skin component). An outside call that names
// one of them by its bare file name runs those bytes and nothing else: the file of that
// name in the library folder only says that the library is there (the program writes it
// at start, and a start whose folder holds none fails as it always did), but what is
// loaded is a copy the program made itself. So a library planted in a folder other users
// can write, or renamed over the program's own between its write and its load, never runs.
//
// The copy is an anonymous in-memory file (memfd_create) filled from the carried bytes and
// loaded through /proc/self/fd. Where the kernel has no such files, the file in the folder
// is loaded through its descriptor instead, once it is checked: opened without following a
// link, a regular file of this user's that nobody else may write, holding exactly the
// carried bytes. Everything here runs on the GUI thread.
namespace vantrel::platform {

// From now on, the library `name` (a bare file name) is `bytes`, which must outlive the
// program (embedded constants).
void carryLibrary(std::string_view name, ByteView bytes);

// True when `name` is a carried library.
bool isCarriedLibrary(std::string_view name);

// The path to hand to dlopen for the carried library `name`, whose file the program wrote
// at `fileInFolder`: "/proc/self/fd/N" of a descriptor that stays open for the rest of the
// process, so every load of it is the same object. Nothing when no trustworthy copy can be
// made (no file there, no in-memory file and a file that fails the checks).
std::optional<std::string> carriedLibraryPath(std::string_view name, const std::string& fileInFolder);

// The folder of the file that the last carriedLibraryPath for `name` found, without a
// trailing "/": where the files that belong beside the library are. Nothing before.
std::optional<std::string> carriedLibraryFolder(std::string_view name);

}  // namespace vantrel::platform

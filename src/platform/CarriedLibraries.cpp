#include "platform/CarriedLibraries.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "io/FileDescriptor.h"

namespace vantrel::platform {

namespace {

struct Carried {
    ByteView bytes;
    int descriptor = -1;                // the loadable copy, once made; kept open for the process
    std::optional<std::string> folder;  // of the file last found for it
};

std::map<std::string, Carried, std::less<>>& carried() {
    static std::map<std::string, Carried, std::less<>> libraries;
    return libraries;
}

// An anonymous in-memory file holding `bytes`; -1 when the kernel has none.
int inMemoryCopy(std::string_view name, ByteView bytes) {
    FileDescriptor file(::memfd_create(std::string(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (file.get() < 0 || writeAll(file.get(), bytes) != 0) return -1;
    // Nothing in the process can change it afterwards either.
    (void)::fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return file.release();
}

// The file at `path`, opened, when it is a regular file (not a link) of this user's that
// neither the group nor others may write, holding exactly `bytes`; -1 otherwise.
int checkedFile(const std::string& path, ByteView bytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return -1;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
        static_cast<std::uint64_t>(status.st_size) != bytes.size())
        return -1;
    std::vector<std::uint8_t> held(bytes.size());
    std::size_t done = 0;
    while (done < held.size()) {
        const ssize_t got =
            ::pread(file.get(), held.data() + done, held.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        done += static_cast<std::size_t>(got);
    }
    if (!std::equal(held.begin(), held.end(), bytes.begin())) return -1;
    return file.release();
}

}  // namespace

void carryLibrary(std::string_view name, ByteView bytes) {
    Carried& entry = carried()[std::string(name)];
    if (entry.bytes.data() == bytes.data() && entry.bytes.size() == bytes.size()) return;
    entry.bytes = bytes;
    // The copy of other bytes is no longer this library; it stays open, as a library loaded
    // from it may still be in use.
    entry.descriptor = -1;
}

bool isCarriedLibrary(std::string_view name) {
    return carried().find(name) != carried().end();
}

std::optional<std::string> carriedLibraryPath(std::string_view name, const std::string& fileInFolder) {
    const auto found = carried().find(name);
    if (found == carried().end()) return std::nullopt;
    // The folder's file must be there, as for a library loaded from it.
    struct stat status {};
    if (::stat(fileInFolder.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    Carried& entry = found->second;
    const std::size_t slash = fileInFolder.rfind('/');
    entry.folder = slash == std::string::npos ? std::string(".") : fileInFolder.substr(0, slash);
    if (entry.descriptor < 0) entry.descriptor = inMemoryCopy(name, entry.bytes);
    if (entry.descriptor < 0) {
        // Checked anew for each load: the file is the user's and may change between loads.
        const int checked = checkedFile(fileInFolder, entry.bytes);
        if (checked < 0) return std::nullopt;
        // Left open for the process, like the in-memory copy.
        return "/proc/self/fd/" + std::to_string(checked);
    }
    return "/proc/self/fd/" + std::to_string(entry.descriptor);
}

std::optional<std::string> carriedLibraryFolder(std::string_view name) {
    const auto found = carried().find(name);
    if (found == carried().end()) return std::nullopt;
    return found->second.folder;
}

}  // namespace vantrel::platform

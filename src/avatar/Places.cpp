#include "avatar/Places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "io/FileDescriptor.h"
#include "layout/ProgramFiles.h"

namespace vantrel::avatar {

namespace {

// A system install's folders below its prefix: the programs', and the one that holds img/.
constexpr std::string_view kSystemBinFolder = "/bin";
constexpr std::string_view kSystemDataFolder = "/share/vantrel";
// The folder under the user's cache folder.
constexpr std::string_view kCacheFolderName = "/vantrel";
constexpr mode_t kPrivateFolderMode = 0700;

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A folder of this user's, not a link, that nobody else may enter; `status` is its state.
bool isPrivateFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The folder above Vantrel's cache folder: XDG_CACHE_HOME when it is an absolute path (the
// variable is to be ignored otherwise), else HOME/.cache.
std::optional<std::string> cacheHome(const PlaceEnvironment& environment) {
    if (environment.cacheHome && environment.cacheHome->starts_with('/')) return *environment.cacheHome;
    if (environment.home && environment.home->starts_with('/')) return *environment.home + "/.cache";
    return std::nullopt;
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::string artworkFolder(std::string_view programFolder) {
    const std::string artwork = "/" + std::string(files::kArtworkFolder);
    const std::string folder(programFolder);
    if (isFolder(folder + artwork)) return folder;
    if (folder.ends_with(kSystemBinFolder)) {
        const std::string data =
            folder.substr(0, folder.size() - kSystemBinFolder.size()) + std::string(kSystemDataFolder);
        if (isFolder(data + artwork)) return data;
    }
    return folder;
}

bool isUsersOwnWritableFolder(const std::string& folder) {
    const std::string path = folder.empty() ? "/" : folder;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::string> userCacheFolder(const PlaceEnvironment& environment) {
    const std::optional<std::string> above = cacheHome(environment);
    if (!above) return std::nullopt;
    // The cache folder itself may be missing on a fresh account; the home above it may not.
    if (::mkdir(above->c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return std::nullopt;
    const std::string folder = *above + std::string(kCacheFolderName);
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return std::nullopt;

    // Opened without following a link, so what is checked is what the program writes into.
    FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    // The user's own folder made by hand with wider rights is narrowed to the user alone.
    if ((status.st_mode & 077) != 0 && ::fchmod(opened.get(), kPrivateFolderMode) != 0) return std::nullopt;

    const std::string workFolder(files::kFramesFolder);
    if (::mkdirat(opened.get(), workFolder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat work {};
    if (::fstatat(opened.get(), workFolder.c_str(), &work, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isPrivateFolder(work))
        return std::nullopt;
    return folder;
}

Places findPlaces(const PlaceEnvironment& environment) {
    Places places;
    places.artwork = artworkFolder(environment.programFolder);
    // A system install keeps nothing of a user's beside its program, even where that user
    // could write there.
    const bool portable = places.artwork == environment.programFolder;
    if (portable && isUsersOwnWritableFolder(environment.programFolder)) {
        places.work = environment.programFolder;
        return places;
    }
    if (std::optional<std::string> cache = userCacheFolder(environment)) {
        places.work = std::move(*cache);
        places.workPlace = Places::Work::Cache;
        return places;
    }
    places.work = environment.programFolder;
    places.workPlace = Places::Work::Nowhere;
    return places;
}

Places findPlaces(std::string_view programFolder) {
    return findPlaces(
        PlaceEnvironment{std::string(programFolder), variable("XDG_CACHE_HOME"), variable("HOME")});
}

}  // namespace vantrel::avatar

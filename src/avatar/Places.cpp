#include "avatar/Places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "io/FileDescriptor.h"
#include "io/SystemError.h"
#include "layout/ProgramFiles.h"

namespace vantrel::avatar {

namespace {

// A system install's folders below its prefix: the programs', and the one that holds img/.
constexpr std::string_view kSystemBinFolder = "/bin";
constexpr std::string_view kSystemDataFolder = "/share/vantrel";
// The folder under the user's cache folder.
constexpr std::string_view kCacheFolderName = "/vantrel";
// A run's own folder, under the runtime or temporary folder.
constexpr std::string_view kRunFolderPattern = "/vantrel-XXXXXX";
constexpr std::string_view kDefaultTemporaryFolder = "/tmp";
// What stands for the cache folder in a refusal when no variable names one.
constexpr std::string_view kUnnamedCacheFolder = "$XDG_CACHE_HOME/vantrel";
constexpr mode_t kPrivateFolderMode = 0700;

// What this run made and gave up; the program's GUI thread alone looks places up.
struct RunState {
    std::optional<std::string> runFolder;  // made for this run, until removed
    bool runFolderGivenUp = false;
    std::vector<PlaceRefusal> givenUp;  // folders whose files could not be written
};

RunState& runState() {
    static RunState state;
    return state;
}

const PlaceRefusal* givenUp(const std::string& folder) {
    for (const PlaceRefusal& refusal : runState().givenUp)
        if (refusal.folder == folder) return &refusal;
    return nullptr;
}

// A folder found, or why not.
struct Looked {
    std::optional<std::string> folder;
    PlaceRefusal refusal;
};

Looked refused(std::string folder, io::Error reason) {
    return {std::nullopt, {std::move(folder), std::move(reason)}};
}

Looked refusedBySystem(std::string folder, int errnum) {
    return refused(std::move(folder), io::Error::system(errnum));
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Why a folder of the state `status` (not followed if a link) is not one of this user's that
// nobody else may enter; nothing when it is.
std::optional<io::Cause> notPrivate(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return io::Cause::SymbolicLink;
    if (!S_ISDIR(status.st_mode)) return std::nullopt;  // told by the caller, with the system's text
    if (status.st_uid != ::geteuid()) return io::Cause::OtherUsersFolder;
    if ((status.st_mode & 077) != 0) return io::Cause::OthersMayEnter;
    return std::nullopt;
}

// The folder above Vantrel's cache folder: XDG_CACHE_HOME when it is an absolute path (the
// variable is to be ignored otherwise), else HOME/.cache.
std::optional<std::string> cacheHome(const PlaceEnvironment& environment) {
    if (environment.cacheHome && environment.cacheHome->starts_with('/')) return *environment.cacheHome;
    if (environment.home && environment.home->starts_with('/')) return *environment.home + "/.cache";
    return std::nullopt;
}

Looked lookUpCacheFolder(const PlaceEnvironment& environment) {
    const std::optional<std::string> above = cacheHome(environment);
    if (!above) return refused(std::string(kUnnamedCacheFolder), io::Cause::NoHome);
    const std::string folder = *above + std::string(kCacheFolderName);
    if (const PlaceRefusal* gone = givenUp(folder)) return {std::nullopt, *gone};
    // The cache folder itself may be missing on a fresh account; the home above it may not.
    if (::mkdir(above->c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return refusedBySystem(*above, errno);
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return refusedBySystem(folder, errno);

    // Opened without following a link, so what is checked is what the program writes into.
    FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
        const int why = errno;
        struct stat link {};
        if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return refused(folder, io::Cause::SymbolicLink);
        return refusedBySystem(folder, why);
    }
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0) return refusedBySystem(folder, errno);
    if (status.st_uid != ::geteuid()) return refused(folder, io::Cause::OtherUsersFolder);
    // The user's own folder made by hand with wider rights is narrowed to the user alone.
    if ((status.st_mode & 077) != 0 && ::fchmod(opened.get(), kPrivateFolderMode) != 0)
        return refusedBySystem(folder, errno);

    const std::string workFolder(files::kFramesFolder);
    const std::string workPath = folder + "/" + workFolder;
    if (::mkdirat(opened.get(), workFolder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return refusedBySystem(workPath, errno);
    struct stat work {};
    if (::fstatat(opened.get(), workFolder.c_str(), &work, AT_SYMLINK_NOFOLLOW) != 0)
        return refusedBySystem(workPath, errno);
    if (const auto why = notPrivate(work)) return refused(workPath, *why);
    if (!S_ISDIR(work.st_mode)) return refusedBySystem(workPath, ENOTDIR);
    return {folder, {}};
}

// The run's own folder, made under the first of the runtime and the temporary folder where
// that can be done; the refusals of those tried are added to `refusals`.
std::optional<std::string> lookUpRunFolder(const PlaceEnvironment& environment,
                                           std::vector<PlaceRefusal>& refusals) {
    RunState& state = runState();
    if (state.runFolder) return state.runFolder;
    if (state.runFolderGivenUp) return std::nullopt;  // its refusal is among those given up
    std::vector<std::string> bases;
    if (environment.runtimeFolder && environment.runtimeFolder->starts_with('/'))
        bases.push_back(*environment.runtimeFolder);
    if (environment.temporaryFolder && environment.temporaryFolder->starts_with('/')) {
        bases.push_back(*environment.temporaryFolder);
    } else {
        bases.emplace_back(kDefaultTemporaryFolder);
    }
    for (const std::string& base : bases) {
        const std::string named = base + std::string(kRunFolderPattern);
        std::string pattern = named;  // mkdtemp fills in the X's, even when it fails
        if (::mkdtemp(pattern.data()) == nullptr) {
            refusals.push_back({named, io::Error::system(errno)});
            continue;
        }
        const std::string work = pattern + "/" + std::string(files::kFramesFolder);
        if (::mkdir(work.c_str(), kPrivateFolderMode) != 0) {
            refusals.push_back({work, io::Error::system(errno)});
            ::rmdir(pattern.c_str());
            continue;
        }
        state.runFolder = pattern;
        return pattern;
    }
    return std::nullopt;
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Why the program folder is not the user's alone to write; nothing when it is.
std::optional<PlaceRefusal> programFolderRefusal(const std::string& programFolder) {
    const std::string path = programFolder.empty() ? "/" : programFolder;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return PlaceRefusal{path, io::Error::system(errno)};
    if (S_ISLNK(status.st_mode)) return PlaceRefusal{path, io::Cause::SymbolicLink};
    if (!S_ISDIR(status.st_mode)) return PlaceRefusal{path, io::Error::system(ENOTDIR)};
    if (status.st_uid != ::geteuid()) return PlaceRefusal{path, io::Cause::OtherUsersFolder};
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return PlaceRefusal{path, io::Cause::OthersMayWrite};
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return PlaceRefusal{path, io::Error::system(errno)};
    return std::nullopt;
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
    return !programFolderRefusal(folder);
}

std::optional<std::string> userCacheFolder(const PlaceEnvironment& environment) {
    return lookUpCacheFolder(environment).folder;
}

Places findPlaces(const PlaceEnvironment& environment) {
    Places places;
    places.artwork = artworkFolder(environment.programFolder);
    // A system install keeps nothing of a user's beside its program, even where that user
    // could write there.
    if (places.artwork == environment.programFolder) {
        std::optional<PlaceRefusal> refusal = programFolderRefusal(environment.programFolder);
        if (const PlaceRefusal* gone = givenUp(environment.programFolder)) refusal = *gone;
        if (!refusal) {
            places.work = environment.programFolder;
            return places;
        }
        places.refused.push_back(std::move(*refusal));
    }
    Looked cache = lookUpCacheFolder(environment);
    if (cache.folder) {
        places.work = std::move(*cache.folder);
        places.workPlace = Places::Work::Cache;
        return places;
    }
    places.refused.push_back(std::move(cache.refusal));
    if (std::optional<std::string> run = lookUpRunFolder(environment, places.refused)) {
        places.work = std::move(*run);
        places.workPlace = Places::Work::RunFolder;
        return places;
    }
    for (const PlaceRefusal& gone : runState().givenUp)
        if (std::find(places.refused.begin(), places.refused.end(), gone) == places.refused.end())
            places.refused.push_back(gone);
    places.work = environment.programFolder;
    places.workPlace = Places::Work::Nowhere;
    return places;
}

Places findPlaces(std::string_view programFolder) {
    return findPlaces(PlaceEnvironment{std::string(programFolder), variable("XDG_CACHE_HOME"),
                                       variable("HOME"), variable("XDG_RUNTIME_DIR"), variable("TMPDIR")});
}

void giveUpWorkFolder(const std::string& folder, io::Error reason) {
    RunState& state = runState();
    if (state.runFolder == folder) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        state.runFolder.reset();
        state.runFolderGivenUp = true;
    }
    if (!givenUp(folder)) state.givenUp.push_back({folder, std::move(reason)});
}

void removeRunFolder() {
    RunState& state = runState();
    if (state.runFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(*state.runFolder, ignored);
    }
    state = RunState{};
}

}  // namespace vantrel::avatar

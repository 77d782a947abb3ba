#pragma once

// Where the program finds its artwork and where it writes its skin files and frames, in
// either layout:
//   - the portable folder: the program, img/ and r/ side by side (the build's output folder,
//     or an install of the portable component);
//   - the system layout: PREFIX/bin/vantrel with the artwork in PREFIX/share/vantrel/img.
// The skin files and the work folder r/ stay in a portable folder that is the user's alone;
// anywhere else (a system install, a read-only medium, a folder others may write) they live
// in the user's cache folder, $XDG_CACHE_HOME/vantrel or ~/.cache/vantrel, and where that
// cannot be used either (another user's, a link, a full disk), in a folder made for the run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/Error.h"
#include "io/ErrorText.h"

namespace vantrel::avatar {

// A place that was looked at for the skin files and frames and not taken: the folder, and why
// (the system's error, or one of the causes below).
struct PlaceRefusal {
    std::string folder;
    io::Error reason;
    bool operator==(const PlaceRefusal&) const = default;
};

// The texts of the reasons of a refusal that are not the system's (io::Cause::OtherUsersFolder,
// OthersMayWrite, SymbolicLink, NoHome, OthersMayEnter).
inline const std::string kOtherUsersFolder{io::sourceText(io::Cause::OtherUsersFolder)};
inline const std::string kOthersMayWrite{io::sourceText(io::Cause::OthersMayWrite)};
inline const std::string kSymbolicLink{io::sourceText(io::Cause::SymbolicLink)};
inline const std::string kNoHome{io::sourceText(io::Cause::NoHome)};

struct Places {
    // The folder that holds img/, never ending in "/" (empty for "/").
    std::string artwork;
    // The folder that holds the skin files and r/, never ending in "/" (empty for "/").
    std::string work;
    // Why `work` is where it is.
    enum class Work {
        ProgramFolder,  // a portable folder that is the user's alone: the classic places
        Cache,          // the user's cache folder
        RunFolder,      // a private folder made for this run, removed at its end
        Nowhere,        // none could be used: the program folder, which cannot be written
    };
    Work workPlace = Work::ProgramFolder;
    // The places looked at before `work`, in their order, and why each was not taken (a
    // system install's program folder, which is never a place for a user's files, aside).
    std::vector<PlaceRefusal> refused;
};

// What the places are looked up from: the program folder and the variables of the user's
// environment that name the cache folder and the folders for a run's own files (nothing for
// a variable that is not set).
struct PlaceEnvironment {
    std::string programFolder;
    std::optional<std::string> cacheHome;        // XDG_CACHE_HOME
    std::optional<std::string> home;             // HOME
    std::optional<std::string> runtimeFolder;    // XDG_RUNTIME_DIR
    std::optional<std::string> temporaryFolder;  // TMPDIR; /tmp when not set
};

// The folder under which img/ is found for a program in `programFolder`: the program folder
// when it has img/ (or when it is no system layout's bin/), else PREFIX/share/vantrel.
std::string artworkFolder(std::string_view programFolder);

// True when `folder` is a folder (not a link) that belongs to this user, that neither its
// group nor others may write, and that this user may write.
bool isUsersOwnWritableFolder(const std::string& folder);

// The user's cache folder for Vantrel with its r/, made when missing (mode 0700, and the
// cache folder above it too when it is missing). Nothing when there is no home to put it in,
// when it cannot be made, or when it is a link or not the user's own.
std::optional<std::string> userCacheFolder(const PlaceEnvironment& environment);

// The places for a program in `environment.programFolder`, making the cache folder when it
// is needed. In order: a portable program folder that is the user's alone, the user's cache
// folder, and a folder made for this run alone (mkdtemp under XDG_RUNTIME_DIR, else under the
// temporary folder, mode 0700, with its r/; made once, the same for every later look-up).
// Where none of them can be used, the work folder is the program folder, as it always was.
// A folder given up by giveUpWorkFolder is passed over.
Places findPlaces(const PlaceEnvironment& environment);

// The same for the running process's environment.
Places findPlaces(std::string_view programFolder);

// From now on `folder` is no work folder for this run, for `reason` (what the program
// writes there could not be written: a full disk, say); later look-ups pass over it and
// name it among the places refused. The run's own folder, given up, is removed.
void giveUpWorkFolder(const std::string& folder, io::Error reason);

// The run's own folder, if one was made, and everything in it, removed; what the end of
// the program does. Folders given up are forgotten too.
void removeRunFolder();

}  // namespace vantrel::avatar

#pragma once

// Where the program finds its artwork and where it writes its skin files and frames, in
// either layout:
//   - the portable folder: the program, img/ and r/ side by side (the build's output folder,
//     or an install of the portable component);
//   - the system layout: PREFIX/bin/vantrel with the artwork in PREFIX/share/vantrel/img.
// The skin files and the work folder r/ stay in a portable folder that is the user's alone;
// anywhere else (a system install, a read-only medium, a folder others may write) they live
// in the user's cache folder, $XDG_CACHE_HOME/vantrel or ~/.cache/vantrel.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::avatar {

struct Places {
    // The folder that holds img/, never ending in "/" (empty for "/").
    std::string artwork;
    // The folder that holds the skin files and r/, never ending in "/" (empty for "/").
    std::string work;
    // Why `work` is where it is.
    enum class Work {
        ProgramFolder,  // a portable folder that is the user's alone: the classic places
        Cache,          // the user's cache folder
        Nowhere,        // neither could be used: the program folder, which cannot be written
    };
    Work workPlace = Work::ProgramFolder;
};

// What the places are looked up from: the program folder and the two variables of the
// user's environment that name the cache folder (nothing for a variable that is not set).
struct PlaceEnvironment {
    std::string programFolder;
    std::optional<std::string> cacheHome;  // XDG_CACHE_HOME
    std::optional<std::string> home;       // HOME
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
// is needed. Where neither the program folder nor a cache folder can be used, the work
// folder is the program folder, as it always was.
Places findPlaces(const PlaceEnvironment& environment);

// The same for the running process's environment.
Places findPlaces(std::string_view programFolder);

}  // namespace vantrel::avatar

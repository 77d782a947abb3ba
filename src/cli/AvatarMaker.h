#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "avatar/ArtworkFiles.h"
#include "avatar/AvatarRequest.h"
#include "cli/Console.h"
#include "cli/GifOptions.h"
#include "cli/MemoryBudget.h"
#include "io/Error.h"
#include "io/SafeWrite.h"

namespace vantrel::cli {

// What the options of `make` ask of every picture of a run: the avatar job's framing and the
// composer's settings, passed to it whole (AvatarRequest). Options that change how an avatar
// is made belong here, so that a batch makes each picture exactly as a single `make` with the
// same options does.
struct MakeSettings {
    GifSettings gif;          // --delay among them
    avatar::Framing framing;  // --fit, and --crop's square (the centred one when crop without it)
    // The avatar's own choices (AvatarChoices.h): --size (the classic 144 when not given),
    // --artwork's folder, --badge.
    std::optional<int> size;
    std::optional<std::string> artworkFolder;
    avatar::BadgeChoice badge;
};

// How one avatar went.
enum class Made {
    Complete,    // drawn and written
    Incomplete,  // written, but a piece of artwork or a frame file is missing
    Failed,      // nothing written: the picture does not read, or the output cannot be written
    Existing,    // not made: a batch's --skip-existing found its GIF there already
};

// Where the messages about one avatar go: "SUBJECT: TEXT" (the error's subject and its
// English).
using AvatarReport = std::function<void(const io::Error& error)>;

// One avatar: the picture to read ("-": standard input), the GIF to write ("-": standard
// output), and where the frame files go, if anywhere. A link (or pipe, or device) at the
// GIF's name is written through when the user named it, replaced when the program did.
struct AvatarJob {
    std::string_view picture;
    std::string_view target;
    std::optional<std::string> framesDir;
    io::LinkAtTarget targetLinks = io::LinkAtTarget::WriteThrough;
};

struct AvatarOutcome {
    Made made = Made::Failed;
    std::size_t frames = 0;  // frames in the GIF written
    // Failed because the options do not fit this picture (a --crop square outside it): a
    // usage error for a single make, which reports it; nothing otherwise.
    std::optional<io::Error> usageProblem;
};

// Called with the picture file's bytes once they are read and before they are decoded; what
// it gives is held until the frames are drawn (a batch waits there for its memory budget).
using PictureAdmission = std::function<MemoryGrant(ByteView file)>;

// Makes `job` with `artwork` (loaded) by the avatar job (avatar/MakeAvatar.h), reporting on
// `report`; `frameAdded` (may be empty) follows each frame given to the composer. `buffer`
// holds the picture file's bytes while it is decoded; a caller making many avatars passes the
// same one each time. `admit` (may be empty) has the picture file's bytes before they are
// decoded, and what it gives is held until the frames are drawn.
//
// The frames folder is created when missing, after the picture decoded and before anything
// is drawn or written; when it cannot be, nothing is written; the frames are written there
// once drawn, with the lock of the window's save held until the GIF is written. No GIF is
// written without the picture or with a frame short of what it should show: memory that
// fails anywhere fails the avatar with a message (if even that message cannot be made,
// std::bad_alloc reaches the caller).
AvatarOutcome makeAvatar(const MakeSettings& settings, const AvatarJob& job,
                         const avatar::ArtworkFiles& artwork, const AvatarReport& report,
                         const std::function<void(std::size_t i, std::size_t count)>& frameAdded,
                         io::FileContents& buffer, const PictureAdmission& admit = {});

// What a run says of a piece of artwork that is missing: "WHY; CONSEQUENCE".
std::string missingArtworkText(const avatar::MissingArtwork& missing);

// The folder that holds the running program's img/, in either layout. When there is none
// that can be read (a program copied without its artwork), one line on `console` says so and
// the result is nothing: no avatar can be made then.
std::optional<std::string> locateArtwork(Console& console);

}  // namespace vantrel::cli

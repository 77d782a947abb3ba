#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "avatar/ArtworkFiles.h"
#include "avatar/Fit.h"
#include "cli/GifOptions.h"
#include "cli/MemoryBudget.h"
#include "gif/PictureFile.h"
#include "io/SafeWrite.h"
#include "picture/DecodeResult.h"

namespace vantrel::cli {

// What the options of `make` ask of every picture of a run. Options that change how an
// avatar is made belong here, so that a batch makes each picture exactly as a single
// `make` with the same options does.
struct MakeSettings {
    GifSettings gif;
    avatar::Fit fit = avatar::Fit::Stretch;
    std::optional<avatar::Square> square;  // --crop's; the centred one when Crop without it
};

// How one avatar went.
enum class Made {
    Complete,    // drawn and written
    Incomplete,  // written, but a piece of artwork or a frame file is missing
    Failed,      // nothing written: the picture does not read, or the output cannot be written
};

// Where the messages about one avatar go: "SUBJECT: TEXT".
using AvatarReport = std::function<void(std::string_view subject, std::string_view text)>;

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
    // usage error for a single make, which reports it; empty otherwise.
    std::string usageProblem;
};

// Called with the picture file's bytes once they are read and before they are decoded; what
// it gives is held until the frames are drawn (a batch waits there for its memory budget).
using PictureAdmission = std::function<MemoryGrant(ByteView file)>;

// Makes `job` with `artwork` (loaded), reporting on `report`; `frameAdded` (may be empty)
// follows each frame given to the composer. `buffer` holds the picture file's bytes while it
// is decoded; a caller making many avatars passes the same one each time. The picture is
// decoded once, for the avatar's place (its square with fit crop), after `admit` (may be
// empty) had its bytes.
//
// The frames folder is created when missing, after the picture decoded and before anything
// is drawn or written; when it cannot be, nothing is written. No GIF is written without the
// picture or with a frame short of what it should show: memory that fails anywhere fails
// the avatar with a message (if even that message cannot be made, std::bad_alloc reaches
// the caller).
AvatarOutcome makeAvatar(const MakeSettings& settings, const AvatarJob& job, const avatar::ArtworkFiles& artwork,
                         const AvatarReport& report,
                         const std::function<void(std::size_t i, std::size_t count)>& frameAdded,
                         io::FileContents& buffer, const PictureAdmission& admit = {});

// What a run says of artwork it cannot read now (ArtworkFiles::load), after the piece's path.
std::string artworkFailureText(const avatar::ArtworkFiles::Failure& failure);

// What a picture that gives no picture is reported with: the formats that can be read and
// the decoder's reason, or the reason alone when memory failed.
std::string pictureFailure(picture::DecodeCause cause);

// The folder that holds the running program's img/, in either layout. When there is none
// that can be read (a program copied without its artwork), one line on `report` says so and
// the result is nothing: no avatar can be made then.
std::optional<std::string> locateArtwork(const AvatarReport& report);

}  // namespace vantrel::cli

#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "avatar/Animation.h"
#include "avatar/BadgeChoice.h"
#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "gif/GifMaker.h"
#include "io/Bytes.h"
#include "io/Error.h"
#include "io/ReadFile.h"

// What one avatar job is asked (makeAvatar, MakeAvatar.h): plain values and interfaces, no Qt,
// no file a front end without files must have, no state outside the request, so that any
// number of requests may run at once in one process.
namespace vantrel::avatar {

class ArtworkFiles;
class GifOutput;

// A picture file named by its path, read as every picture is (picture/PictureRead.h): a regular
// file, or a pipe or device where `streams` allows (standard input, say). Errors concerning it
// name it `shown` (the path itself when empty).
struct PicturePath {
    std::string path;
    io::Streams streams = io::Streams::Refuse;
    std::string shown;
};

// The picture: its file's bytes (held by the caller for the call), or a path; nothing when a
// front end draws the frames itself (FrameSurface).
using PictureSource = std::variant<std::monostate, ByteView, PicturePath>;

// How the picture fills the avatar's place: stretched whole, or a square of it, `square` in the
// upright picture's pixels (the centred one when not given).
struct Framing {
    Fit fit = Fit::Stretch;
    std::optional<Square> square;
};

// What a front end watches of a job, or adds to it, at fixed points; all on the calling
// thread, each doing nothing by default.
class AvatarHooks {
public:
    virtual ~AvatarHooks() = default;
    // The picture file's bytes, read and not yet decoded (a batch admits them against its
    // memory budget here).
    virtual void pictureRead(ByteView /*file*/) {}
    // The picture decoded for its place, before the first frame is drawn: an error here ends
    // the job with it, nothing written (vantrel-cli makes its frames folder here).
    virtual io::Failure beforeFrames() { return std::nullopt; }
    // The frames drawn, 24-bit BMP files in order, before they are composed (vantrel-cli
    // writes them to its frames folder).
    virtual void framesDrawn(std::span<const Bytes> /*frames*/) {}
    // Before frame `frame` (1..count) goes to the composer: the job's progress.
    virtual void composing(std::size_t /*frame*/, std::size_t /*count*/) {}
    // Once the frames are drawn, before the first frame goes to the composer and after each
    // (the window processes its messages here).
    virtual void between() {}
};

// A front end that draws the frames itself (the window, on its drawing panel, where the user
// watches every step): the job runs the frame script on it (FrameScript.h), then assembles
// what it kept.
class FrameSurface : public FrameSteps {
public:
    // Why what was kept is no avatar (a frame that could not be kept); nothing when it is.
    virtual io::Failure failure() const = 0;
    // Gives kept frame `frame` (1..kFrameCount) to the composer with `info`. A frame the
    // composer refuses is left out, as the assembly of frame files leaves out one that does
    // not read.
    virtual void addFrame(gif::GifMaker& maker, const gif::FrameInfo& info, std::size_t frame) = 0;
};

struct AvatarRequest {
    PictureSource picture;
    Framing framing;
    // The composer's settings, whole: its records (FrameInfo's Dithering, AnimationInfo's
    // Interlace, the delays) and its one options value, gif::OutputOptions, in
    // settings.animation.Output (quality, optimize, and whatever is added there), passed on as
    // they are. The defaults make the classic avatar. The job adds the artwork's places to
    // the options' kept areas, so that high quality keeps its colours exact.
    AnimationSettings settings;
    // Loaded by the caller (ArtworkFiles::load), once for any number of jobs; only read. Its
    // size is the avatar's (the program's img/: the classic 144; drawn at another size; a
    // folder's), and its background frames are the animation's frames.
    const ArtworkFiles* artwork = nullptr;
    // Which badge each frame shows: the badges in turn (the classic avatar), one of them, none.
    BadgeChoice badge;
    // Where the GIF goes; without one its bytes come back in AvatarMade::gif.
    GifOutput* output = nullptr;
    // Whether the frames come back in AvatarMade::frames.
    bool returnFrames = false;
    AvatarHooks* hooks = nullptr;
    // A front end that draws the frames itself; the job then reads no picture and no artwork.
    FrameSurface* surface = nullptr;
    // Holds the picture file's bytes while it is decoded; a caller making many avatars passes
    // the same one each time, so its memory is set up once. A block of the job's own otherwise.
    io::FileContents* readBuffer = nullptr;
};

struct AvatarMade {
    Bytes gif;                    // without an output
    std::vector<Bytes> frames;    // when asked: frames 1..30, 24-bit BMP files
    std::size_t frameCount = 0;   // frames in the GIF
    bool artworkMissing = false;  // a piece of artwork was missing: the frames are without it
};

}  // namespace vantrel::avatar

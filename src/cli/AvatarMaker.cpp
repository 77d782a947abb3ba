#include "cli/AvatarMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "avatar/Animation.h"
#include "avatar/CanvasFrames.h"
#include "avatar/FrameScript.h"
#include "avatar/FramesLock.h"
#include "avatar/Places.h"
#include "cli/Conventions.h"
#include "cli/Output.h"
#include "cli/ShownText.h"
#include "gif/GifMaker.h"
#include "io/SafeWrite.h"
#include "io/SystemError.h"
#include "layout/ProgramFiles.h"
#include "picture/Canvas.h"
#include "picture/Formats.h"
#include "picture/ProgramFolder.h"

namespace vantrel::cli {

namespace {

// Writes the frames as DIR/1.bmp ... DIR/30.bmp; stops at the first that fails.
bool writeFrameFiles(const std::string& folder, const std::vector<Bytes>& frames,
                     const AvatarReport& report) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = folder + "/" + files::frameFileName(static_cast<int>(i) + 1);
        std::string error;
        const bool written = io::writeFileSafely(path, frames[i], error);
        if (!written) {
            report(path, error);
            return false;
        }
    }
    return true;
}

// The frames folder, made when missing (with the folders above it); the system's reason
// when it cannot be made or is no folder.
std::optional<std::string> prepareFramesFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    if (!std::filesystem::is_directory(folder, error)) return io::systemErrorText(ENOTDIR);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> locateArtwork(const AvatarReport& report) {
    const std::optional<std::string> program = programFolder();
    if (!program) {
        report({}, "cannot find the program's folder, where the artwork is");
        return std::nullopt;
    }
    std::string folder = avatar::artworkFolder(*program);
    const std::string img = folder + "/" + std::string(files::kArtworkFolder);
    struct stat info {};
    int problem = 0;
    if (::stat(img.c_str(), &info) != 0)
        problem = errno;
    else if (!S_ISDIR(info.st_mode))
        problem = ENOTDIR;
    else if (::access(img.c_str(), R_OK | X_OK) != 0)
        problem = errno;
    if (problem == 0) return folder;
    report(img, "the artwork is missing (" + io::systemErrorText(problem) + "); no avatar is made");
    return std::nullopt;
}

namespace {

AvatarOutcome makeAvatarOrThrow(const MakeSettings& settings, const AvatarJob& job,
                                const avatar::ArtworkFiles& artwork, const AvatarReport& report,
                                const std::function<void(std::size_t i, std::size_t count)>& frameAdded,
                                io::FileContents& buffer, const PictureAdmission& admit) {
    const std::string_view shown = shownInput(job.picture);
    // Unlike the window, which saves frames without a picture it cannot decode, the batch
    // command has nothing to make then.
    std::optional<picture::Picture> avatar;
    std::optional<MemoryGrant> grant;
    std::string usageProblem;
    {
        std::string error;
        // A regular file, as the window reads its picture; a stream only where the user
        // asked for one, "-".
        const io::Streams streams =
            job.picture == kStandardInput ? io::Streams::ReadToEnd : io::Streams::Refuse;
        if (!gif::readPictureFile(readablePath(job.picture), buffer, error, nullptr, streams)) {
            report(shown, error);
            return {};
        }
        if (admit) grant = admit(buffer.bytes());
        // Decoded once, for the avatar's place: the square of the picture with fit crop, the
        // whole picture otherwise. The square is told in the upright picture's pixels, so it
        // can only be checked once the size is known.
        picture::Picture::PartChoice part;
        if (settings.fit == avatar::Fit::Crop) {
            part = [&](int width, int height) -> std::optional<picture::Rect> {
                const avatar::Square square = settings.square.value_or(avatar::centredSquare(width, height));
                usageProblem = avatar::squareProblem(square, width, height);
                if (!usageProblem.empty()) return std::nullopt;
                return square.rect();
            };
        }
        picture::DecodeResult<picture::Picture> decoded = picture::Picture::forDrawing(
            buffer.bytes(), part, avatar::kAvatarPlace.width, avatar::kAvatarPlace.height);
        if (!decoded) {
            report(shown, pictureFailure(decoded.cause()));
            return {};
        }
        if (!usageProblem.empty()) {
            AvatarOutcome refused;
            refused.usageProblem = std::move(usageProblem);
            return refused;
        }
        avatar = std::move(decoded).take();
    }
    // A picture that cannot be drawn into its place now (its whole picture needed and not to
    // be had) makes no avatar: never thirty frames without it.
    if (const std::optional<picture::DecodeCause> cause =
            avatar->prepare(avatar::kAvatarPlace.width, avatar::kAvatarPlace.height)) {
        report(shown, pictureFailure(*cause));
        return {};
    }
    // Held from the first frame file until the animation is written, as the window's save
    // holds it on its work folder, so that a window saving into the same folder meanwhile
    // neither mixes its frames with these nor has them mixed into this one's. A folder
    // whose lock file cannot be made fails at its first frame below and says so.
    std::optional<avatar::FramesLock> framesLock;
    if (job.framesDir) {
        if (const std::optional<std::string> problem = prepareFramesFolder(*job.framesDir)) {
            report(*job.framesDir, "cannot make the frames folder: " + *problem);
            return {};
        }
        framesLock.emplace(*job.framesDir);
        framesLock->take();
    }

    bool complete = !artwork.anyMissing();
    const std::optional<std::vector<Bytes>> drawn = avatar::renderFramesOnCanvas(artwork, *avatar);
    avatar.reset();
    grant.reset();
    if (!drawn) {
        report(shown, "not enough memory to draw its frames; no GIF is written");
        return {};
    }
    const std::vector<Bytes>& frames = *drawn;
    if (job.framesDir && !writeFrameFiles(*job.framesDir, frames, report)) complete = false;

    // The frames are this run's own drawings: one the composer cannot take (memory) leaves
    // no animation rather than one short of a frame.
    gif::GifMaker maker;
    bool framesAdded = true;
    avatar::composeAnimation(maker, settings.gif, frames.size(),
                             [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                                 if (frameAdded) frameAdded(i, frames.size());
                                 if (framesAdded && !gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1]))) {
                                     report(shown, "frame " + std::to_string(i) + ": " +
                                                       std::string(inEnglish(gif.GetError())) +
                                                       "; no GIF is written");
                                     framesAdded = false;
                                 }
                             });
    if (!framesAdded) return {};

    std::string error;
    if (!writeAnimation(maker, job.target, error, job.targetLinks)) {
        report(job.target == kStandardOutput ? "standard output" : job.target, error);
        return {};
    }
    return {complete ? Made::Complete : Made::Incomplete, maker.frameCount(), {}};
}

}  // namespace

std::string artworkFailureText(const avatar::ArtworkFiles::Failure& failure) {
    return "cannot read the artwork now (" + failure.reason + "); no avatar is made";
}

std::string pictureFailure(picture::DecodeCause cause) {
    // Memory is no fault of the file's, and the formats are no help then.
    if (cause == picture::DecodeCause::OutOfMemory || cause == picture::DecodeCause::JpegMemoryLimit)
        return std::string(picture::describe(cause));
    return "not a picture that can be read (" + picture::formatNames(", ") +
           "): " + std::string(picture::describe(cause));
}

AvatarOutcome makeAvatar(const MakeSettings& settings, const AvatarJob& job, const avatar::ArtworkFiles& artwork,
                         const AvatarReport& report,
                         const std::function<void(std::size_t i, std::size_t count)>& frameAdded,
                         io::FileContents& buffer, const PictureAdmission& admit) {
    try {
        return makeAvatarOrThrow(settings, job, artwork, report, frameAdded, buffer, admit);
    } catch (const std::bad_alloc&) {
        // What was taken for this avatar is given back by now; the report may fail in turn,
        // and then the caller ends the run.
        buffer.release();
        report(shownInput(job.picture), "not enough memory to make the avatar; no GIF is written");
        return {};
    }
}

}  // namespace vantrel::cli

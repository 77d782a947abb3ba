#include "web/AvatarJob.h"

#include <utility>

#include "avatar/MakeAvatar.h"
#include "io/ErrorText.h"

namespace vantrel::web {

namespace {

// Reports each frame as it goes to the composer.
class Progress final : public avatar::AvatarHooks {
public:
    explicit Progress(const FrameProgress& progress) : m_progress(progress) {}
    void composing(std::size_t frame, std::size_t count) override {
        if (m_progress) m_progress(frame, count);
    }

private:
    const FrameProgress& m_progress;
};

// What the page is told of an error of the job.
Failure failureOf(const io::Error& error) {
    const io::Cause cause = error.cause();
    const bool noMemory = cause == io::Cause::OutOfMemory || cause == io::Cause::AvatarOutOfMemory ||
                          cause == io::Cause::FramesNotDrawn || cause == io::Cause::ReadMemory ||
                          (cause == io::Cause::System && error.errnum() == ENOMEM);
    if (noMemory) return Failure::NoMemory;
    if (cause == io::Cause::PictureUnreadable || cause == io::Cause::FileTooLarge ||
        cause == io::Cause::EmptyFile)
        return Failure::NotAPicture;
    if (cause == io::Cause::SquareTooSmall || cause == io::Cause::SquareOutside)
        return Failure::SquareOutside;
    return Failure::ComposerFailed;
}

AvatarMade failed(Failure failure, std::string reason) {
    AvatarMade made;
    made.failure = failure;
    made.reason = std::move(reason);
    return made;
}

}  // namespace

// The job of every front end (avatar::makeAvatar) on the picture's bytes, its GIF given back.
AvatarMade makeAvatar(ByteView picture, const AvatarOptions& options, const avatar::ArtworkFiles& artwork,
                      const FrameProgress& progress) {
    avatar::AvatarRequest request;
    request.picture = picture;
    request.framing = {options.fit, options.square};
    request.settings.animation.Output.quality = options.quality;
    request.settings.animation.Output.optimize = options.optimize;
    request.settings.animation.Interlace = options.interlace;
    request.settings.frame.Dithering = options.dither;
    request.settings.delay = options.delay;
    request.badge = options.badge;
    request.artwork = &artwork;
    Progress hooks(progress);
    request.hooks = &hooks;
    io::Result<avatar::AvatarMade> made = avatar::makeAvatar(request);
    if (!made) return failed(failureOf(made.error()), io::englishText(made.error()));
    // The window draws what artwork it has; the page, whose artwork comes with it, makes no
    // avatar short of a piece.
    if (made->artworkMissing) return failed(Failure::ArtworkMissing, "the artwork is incomplete");
    AvatarMade result;
    result.gif = std::move(made->gif);
    return result;
}

}  // namespace vantrel::web

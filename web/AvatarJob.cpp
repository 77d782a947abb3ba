#include "web/AvatarJob.h"

#include <new>
#include <utility>
#include <vector>

#include "avatar/Animation.h"
#include "avatar/CanvasFrames.h"
#include "gif/GifMaker.h"
#include "io/OutputSink.h"
#include "io/ReadFile.h"
#include "picture/Canvas.h"
#include "picture/Formats.h"

namespace vantrel::web {

namespace {

AvatarMade failed(Failure failure, std::string reason) {
    AvatarMade made;
    made.failure = failure;
    made.reason = std::move(reason);
    return made;
}

}  // namespace

// The steps of `vantrel-cli make` (cli/AvatarMaker.cpp) on bytes in memory: decode, the
// fit's square, the thirty frames on a canvas, the composer into memory.
AvatarMade makeAvatar(ByteView picture, const AvatarOptions& options, avatar::ArtworkFiles& artwork,
                      const FrameProgress& progress) {
    const std::string unreadable = "not a picture that can be read (" + picture::formatNames(", ") + "): ";
    if (picture.size() > io::kMaxPictureFileBytes)
        return failed(Failure::NotAPicture, unreadable + "the file is larger than 1 GiB");
    picture::DecodeResult<picture::Picture> decoded = picture::Picture::fromFileWithReason(picture);
    if (!decoded) {
        if (decoded.cause() == picture::DecodeCause::OutOfMemory)
            return failed(Failure::NoMemory, std::string(picture::describe(decoded.cause())));
        return failed(Failure::NotAPicture, unreadable + std::string(picture::describe(decoded.cause())));
    }
    picture::Picture avatar = std::move(decoded).take().value();
    if (options.fit == avatar::Fit::Crop) {
        const avatar::Square square =
            options.square.value_or(avatar::centredSquare(avatar.width(), avatar.height()));
        if (std::string problem = avatar::squareProblem(square, avatar.width(), avatar.height());
            !problem.empty())
            return failed(Failure::SquareOutside, std::move(problem));
        std::optional<picture::Picture> cropped = avatar::croppedAvatar(avatar, square);
        if (!cropped) return failed(Failure::NoMemory, "not enough memory for the square of the picture");
        avatar = std::move(*cropped);
    }

    const std::optional<std::vector<Bytes>> drawn = avatar::renderFramesOnCanvas(artwork, avatar);
    if (!drawn) return failed(Failure::NoMemory, "not enough memory to draw its frames");
    if (artwork.anyMissing()) return failed(Failure::ArtworkMissing, "the artwork is incomplete");
    const std::vector<Bytes>& frames = *drawn;

    avatar::AnimationSettings settings;
    settings.animation.Output = avatar::avatarOutput(options.quality, options.optimize);
    settings.animation.Interlace = options.interlace;
    settings.frame.Dithering = options.dither;
    gif::GifMaker maker;
    std::string frameError;
    avatar::composeAnimation(
        maker, settings, frames.size(), [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
            if (progress) progress(i, frames.size());
            if (frameError.empty() && !gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1])))
                frameError = "frame " + std::to_string(i) + ": " + gif.GetError();
        });
    if (!frameError.empty()) return failed(Failure::ComposerFailed, std::move(frameError));
    io::MemorySink sink;
    if (!maker.WriteGif(sink)) return failed(Failure::ComposerFailed, maker.GetError());
    AvatarMade made;
    made.gif = sink.take();
    return made;
}

}  // namespace vantrel::web

#include "avatar/MakeAvatar.h"

#include <new>
#include <optional>
#include <utility>

#include "avatar/ArtworkFiles.h"
#include "avatar/CanvasFrames.h"
#include "avatar/GifOutput.h"
#include "picture/Formats.h"
#include "picture/Picture.h"
#include "picture/PictureRead.h"

namespace vantrel::avatar {

namespace {

// The composer's settings of a request, with the artwork's places kept in high quality.
AnimationSettings settingsFor(const AvatarRequest& request, const FramePlan& plan) {
    AnimationSettings settings = request.settings;
    settings.animation.Output.keptAreas = artworkPlaces(plan);
    return settings;
}

// How errors about the picture name it.
std::string shownPicture(const AvatarRequest& request) {
    if (const auto* named = std::get_if<PicturePath>(&request.picture))
        return named->shown.empty() ? named->path : named->shown;
    return {};
}

// The composed animation to the request's output, or its bytes into `made`.
io::Failure deliver(const AvatarRequest& request, gif::GifMaker& maker, AvatarMade& made) {
    made.frameCount = maker.frameCount();
    if (request.output != nullptr) return request.output->write(maker);
    io::MemorySink memory;
    SinkOutput sink(memory, {});
    if (io::Failure failed = sink.write(maker)) return failed;
    made.gif = memory.take();
    return std::nullopt;
}

// The picture decoded once, for what the avatar draws of it: the square with fit crop, else
// all of it; ready to be drawn into the avatar's place.
io::Result<picture::Picture> avatarPicture(const AvatarRequest& request, const picture::Rect& place,
                                           AvatarHooks& hooks, io::FileContents& buffer) {
    ByteView file;
    if (const auto* named = std::get_if<PicturePath>(&request.picture)) {
        if (io::Failure failed = picture::readPictureFile(named->path, buffer, named->streams))
            return *failed;
        file = buffer.bytes();
    } else if (const auto* bytes = std::get_if<ByteView>(&request.picture)) {
        file = *bytes;
    } else {
        return io::Cause::NoSource;
    }
    hooks.pictureRead(file);
    // The square is told in the upright picture's pixels, so it can only be checked once the
    // size is known.
    io::Failure squareRefused;
    picture::Picture::PartChoice part;
    if (request.framing.fit == Fit::Crop) {
        part = [&](int width, int height) -> std::optional<picture::Rect> {
            const Square square = request.framing.square.value_or(centredSquare(width, height));
            squareRefused = squareProblem(square, width, height);
            if (squareRefused) return std::nullopt;
            return square.rect();
        };
    }
    picture::DecodeResult<picture::Picture> decoded =
        picture::Picture::forDrawing(file, part, place.width, place.height);
    if (!decoded) return pictureUnreadable(decoded.error());
    if (squareRefused) return std::move(*squareRefused);
    // A picture that cannot be drawn into its place now (its whole picture needed and not to
    // be had) makes no avatar: never thirty frames without it.
    if (const std::optional<picture::DecodeCause> cause = decoded->prepare(place.width, place.height))
        return pictureUnreadable(picture::decodeError(*cause));
    return std::move(*decoded);
}

// The frames drawn on a canvas from the artwork, then composed: the frames are the job's own
// drawings, so one the composer cannot take (memory) leaves no animation rather than one
// short of a frame.
io::Result<AvatarMade> makeOnCanvas(const AvatarRequest& request, AvatarHooks& hooks) {
    const std::string shown = shownPicture(request);
    if (request.artwork == nullptr) return io::Error(io::Cause::Unknown).about(shown);
    io::FileContents ownBuffer;
    io::FileContents& buffer = request.readBuffer ? *request.readBuffer : ownBuffer;
    // The artwork's size and frames, and the badges the request chooses.
    const FramePlan plan = artworkPlan(*request.artwork, request.badge);
    std::optional<std::vector<Bytes>> drawn;
    {
        // The picture is scaled once from its file for the place of this size.
        io::Result<picture::Picture> avatar = avatarPicture(request, plan.avatarPlace, hooks, buffer);
        if (!avatar) return io::Error(avatar.error()).about(shown);
        if (io::Failure refused = hooks.beforeFrames()) return std::move(*refused);
        drawn = renderFramesOnCanvas(*request.artwork, *avatar, request.badge);
    }
    if (!drawn) return io::Error(io::Cause::FramesNotDrawn).about(shown);
    const std::vector<Bytes>& frames = *drawn;
    hooks.framesDrawn(frames);

    gif::GifMaker maker;
    std::optional<io::Error> refused;
    composeAnimation(
        maker, settingsFor(request, plan), frames.size(),
        [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
            hooks.composing(i, frames.size());
            if (refused || gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1]))) return;
            const io::Error* why = gif.lastError();
            refused = io::Error(io::Cause::FrameNotComposed)
                          .with(std::to_string(i))
                          .because(why ? *why : io::Error())
                          .about(shown);
        },
        [&hooks] { hooks.between(); });
    if (refused) return std::move(*refused);

    AvatarMade made;
    if (io::Failure failed = deliver(request, maker, made)) return std::move(*failed);
    made.artworkMissing = request.artwork->anyMissing();
    if (request.returnFrames) made.frames = std::move(*drawn);
    return made;
}

// The frames drawn by the front end on its surface, then composed from what it kept.
io::Result<AvatarMade> makeOnSurface(const AvatarRequest& request, AvatarHooks& hooks) {
    FrameSurface& surface = *request.surface;
    // The panel's: the classic size and artwork, the badges the request chooses.
    const FramePlan plan = framePlan(kPanelSize, kFrameCount, kBadgeCount, request.badge);
    renderFrames(surface, plan);
    hooks.between();
    if (io::Failure failed = surface.failure()) return std::move(*failed);
    gif::GifMaker maker;
    const auto count = static_cast<std::size_t>(plan.frameCount);
    composeAnimation(
        maker, settingsFor(request, plan), count,
        [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
            hooks.composing(i, count);
            surface.addFrame(gif, frame, i);
        },
        [&hooks] { hooks.between(); });
    AvatarMade made;
    if (io::Failure failed = deliver(request, maker, made)) return std::move(*failed);
    return made;
}

}  // namespace

io::Error pictureUnreadable(const io::Error& refusal) {
    // Memory is no fault of the file's, and the formats are no help then.
    if (refusal.cause() == picture::DecodeCause::OutOfMemory ||
        refusal.cause() == picture::DecodeCause::JpegMemoryLimit)
        return refusal;
    return io::Error(io::Cause::PictureUnreadable).with(picture::formatNames(", ")).because(refusal);
}

io::Result<AvatarMade> makeAvatar(const AvatarRequest& request) {
    AvatarHooks none;
    AvatarHooks& hooks = request.hooks ? *request.hooks : none;
    try {
        return request.surface ? makeOnSurface(request, hooks) : makeOnCanvas(request, hooks);
    } catch (const std::bad_alloc&) {
        // What was taken for this avatar is given back by now; the error's own memory may
        // fail in turn, and then the caller has nothing to say either.
        if (request.readBuffer) request.readBuffer->release();
        return io::Error(io::Cause::AvatarOutOfMemory).about(shownPicture(request));
    }
}

}  // namespace vantrel::avatar

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "avatar/BadgeChoice.h"
#include "io/Bytes.h"
#include "io/Error.h"
#include "picture/Canvas.h"

// The thirty frames of an avatar drawn on a picture::Canvas set up as the window's drawing
// panel, without a window: the batch path of `vantrel-cli make`. The steps are the frame
// script's, so the frames equal, byte for byte, the snapshots the window's save writes.
namespace vantrel::avatar {

class ArtworkFiles;
struct FramePlan;

// A piece of artwork that could not be read, and what that means for the frames.
struct MissingArtwork {
    std::string path;
    io::Error why;          // the reader's error, Cause::ArtworkEmpty, ArtworkNotAPicture
    io::Error consequence;  // Cause::PlainBackground (frame 3 has a plain background), NoBadge
};
using ArtworkReport = std::function<void(const MissingArtwork&)>;

// Frames 1..30 as 24-bit BMP files, drawn with the artwork under `programFolder` (img/).
// Artwork that cannot be read is drawn as the window draws it (a missing background frame
// leaves the button-face colour, a missing badge no badge) and reported once per file.
// Empty when the artwork could not be read now or the frames could not be drawn whole.
std::vector<Bytes> renderFramesOnCanvas(std::string_view programFolder, picture::Picture& avatar,
                                        const ArtworkReport& report);

}  // namespace vantrel::avatar

namespace vantrel::avatar {

// The frames of an avatar from the artwork of a run (ArtworkFiles.h, loaded), which reads and
// reports each file once for all the avatars drawn from it: as many as the artwork has, at
// its size, with the badges `badge` chooses (by default the classic thirty, 144 x 144, the
// badges in turn). Any number of threads may draw at once. Nothing when a frame could not be
// drawn as asked: memory that failed on the canvas, or an avatar that cannot be drawn into
// its place (Picture::prepare says why).
std::optional<std::vector<Bytes>> renderFramesOnCanvas(const ArtworkFiles& artwork, picture::Picture& avatar,
                                                       BadgeChoice badge = {});

// The frame plan (FrameScript.h) of an avatar drawn from `artwork` with `badge`.
FramePlan artworkPlan(const ArtworkFiles& artwork, BadgeChoice badge);

}  // namespace vantrel::avatar

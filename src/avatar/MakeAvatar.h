#pragma once

#include "avatar/AvatarRequest.h"
#include "io/Error.h"

// The avatar job, the one call every front end makes (vantrel-cli's make and its batch, the
// window's save, a page's module): a picture becomes the looping animated GIF avatar.
namespace vantrel::avatar {

// Makes the avatar `request` asks for. The picture is read (a path) and decoded once, for the
// avatar's place (its square with fit crop), and the thirty frames are drawn from the artwork
// on a canvas, as the window draws them on its panel; or, with a FrameSurface, drawn by the
// front end. Then they are composed with the settings and written to the output, or given
// back. Its errors (io/Error.h) name what they concern (Error::subject: the picture's name,
// the output's): the reader's, the decoder's beneath Cause::PictureUnreadable (or the
// memory's alone), a square outside the picture (SquareTooSmall, SquareOutside, which a
// front end may take for a mistake of its user's), a hook's, FramesNotDrawn, FrameNotComposed
// with the composer's reason beneath, the surface's failure, the output's, or
// AvatarOutOfMemory. No GIF is written without the picture or with a frame short of what it
// should show. Throws std::bad_alloc only when memory fails even for the error.
io::Result<AvatarMade> makeAvatar(const AvatarRequest& request);

// The error of a picture that gives no picture for the decoder's `refusal`: the formats read
// and the decoder's reason beneath (Cause::PictureUnreadable), or the reason alone when memory
// failed.
io::Error pictureUnreadable(const io::Error& refusal);

}  // namespace vantrel::avatar

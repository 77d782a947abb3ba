#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/Error.h"
#include "picture/Canvas.h"
#include "picture/Scale.h"

// How the picture fills the avatar's square place: stretched whole (the classic way, which
// squashes a picture that is not square) or a square of it, stretched the same way. Plain
// C++, shared by `vantrel-cli make --fit` and the window.
namespace vantrel::avatar {

enum class Fit { Stretch, Crop };

// A square of the (upright) picture, in its pixels.
struct Square {
    int left = 0;
    int top = 0;
    int size = 0;
    picture::Rect rect() const { return {left, top, size, size}; }
    friend bool operator==(const Square&, const Square&) = default;
};

// The largest square in the middle of a width x height picture (an odd pixel left over goes
// to the right or bottom).
Square centredSquare(int width, int height);

// "X,Y,SIZE" in whole decimals; nothing when the text is not that.
std::optional<Square> parseSquare(std::string_view text);

// Why `square` is not a square of a width x height picture (io::Cause::SquareTooSmall, or
// SquareOutside, not wholly inside); nothing when it is.
io::Failure squareProblem(const Square& square, int width, int height);

// The window's moves. Dragging the picture by (dx, dy) pixels of the avatar's place moves
// the square the other way by as many pixels of the picture as that covers; the wheel's
// steps (positive: towards the user, zooming in) make the square smaller or larger round
// its middle, by a tenth a step. Both keep the square inside the picture, at least one
// pixel, at most the shorter side.
Square movedSquare(const Square& square, int dx, int dy, int placeSize, int width, int height);
Square zoomedSquare(const Square& square, int steps, int width, int height);

// The picture the avatar is drawn from: `square` of `picture` (see Picture::cropped);
// nothing when the square is not inside it or memory fails.
std::optional<picture::Picture> croppedAvatar(const picture::Picture& picture, const Square& square);

}  // namespace vantrel::avatar

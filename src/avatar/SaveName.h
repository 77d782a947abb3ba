#pragma once

#include <string>
#include <string_view>

// The name the save dialog proposes for the animation of a picture.
namespace vantrel::avatar {

// The extension of the animation file, without its dot; the save dialog adds it to a name
// typed without one.
inline constexpr std::string_view kAnimationExtension = "gif";

// The picture's path with its extension (the part of its name after the last dot, when
// that is not the name's first character) replaced by ".gif", or ".gif" added when it has
// none: beside the picture, never the picture's own path unless the picture already is a
// .gif (of any case), which keeps its name, so that saving again proposes the animation
// just written.
std::string proposedSaveName(std::string_view picturePath);

}  // namespace vantrel::avatar

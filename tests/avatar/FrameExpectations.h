#pragma once

// The frames an avatar save should draw, composed here independently of the code that
// draws them; plain C++, for the window's tests and vantrel-cli's alike.

#include <filesystem>
#include <optional>

#include "io/Bytes.h"
#include "picture/Image.h"

namespace vantrel::avatartest {

namespace fs = std::filesystem;

// A picture with a red mark in its top left corner over a blue-green gradient: stretched,
// swapped channels and flipped rows all show.
picture::Image markedPicture(int width, int height);

// What a frame must hold: `background` (or the button face when there is none), the avatar
// stretched into (1, 1, 142 x 142) and `badge` into (111, 9, 27 x 15), both with the
// halftone scaler, each when there is one.
picture::Image composedFrame(const std::optional<picture::Image>& background,
                             const std::optional<picture::Image>& avatar,
                             const std::optional<picture::Image>& badge);

// Reads an artwork or frame file with the program's own decoders.
std::optional<picture::Image> readPicture(const fs::path& path);

Bytes readBytes(const fs::path& path);

}  // namespace vantrel::avatartest

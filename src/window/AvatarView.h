#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Commands.h"
#include "window/Commands.h"
#include "window/OutputSettings.h"

// The window's view of the opened picture beyond the classic commands: the output settings
// in the caption's menu, the square of the picture with fit crop (dragged and zoomed on the
// panel), and the saved animation played on the preview card.
namespace vantrel::window {

// Adds the settings to the caption's menu and the pointer to the panel; after the window is made.
void setUpAvatarView(const CommandWindow& window, std::int32_t windowHandle);

// After the open command drew the picture at `path` stretched: it is the current picture
// (CurrentPicture.h), and with fit crop the avatar's place shows the centred square of
// `decoded` (the picture as the open decoded it, which is kept for the square) instead.
void avatarOpened(const CommandWindow& window, const std::string& path,
                  std::optional<picture::Picture> decoded);

// What the save draws for the current picture (`decoded`, as the save decoded it): with fit
// crop the square the panel shows (the centred one unless moved) of the picture the view
// keeps (or of `decoded`, which it keeps then), ready to be drawn into the avatar's place,
// else `decoded` itself. 0 and why when the square cannot be had (memory), so that no frame
// is drawn without the picture.
platform::LoadedPicture avatarToSave(picture::Picture decoded);

// After a save wrote `savePath`: the card plays it, and the message says so with its size
// ("生成成功!" and the size in KB on the next line).
void reportSaved(const CommandWindow& window, const std::string& savePath);

// The settings the save reads.
const OutputSettings& currentOutputSettings();

}  // namespace vantrel::window

#pragma once

#include <cstdint>

#include "avatar/Fit.h"
#include "gif/OutputOptions.h"

// The window's output settings: chosen in the caption's menu, remembered between runs, read
// by the save. The classic output is the default of each.
namespace vantrel::window {

// The composer's: classic popular colours, or one palette for the whole animation.
using Quality = gif::Quality;
using avatar::Fit;

struct OutputSettings {
    Quality quality = Quality::Classic;  // the composer's popular colours, or one palette for all
    bool optimize = false;               // compact file: frames after the first store only what changed
    Fit fit = Fit::Stretch;
};

// The settings as the user left them (QSettings), the defaults for what was never set or is
// not understood.
OutputSettings loadOutputSettings();
void saveOutputSettings(const OutputSettings& settings);

// Adds quality, compact file and fit to the caption menu of the window with that handle;
// `changed` runs after a choice was stored, with the new settings.
void addOutputSettingsMenu(std::int32_t windowHandle, void (*changed)(const OutputSettings&));

}  // namespace vantrel::window

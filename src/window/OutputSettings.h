#pragma once

#include <cstdint>

#include "avatar/BadgeChoice.h"
#include "avatar/Fit.h"
#include "gif/OutputOptions.h"
#include "layout/Panel.h"

// The window's output settings: chosen in the caption's menu, remembered between runs, read
// by the save. The classic output is the default of each.
namespace vantrel::window {

// The composer's: classic popular colours, or one palette for the whole animation.
using Quality = gif::Quality;
using avatar::Fit;

// How fast the animation plays: each frame's delay, as `vantrel-cli make --delay` takes it.
enum class Speed { Slow, Normal, Fast };
std::int16_t frameDelay(Speed speed);  // hundredths of a second: 20, 10 (the classic), 5

// The sizes the menu offers (vantrel-cli make --size takes any from 48 to 512).
inline constexpr int kOfferedSizes[] = {128, panel::kPanelSize, 200, 256};

struct OutputSettings {
    Quality quality = Quality::Classic;  // the composer's popular colours, or one palette for all
    bool optimize = false;               // compact file: frames after the first store only what changed
    Fit fit = Fit::Stretch;
    // The saved avatar's; the panel shows the classic 144 whatever it is.
    int size = panel::kPanelSize;
    Speed speed = Speed::Normal;
    // The badges in turn, badge 1 on every frame (still), or none.
    avatar::BadgeChoice badge;
};

// The settings as the user left them (QSettings), the defaults for what was never set or is
// not understood.
OutputSettings loadOutputSettings();
void saveOutputSettings(const OutputSettings& settings);

// Adds quality, compact file, fit, size, speed and badge to the caption menu of the window
// with that handle;
// `changed` runs after a choice was stored, with the new settings.
void addOutputSettingsMenu(std::int32_t windowHandle, void (*changed)(const OutputSettings&));

}  // namespace vantrel::window

#pragma once

#include <string>
#include <string_view>

// The program's settings, remembered between runs for the user (Qt's QSettings: on Linux
// ~/.config/Vantrel/vantrel.conf, or under $XDG_CONFIG_HOME).
namespace vantrel::platform {

// The names the settings are filed under; chosen once, never to change, or the user's
// settings are lost.
inline constexpr std::string_view kSettingsOrganisation = "Vantrel";
inline constexpr std::string_view kSettingsApplication = "vantrel";

// The value stored under `key`, or `fallback` when none is.
std::string GetSetting(std::string_view key, std::string_view fallback);
// Stores `value` under `key` (written out at once).
void SaveSetting(std::string_view key, std::string_view value);

}  // namespace vantrel::platform

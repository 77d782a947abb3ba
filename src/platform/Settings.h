#pragma once

#include <string>
#include <string_view>

// The program's settings, remembered between runs for the user (Qt's QSettings, in the INI
// format: ~/.config/Vantrel/vantrel.conf, or under $XDG_CONFIG_HOME). The file is read only
// when it is a regular file of at most 64 KiB; anything else there (a pipe, a device, a
// folder, a huge file) is left alone, the settings are the defaults, and what is stored in
// this run is kept for this run only.
namespace vantrel::platform {

// The names the settings are filed under; chosen once, never to change, or the user's
// settings are lost.
inline constexpr std::string_view kSettingsOrganisation = "Vantrel";
inline constexpr std::string_view kSettingsApplication = "vantrel";

// The value stored under `key`, or `fallback` when none is (or the file cannot be read).
std::string GetSetting(std::string_view key, std::string_view fallback);
// Stores `value` under `key` (written out at once).
void SaveSetting(std::string_view key, std::string_view value);

}  // namespace vantrel::platform

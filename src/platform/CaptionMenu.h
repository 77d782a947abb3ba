#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Entries the program adds to a window's caption menu (the right click on the caption),
// between Move and Close. Texts are the classic ones, shown translated (ShownText.h).
namespace vantrel::platform {

// A submenu `title` of exclusive choices, `selected` ticked; `chosen` runs with the index of
// the choice the user picks. False when no window has that handle.
bool AddCaptionMenuChoice(std::int32_t windowHandle, std::string_view title,
                          const std::vector<std::string>& choices, int selected,
                          std::function<void(int)> chosen);
// An entry `title` that is ticked or not; `toggled` runs with the new state.
bool AddCaptionMenuSwitch(std::int32_t windowHandle, std::string_view title, bool on,
                          std::function<void(bool)> toggled);

}  // namespace vantrel::platform

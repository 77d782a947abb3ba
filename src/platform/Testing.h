#pragma once

// Hooks for the tests of the platform and the program; the program itself calls none.

#include <cstddef>
#include <string>
#include <string_view>

class QWidget;

namespace vantrel::platform {

// Back to the state before set-up: windows deleted, pictures released, hooks cleared.
void resetPlatformForTesting();
// The widget of a loaded window or of one of its components; null when not loaded.
QWidget* windowWidgetForTesting(std::string_view window);
QWidget* componentWidgetForTesting(std::string_view window, std::string_view component);
std::size_t loadedPictureCountForTesting();
// Points RunDirectory() at a prepared portable folder; an empty text goes back to the
// folder of the program file.
void setRunDirectoryForTesting(std::string folder);

}  // namespace vantrel::platform

#pragma once

// Hooks for the tests of the platform and the program. The program itself calls none but
// addResetStepForTesting, which only records a step that nothing but a test runs.

#include <cstddef>
#include <functional>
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
// Makes the program folder unknown, as without /proc, until called with false.
void setRunDirectoryUnknownForTesting(bool unknown);

// Adds a step to resetPlatformForTesting, run after the platform's own state is cleared; a
// piece of state outside the platform's core (the compatibility layer) registers its reset
// when it is first made.
void addResetStepForTesting(std::function<void()> step);
// Puts the program's look back to the default; part of resetPlatformForTesting.
void resetSkinForTesting();

// Runs `hook` at the start of every decodePictureFile, on the thread that decodes (a test
// holds a decoding there to see the window while it waits); none again with an empty one.
void setDecodeHookForTesting(std::function<void()> hook);

}  // namespace vantrel::platform

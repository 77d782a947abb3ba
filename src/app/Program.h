#pragma once

#include <string>
#include <string_view>

#include "platform/Runtime.h"

// The program: its entry routine, the form and tables it hands the platform, and the
// handler of the main window's created event.
namespace vantrel::app {

// The main window's form as embedded in the program.
std::string_view mainWindowForm();
// The handlers the form binds and the embedded files it names.
platform::ProgramTables programTables();

// Event 0 of the main window: applies the skin (Skin.h) with the window's handle and the
// back colour of 图片框1 as the colour key, then gives 画板1 its first background frame.
void OnWindowCreated();

// The picture named on the command line, once Qt took its own options out of it: the first
// word that is no option, or the word after "--", made absolute (the set-up changes the
// current folder). The bytes of the word as they are, so that a name that is not UTF-8
// reaches the file system unchanged. Empty when there is none.
std::string pictureArgument(int argc, const char* const* argv);

// Set-up, hooks, the start-up window, the message loop; returns 0 when the last window is
// gone. Needs a QApplication. A `picture` path (absolute, as the current folder changes at
// set-up) is opened once the window shows, as a drop of that file would open it.
int entryRoutine(std::string_view picture = {});

}  // namespace vantrel::app

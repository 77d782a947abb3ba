#pragma once

// The window system at start. Qt ends a process whose display cannot be opened with an
// abort (status 134) after a few lines of its own; the program says instead, in one line,
// which display it could not open, and ends with status 1.
namespace vantrel::app {

// Call before the QApplication is made: from then on Qt's messages are held back, and a
// fatal one (the window system could not be started) prints
//     vantrel: cannot open display NAME
// (or what else could not be started) and ends the process with status 1.
void guardWindowSystemStart(int argc, char** argv);

// Call once the QApplication stands: the held-back messages go out as Qt would have
// printed them, and Qt's own handling of messages is back.
void endWindowSystemGuard();

}  // namespace vantrel::app

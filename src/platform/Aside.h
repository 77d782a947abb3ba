#pragma once

#include <functional>

// Work done on a thread of its own while the window's messages go on being processed, so
// that the window stays responsive (it repaints, moves and can be asked to close) while a
// picture decodes. The work must not touch the window or anything of the platform's.
namespace vantrel::platform {

// Runs `work` on a thread of its own and processes window messages until it has ended, or
// until `stopWaiting()` says not to wait any longer (looked at between rounds of messages).
// True when the work ended; its exception, if it threw one, is thrown here. Work no longer
// waited for goes on to its end on its own, and the end of the program (endProgram, or the
// clean-up of a run-time error) waits for it. Where no thread can be started, or there is
// no application, the work runs here and now.
bool awaitAside(std::function<void()> work, const std::function<bool()>& stopWaiting);

}  // namespace vantrel::platform

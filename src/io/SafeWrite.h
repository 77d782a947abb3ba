#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/Helpers.h"
#include "io/OutputSink.h"

namespace vantrel::io {

// Writes a file safely: `write` gets a sink over a new temporary file in the target's
// folder, which replaces the target only once all of it was written and closed. On
// failure the temporary file is removed and an existing target stays as it was.
//
// The target (`path` up to its first zero byte) must be writable as a plain create would
// need: an existing target that cannot be opened for writing (a directory, no permission)
// fails with the system's description before anything is written. An existing target
// keeps its permission bits; a new one gets 0666 less the umask. A symbolic link is
// written through: the file it names is replaced and the link stays. An existing target
// that is no regular file (a device, a pipe) is written to directly, as there is nothing
// to replace.
//
// On failure `error` is the system's description (strerror's text), or empty when
// `write` returned false while the sink had not failed (the writer gave up for a reason
// of its own, which only it can tell).
//
// With helpers, the replaced file's last descriptor is closed by one of them: the system
// gives back the old file's memory then, which takes a while for a large one.
bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write, std::string& error,
                     Helpers* helpers = nullptr);

// The same for bytes at hand.
bool writeFileSafely(std::string_view path, ByteView bytes, std::string& error);

}  // namespace vantrel::io

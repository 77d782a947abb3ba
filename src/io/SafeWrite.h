#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/Error.h"
#include "io/Helpers.h"
#include "io/OutputSink.h"

namespace vantrel::io {

// What a symbolic link at the target's name means.
enum class LinkAtTarget {
    // A name the user chose (an animation's target): the file the link names is replaced
    // and the link stays.
    WriteThrough,
    // A name the program writes by itself (its frames, its skin files): the link is
    // replaced by the new file and what it names is left untouched, so nobody who can put
    // a link in the folder can have the program write over another file.
    Replace,
};

// Puts in place, once for the process, what the writes of files rely on: SIGXFSZ is
// ignored, so that a write beyond the file size limit (`ulimit -f`) fails with EFBIG and is
// reported and cleaned up like any failed write instead of ending the process; and SIGINT,
// SIGTERM and SIGHUP remove the temporary files in progress (below) before they end the
// process as they would. Signals a program handles or ignores already are left alone.
// writeFileSafely() does this before its first file; a program calls it at its start so
// that its other writes (standard output) meet the same.
void prepareFileWrites();

// Writes a file safely: `write` gets a sink over a new temporary file in the target's
// folder, which replaces the target only once all of it was written and closed. On
// failure the temporary file is removed and an existing target stays as it was.
//
// The target (`path` up to its first zero byte) must be writable as a plain create would
// need: an existing target that cannot be opened for writing (a directory, no permission)
// fails with the system's description before anything is written. The temporary file has
// a name nobody can guess (".vantrel-" and 16 random hexadecimal digits), is made with
// O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600, and gets its final mode only when it is
// complete: an existing target's permission bits (and its owner and group, where the
// process may set them), or 0666 less the umask for a new one. SIGINT, SIGTERM and SIGHUP
// remove every temporary file in progress, however many, before the process ends as the
// signal would end it: each is entered for that before it exists.
// A symbolic link is handled as `links` says. /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N are the process's own streams and are written to as they are (an
// appending log goes on appending, a pipe gets the bytes); any other existing target that
// is no regular file (a device, a pipe) is written to directly, as there is nothing to
// replace, unless `links` is Replace: then it is replaced like a link.
//
// Nothing when it was written; on failure the system's error (Cause::System), or
// Cause::Unknown when `write` returned false while the sink had not failed (the writer gave
// up for a reason of its own, which only it can tell).
//
// With helpers, the replaced file's last descriptor is closed by one of them: the system
// gives back the old file's memory then, which takes a while for a large one.
Failure writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write,
                        LinkAtTarget links = LinkAtTarget::Replace, Helpers* helpers = nullptr);

// The same for bytes at hand.
Failure writeFileSafely(std::string_view path, ByteView bytes, LinkAtTarget links = LinkAtTarget::Replace);

}  // namespace vantrel::io

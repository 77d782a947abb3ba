#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include "io/Bytes.h"
#include "io/Error.h"
#include "io/Helpers.h"

namespace vantrel::io {

// Reading a whole file into memory, with a cap checked before the memory is taken.

// What a read does with a path that is no regular file (a pipe, a device, a directory).
enum class Streams {
    Refuse,     // fails with Cause::NotRegularFile
    ReadToEnd,  // reads until the stream ends, within the cap; a directory fails as its read does
};

// Why a read fails (Error.h): Cause::System with the errno value when the file cannot be
// opened or read; FileTooLarge, more bytes than the cap; ReadMemory, the contents do not fit
// in memory (its argument: the bytes wanted); NotRegularFile, no regular file where the caller
// reads none other; StreamSilent, a stream that sent nothing for the read's time limit.

// Whether a read that failed so may succeed when tried again, the file being as it was: the
// process was short of memory or of descriptors (ReadMemory; ENOMEM, EMFILE, ENFILE, ENOBUFS,
// EAGAIN, EINTR), as against a file that is missing, unreadable or too large.
bool mayPass(const Error& error);

// What a read looks at on its way, beyond the cap.
struct ReadChecks {
    // Handed the first `headBytes` of a file that goes on past them, and whether it is a
    // stream, before the rest is read or its memory taken (a regular file above the cap
    // fails first). When it returns false the read stops there and succeeds with the head
    // alone: the caller's format refuses the file from its first bytes (picture/Decode.h),
    // so an 805 MB file costs no more than its head.
    std::size_t headBytes = 0;
    std::function<bool(ByteView head, bool stream)> readOn;
    // A stream that sends nothing for this many milliseconds fails with
    // Cause::StreamSilent (a pipe whose writer never writes); 0 waits as long as it takes.
    int streamSilenceMilliseconds = 0;
};

// The contents of a file, in a block of their length that is not cleared first (the read
// fills it), released by the destructor or release(). A FileContents that still holds a
// block when it is read into again keeps that block when it is large enough and at most
// twice the need, which spares a reader of many like files the memory's set-up each time.
class FileContents {
public:
    ByteView bytes() const { return ByteView(m_data.get(), m_size); }
    void release() {
        m_data.reset();
        m_size = 0;
        m_capacity = 0;
    }

private:
    friend class ContentsBlock;
    struct Free {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, Free> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;  // bytes of the block
};

// Reads the whole file at `path` (up to its first zero byte). A regular file is read at
// the length it has when opened (a file that shrinks meanwhile gives what was there);
// a stream, where `streams` allows, to its end. More than `maxBytes` fails with
// Cause::FileTooLarge before the memory is taken. Opening does not block, so a pipe
// without a writer reads as empty instead of waiting.
//
// With helpers, a regular file of 2 MiB or more is read in pieces of 1 MiB side by side:
// the setting up of a fresh block's memory, which is most of the time such a read takes,
// then runs on several processors at once.
// Nothing when it was read, else why not.
Failure readWholeFile(std::string_view path, std::uint64_t maxBytes, Streams streams, FileContents& contents,
                      Helpers* helpers = nullptr, const ReadChecks* checks = nullptr);
// The same into a byte set (cleared on failure).
Failure readWholeFile(std::string_view path, std::uint64_t maxBytes, Streams streams, Bytes& contents,
                      const ReadChecks* checks = nullptr);

}  // namespace vantrel::io

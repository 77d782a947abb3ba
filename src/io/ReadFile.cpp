#include "io/ReadFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "io/FileDescriptor.h"

namespace vantrel::io {

namespace {

// A large regular file is read in pieces of this size side by side, given helpers.
// The first read of a large file in a process takes fresh memory, whose pages the kernel
// sets up as the read fills them, on one processor for one read(): an 11.7 MiB frame took
// 16.7 ms in one read() and 8.3 ms in pieces on the pool (bench/io, BM_ReadWhole/1 against
// BM_ReadInPieces/1, 16 cores under load), which `vantrel-cli assemble` of that frame
// shows as well.
constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20;

// The first block of a stream, doubled as it fills.
constexpr std::size_t kFirstStreamBlock = 64 * 1024;

std::string untilZero(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace

// The memory a read fills: a FileContents' block (taken with malloc, not cleared, an
// earlier block reused where it fits).
class ContentsBlock {
public:
    explicit ContentsBlock(FileContents& contents) : m_contents(contents) {
        m_spare = std::move(contents.m_data);
        m_spareCapacity = m_spare ? contents.m_capacity : 0;
        contents.release();
    }
    bool allocate(std::size_t capacity) {
        if (m_spare && m_spareCapacity >= capacity && m_spareCapacity / 2 <= capacity) {
            m_block = std::move(m_spare);
            m_capacity = m_spareCapacity;
            return true;
        }
        m_spare.reset();
        m_block.reset(static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(capacity, 1))));
        m_capacity = capacity;
        return m_block != nullptr;
    }
    bool grow(std::size_t capacity) {
        auto* const larger = static_cast<std::uint8_t*>(std::realloc(m_block.get(), capacity));
        if (!larger) return false;
        (void)m_block.release();
        m_block.reset(larger);
        m_capacity = capacity;
        return true;
    }
    std::uint8_t* data() { return m_block.get(); }
    std::size_t capacity() const { return m_capacity; }
    void finish(std::size_t size) {
        m_contents.m_data = std::move(m_block);
        m_contents.m_size = size;
        m_contents.m_capacity = m_capacity;
    }

private:
    FileContents& m_contents;
    std::unique_ptr<std::uint8_t, FileContents::Free> m_spare;
    std::size_t m_spareCapacity = 0;
    std::unique_ptr<std::uint8_t, FileContents::Free> m_block;
    std::size_t m_capacity = 0;
};

namespace {

// The memory a read fills: a byte set, cleared to its length as a vector is.
class BytesBlock {
public:
    explicit BytesBlock(Bytes& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    bool allocate(std::size_t capacity) { return grow(capacity); }
    bool grow(std::size_t capacity) {
        try {
            m_bytes.resize(capacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    std::uint8_t* data() { return m_bytes.data(); }
    std::size_t capacity() const { return m_bytes.size(); }
    void finish(std::size_t size) { m_bytes.resize(size); }

private:
    Bytes& m_bytes;
};

struct PieceRead {
    std::size_t got = 0;
    int errnum = 0;
};

// Reads [0, length) of a regular file into `block` in pieces: the size read (shorter when
// the file ended early), or false with `errnum` set. As one read from the start would
// have gone: up to the first failure or early end.
bool readInPieces(int fd, std::uint8_t* block, std::size_t length, Helpers& helpers, std::size_t& size,
                  int& errnum) {
    const std::size_t pieces = (length + kReadPieceBytes - 1) / kReadPieceBytes;
    std::vector<PieceRead> reads;
    try {
        reads.resize(pieces);
    } catch (const std::bad_alloc&) {
        errnum = ENOMEM;
        return false;
    }
    helpers.runParts(pieces, [&](std::size_t piece) {
        const std::size_t from = piece * kReadPieceBytes;
        const std::size_t want = std::min(kReadPieceBytes, length - from);
        PieceRead& read = reads[piece];
        while (read.got < want) {
            const ssize_t got =
                ::pread(fd, block + from + read.got, want - read.got, static_cast<off_t>(from + read.got));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) read.errnum = errno;
            if (got <= 0) break;
            read.got += static_cast<std::size_t>(got);
        }
    });
    size = length;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        if (reads[piece].errnum != 0) {
            errnum = reads[piece].errnum;
            return false;
        }
        const std::size_t want = std::min(kReadPieceBytes, length - piece * kReadPieceBytes);
        if (reads[piece].got < want) {
            size = piece * kReadPieceBytes + reads[piece].got;
            break;
        }
    }
    return true;
}

// Waits until the stream `fd` has bytes (or its end) to read; false after `milliseconds`
// of silence, or at once with errno set when the wait itself fails.
bool awaitStream(int fd, int milliseconds, bool& timedOut) {
    timedOut = false;
    if (milliseconds <= 0) return true;
    pollfd wanted{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, milliseconds);
        if (ready > 0) return true;
        if (ready == 0) {
            timedOut = true;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

// The head of a regular file of `length` bytes that goes on past the checks' head, read
// where it lies; true when the checks read on (or the file is no longer than its head).
bool headReadsOn(int fd, std::size_t length, const ReadChecks& checks, std::vector<std::uint8_t>& head,
                 bool& failed, int& errnum) {
    failed = false;
    if (!checks.readOn || length <= checks.headBytes) return true;
    try {
        head.resize(checks.headBytes);
    } catch (const std::bad_alloc&) {
        return true;  // the whole read meets the same lack of memory, and says so
    }
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t part = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) {
            failed = true;
            errnum = errno;
            return false;
        }
        if (part == 0) return true;  // shrunk meanwhile: the whole read takes what is there
        got += static_cast<std::size_t>(part);
    }
    return checks.readOn(ByteView(head.data(), head.size()), false);
}

enum class ReadFailure {
    System,      // the file cannot be opened or read: ReadError::errnum says why
    TooLarge,    // more bytes than the cap
    NoMemory,    // the contents do not fit in memory: ReadError::bytes were wanted
    NotRegular,  // no regular file, and the caller reads none other
    TimedOut,    // a stream sent nothing for the read's time limit
};

struct ReadError {
    ReadFailure failure = ReadFailure::System;
    int errnum = 0;         // for ReadFailure::System
    std::size_t bytes = 0;  // for ReadFailure::NoMemory
};

Error errorOf(const ReadError& error) {
    switch (error.failure) {
        case ReadFailure::System:
            return Error::system(error.errnum);
        case ReadFailure::TooLarge:
            return Cause::FileTooLarge;
        case ReadFailure::NoMemory:
            return Error(Cause::ReadMemory).with(std::to_string(error.bytes));
        case ReadFailure::NotRegular:
            return Cause::NotRegularFile;
        case ReadFailure::TimedOut:
            return Cause::StreamSilent;
    }
    return Cause::Unknown;
}

template <class Block>
bool readInto(std::string_view path, std::uint64_t maxBytes, Streams streams, Block& block, ReadError& error,
              Helpers* helpers, const ReadChecks* checks) {
    const auto fail = [&error](ReadFailure failure, int errnum = 0, std::size_t bytes = 0) {
        error = ReadError{failure, errnum, bytes};
        return false;
    };
    const std::string name = untilZero(path);
    // Not blocking at open: a pipe without a writer reads as empty instead of waiting.
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) return fail(ReadFailure::System, errno);
    const bool regular = S_ISREG(status.st_mode);
    if (!regular && streams == Streams::Refuse) return fail(ReadFailure::NotRegular);
    if (!clearNonBlocking(file.get())) return fail(ReadFailure::System, errno);

    // A regular file is read at its length now; a stream grows its block as it goes.
    const std::size_t length = regular ? static_cast<std::size_t>(status.st_size) : 0;
    if (regular && static_cast<std::uint64_t>(status.st_size) > maxBytes) return fail(ReadFailure::TooLarge);
    if (regular && checks != nullptr) {
        bool failed = false;
        int errnum = 0;
        std::vector<std::uint8_t> head;
        if (!headReadsOn(file.get(), length, *checks, head, failed, errnum)) {
            if (failed) return fail(ReadFailure::System, errnum);
            if (!block.allocate(head.size())) return fail(ReadFailure::NoMemory, 0, head.size());
            std::copy(head.begin(), head.end(), block.data());
            block.finish(head.size());
            return true;
        }
    }
    const std::size_t first =
        regular ? length : static_cast<std::size_t>(std::min<std::uint64_t>(kFirstStreamBlock, maxBytes + 1));
    if (!block.allocate(first)) return fail(ReadFailure::NoMemory, 0, first);
    std::size_t size = 0;
    if (regular && helpers != nullptr && length >= 2 * kReadPieceBytes) {
        int errnum = 0;
        if (!readInPieces(file.get(), block.data(), length, *helpers, size, errnum))
            return errnum == ENOMEM ? fail(ReadFailure::NoMemory, 0, length)
                                    : fail(ReadFailure::System, errnum);
        block.finish(size);
        return true;
    }
    // A stream's head is looked at once it has gone past it.
    bool headSeen = regular || checks == nullptr || !checks->readOn;
    const int silence = !regular && checks != nullptr ? checks->streamSilenceMilliseconds : 0;
    for (;;) {
        if (regular && size == length) break;
        if (!headSeen && size > checks->headBytes) {
            headSeen = true;
            if (!checks->readOn(ByteView(block.data(), checks->headBytes), true)) {
                block.finish(checks->headBytes);
                return true;
            }
        }
        if (size == block.capacity()) {
            if (block.capacity() > maxBytes) return fail(ReadFailure::TooLarge);
            const std::size_t grown = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::uint64_t{block.capacity()} * 2, maxBytes + 1));
            if (!block.grow(grown)) return fail(ReadFailure::NoMemory, 0, grown);
        }
        // A regular file ends at its length when opened, even in a larger block.
        const std::size_t room = (regular ? length : block.capacity()) - size;
        bool timedOut = false;
        if (!regular && !awaitStream(file.get(), silence, timedOut)) {
            if (timedOut) return fail(ReadFailure::TimedOut);
            return fail(ReadFailure::System, errno);
        }
        const ssize_t got = ::read(file.get(), block.data() + size, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFailure::System, errno);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    block.finish(size);
    return true;
}

}  // namespace

bool mayPass(const Error& error) {
    if (error.cause() == Cause::ReadMemory) return true;
    if (error.cause() != Cause::System) return false;
    switch (error.errnum()) {
        case ENOMEM:
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case EAGAIN:
        case EINTR:
            return true;
        default:
            return false;
    }
}

Failure readWholeFile(std::string_view path, std::uint64_t maxBytes, Streams streams, FileContents& contents,
                      Helpers* helpers, const ReadChecks* checks) {
    ContentsBlock block(contents);
    ReadError error;
    if (readInto(path, maxBytes, streams, block, error, helpers, checks)) return std::nullopt;
    return errorOf(error);
}

Failure readWholeFile(std::string_view path, std::uint64_t maxBytes, Streams streams, Bytes& contents,
                      const ReadChecks* checks) {
    BytesBlock block(contents);
    ReadError error;
    if (readInto(path, maxBytes, streams, block, error, nullptr, checks)) return std::nullopt;
    contents.clear();
    return errorOf(error);
}

}  // namespace vantrel::io

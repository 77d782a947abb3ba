#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gif/OutputSink.h"
#include "picture/Bytes.h"

namespace vantrel::gif {

class WorkerPool;

// The composer's file access. Errors come back as the system's description of the file
// error (strerror's text, at most 255 bytes) or one of the composer's own texts.

// Largest picture file read into memory: far above any picture within the limits of
// picture/Image.h in any format we decode.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{1} << 30;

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
    friend bool readPictureFile(std::string_view, FileContents&, std::string&, WorkerPool*);
    struct Free {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, Free> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;  // bytes of the block
};

// Reads the whole file at `path` (the text up to its first zero byte). A regular file is
// read at the length it has when opened; anything else (a pipe, a device) to its end; a
// directory fails as its read does. More than kMaxPictureFileBytes, or contents that do
// not fit in memory, fail with "为读取文件分配内存失败" before the memory is taken.
//
// With a pool, a large regular file is read in pieces side by side by its workers.
bool readPictureFile(std::string_view path, FileContents& contents, std::string& error,
                     WorkerPool* pool = nullptr);

// Writes a file safely: `write` gets a sink over a new temporary file in the target's
// folder, which replaces the target only once all of it was written, flushed and closed.
// On failure the temporary file is removed and an existing target stays as it was.
//
// The target must be writable as a plain create would need: an existing target that
// cannot be opened for writing (a directory, no permission) fails with the system's
// description before anything is written. An existing target keeps its permission bits;
// a new one gets 0666 less the umask. A symbolic link is written through: the file it
// names is replaced and the link stays. An existing target that is no regular file (a
// device, a pipe) is written to directly, as there is nothing to replace.
//
// When `write` returns false the error is the sink's description of its failure, or
// "未知错误" when the sink did not fail (the writer gave up for a reason of its own).
//
// With a pool, the bytes are written to the file by one of its workers while `write`
// goes on making the next ones.
bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write, std::string& error,
                     WorkerPool* pool = nullptr);

// strerror's text for `errnum`, cut to 255 bytes.
std::string systemErrorText(int errnum);

}  // namespace vantrel::gif

#pragma once

#include <cstdio>
#include <string>

#include "io/Bytes.h"
#include "io/Error.h"

namespace vantrel::io {

// Where a writer puts its bytes (stb_image_write's context): the writers of file formats
// know only this, and opening files is left to their callers. write() either takes all
// of `bytes` or fails; after a failure error() says why (the system's error for a file).
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool write(ByteView bytes) = 0;
    virtual Error error() const = 0;
};

// Collects the stream in memory; fails only when memory runs out.
class MemorySink final : public OutputSink {
public:
    bool write(ByteView bytes) override;
    Error error() const override { return m_errno != 0 ? Error::system(m_errno) : Error(Cause::Unknown); }
    const Bytes& bytes() const { return m_bytes; }
    Bytes take() { return std::move(m_bytes); }
    // Room for `size` bytes in all, so that writes up to that size take no memory; throws
    // std::bad_alloc.
    void reserve(std::size_t size) { m_bytes.reserve(size); }

private:
    Bytes m_bytes;
    int m_errno = 0;
};

// Writes to an open stdio stream that the caller owns (standard output, for one).
class StdioSink final : public OutputSink {
public:
    explicit StdioSink(std::FILE* file) : m_file(file) {}
    bool write(ByteView bytes) override;
    Error error() const override { return m_errno != 0 ? Error::system(m_errno) : Error(Cause::Unknown); }

private:
    std::FILE* m_file;
    int m_errno = 0;
};

}  // namespace vantrel::io

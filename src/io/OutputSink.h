#pragma once

#include <cstdio>
#include <string>

#include "io/Bytes.h"

namespace vantrel::io {

// Where a writer puts its bytes (stb_image_write's context): the writers of file formats
// know only this, and opening files is left to their callers. write() either takes all
// of `bytes` or fails; after a failure errorText() describes it (the system's text for a
// file error).
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool write(ByteView bytes) = 0;
    virtual std::string errorText() const = 0;
};

// Collects the stream in memory; fails only when memory runs out.
class MemorySink final : public OutputSink {
public:
    bool write(ByteView bytes) override;
    std::string errorText() const override { return m_error; }
    const Bytes& bytes() const { return m_bytes; }
    Bytes take() { return std::move(m_bytes); }
    // Room for `size` bytes in all, so that writes up to that size take no memory; throws
    // std::bad_alloc.
    void reserve(std::size_t size) { m_bytes.reserve(size); }

private:
    Bytes m_bytes;
    std::string m_error;
};

// Writes to an open stdio stream that the caller owns (standard output, for one).
class StdioSink final : public OutputSink {
public:
    explicit StdioSink(std::FILE* file) : m_file(file) {}
    bool write(ByteView bytes) override;
    std::string errorText() const override { return m_error; }

private:
    std::FILE* m_file;
    std::string m_error;
};

}  // namespace vantrel::io

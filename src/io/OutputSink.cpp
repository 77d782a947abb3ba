/*
 * Appends bytes to memory or a stdio stream, keeping the errno value for error().
 */
#include "io/OutputSink.h"

#include <cerrno>
#include <new>

namespace vantrel::io {

bool MemorySink::write(ByteView bytes) {
    try {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        m_errno = ENOMEM;
        return false;
    }
    return true;
}

bool StdioSink::write(ByteView bytes) {
    if (bytes.empty()) return true;
    // A short count is a failure, though some bytes may already be written.
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size()) return true;
    m_errno = errno;
    return false;
}

}  // namespace vantrel::io

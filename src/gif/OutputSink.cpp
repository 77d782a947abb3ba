/*
 * Appends bytes to memory or passes them to a C stream.
 */
#include "gif/OutputSink.h"

#include <cerrno>
#include <cstring>

namespace vantrel::gif {

bool MemorySink::write(ByteView bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return true;
}

bool StdioSink::write(ByteView bytes) {
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size()) return true;
    // Read straight after the short write, before another call can change errno.
    m_error = std::strerror(errno);
    return false;
}

}  // namespace vantrel::gif

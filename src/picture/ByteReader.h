#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/Bytes.h"

namespace vantrel::picture {

// Bounds-checked reads at absolute offsets of a file's bytes, little-endian unless the
// name says otherwise. A read that falls outside the bytes gives 0 and marks the reader
// failed for good, so a parser may read a whole header and check failed() once. Offsets
// and counts are 64-bit so that offset + count never wraps for values taken from a file.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : m_bytes(bytes) {}

    std::uint64_t size() const { return m_bytes.size(); }
    bool failed() const { return m_failed; }

    // True when [offset, offset + count) lies inside the bytes. Does not mark a failure.
    bool contains(std::uint64_t offset, std::uint64_t count) const {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }

    std::uint8_t u8(std::uint64_t offset) {
        if (!check(offset, 1)) return 0;
        return m_bytes[offset];
    }
    std::uint16_t u16(std::uint64_t offset) {
        if (!check(offset, 2)) return 0;
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset) {
        if (!check(offset, 4)) return 0;
        return static_cast<std::uint32_t>(m_bytes[offset]) |
               (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(m_bytes[offset + 3]) << 24);
    }
    std::int32_t i32(std::uint64_t offset) { return static_cast<std::int32_t>(u32(offset)); }
    // Most significant byte first, as PNG stores its numbers.
    std::uint32_t u32BigEndian(std::uint64_t offset) {
        if (!check(offset, 4)) return 0;
        return (static_cast<std::uint32_t>(m_bytes[offset]) << 24) |
               (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 16) |
               (static_cast<std::uint32_t>(m_bytes[offset + 2]) << 8) | m_bytes[offset + 3];
    }

    // The bytes [offset, offset + count), or an empty view (and a failure) when they are not all there.
    ByteView view(std::uint64_t offset, std::uint64_t count) {
        if (!check(offset, count)) return {};
        return m_bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    }

private:
    bool check(std::uint64_t offset, std::uint64_t count) {
        if (m_failed || !contains(offset, count)) {
            m_failed = true;
            return false;
        }
        return true;
    }

    ByteView m_bytes;
    bool m_failed = false;
};

}  // namespace vantrel::picture

// The 24-bit BMP frame files of bench/compare.sh, read whole for its peers.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace peer {

constexpr std::uint16_t kBmpMagic = 0x4D42;  // "BM"
constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;
constexpr int kMaxSide = 16384;

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A 24-bit uncompressed BMP with a BITMAPINFOHEADER (or a larger header), bottom-up or
// top-down, whole in memory; row(y) is the picture's row y from the top, blue, green, red.
struct BmpFile {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::size_t offset = 0;
    std::size_t stride = 0;
    bool bottomUp = true;

    const std::uint8_t* row(int y) const {
        return bytes.data() + offset + stride * static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
    }
};

// Reads `path`; anything but a 24-bit uncompressed BMP is refused with a reason in `error`.
inline bool readBmp24(const std::string& path, BmpFile& out, std::string& error) {
    std::vector<std::uint8_t>& file = out.bytes;
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            error = std::strerror(errno);
            return false;
        }
        long size = -1;
        if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
        bool ok = size >= 0 && std::fseek(in, 0, SEEK_SET) == 0;
        if (ok) {
            file.resize(static_cast<std::size_t>(size));
            ok = std::fread(file.data(), 1, file.size(), in) == file.size();
        }
        std::fclose(in);
        if (!ok) {
            error = "cannot read";
            return false;
        }
    }
    if (file.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize || le16(file, 0) != kBmpMagic) {
        error = "not a BMP file";
        return false;
    }
    const std::uint32_t offset = le32(file, 10);
    const std::uint32_t headerSize = le32(file, 14);
    const auto width = static_cast<std::int32_t>(le32(file, 18));
    const auto height = static_cast<std::int32_t>(le32(file, 22));
    const std::uint16_t bits = le16(file, 28);
    const std::uint32_t compression = le32(file, 30);
    if (headerSize < kBmpInfoHeaderSize || bits != 24 || compression != 0 || width <= 0 || width > kMaxSide ||
        height == 0 || std::abs(height) > kMaxSide) {
        error = "not a 24-bit uncompressed BMP";
        return false;
    }
    out.bottomUp = height > 0;
    out.width = width;
    out.height = std::abs(height);
    out.offset = offset;
    out.stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset > file.size() || out.stride * static_cast<std::size_t>(out.height) > file.size() - offset) {
        error = "truncated BMP file";
        return false;
    }
    return true;
}

}  // namespace peer

#include "platform/IconSet.h"

#include <cstdint>

#include "picture/Decode.h"

namespace vantrel::platform {

namespace {

// ICONDIR: reserved (0), type (1 for icons), image count; then one ICONDIRENTRY per image.
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::uint16_t kIconType = 1;
// Offsets inside an ICONDIRENTRY.
constexpr std::size_t kEntryBytesInRes = 8;
constexpr std::size_t kEntryImageOffset = 12;

std::uint16_t read16(ByteView bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t read32(ByteView bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void write16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void write32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One entry as an icon file of its own: the directory with that entry alone, then its data.
Bytes singleEntryIcon(ByteView entry, ByteView data) {
    Bytes file(kIconDirSize + kIconDirEntrySize + data.size());
    write16(file, 0, 0);
    write16(file, 2, kIconType);
    write16(file, 4, 1);
    std::copy(entry.begin(), entry.end(), file.begin() + kIconDirSize);
    write32(file, kIconDirSize + kEntryImageOffset,
            static_cast<std::uint32_t>(kIconDirSize + kIconDirEntrySize));
    std::copy(data.begin(), data.end(), file.begin() + kIconDirSize + kIconDirEntrySize);
    return file;
}

}  // namespace

std::vector<picture::Image> decodeIconImages(ByteView iconFile) {
    std::vector<picture::Image> images;
    if (iconFile.size() < kIconDirSize || read16(iconFile, 0) != 0 || read16(iconFile, 2) != kIconType)
        return images;
    const std::size_t count = read16(iconFile, 4);
    if (kIconDirSize + count * kIconDirEntrySize > iconFile.size()) return images;
    for (std::size_t i = 0; i < count; ++i) {
        const ByteView entry = iconFile.subspan(kIconDirSize + i * kIconDirEntrySize, kIconDirEntrySize);
        const std::uint64_t size = read32(entry, kEntryBytesInRes);
        const std::uint64_t offset = read32(entry, kEntryImageOffset);
        if (size == 0 || offset + size > iconFile.size()) continue;
        const Bytes single = singleEntryIcon(entry, iconFile.subspan(offset, size));
        if (auto image = picture::decodePicture(single)) images.push_back(std::move(*image));
    }
    return images;
}

}  // namespace vantrel::platform

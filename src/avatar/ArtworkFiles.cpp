#include "avatar/ArtworkFiles.h"

#include "picture/Decode.h"

namespace vantrel::avatar {

ByteView ArtworkFiles::bytes(const std::string& path, const std::string& consequence) {
    const std::lock_guard lock(m_mutex);
    return bytesLocked(path, consequence);
}

ByteView ArtworkFiles::bytesLocked(const std::string& path, const std::string& consequence) {
    if (const auto known = m_files.find(path); known != m_files.end()) return known->second.bytes();
    io::FileContents& contents = m_files[path];
    std::string error;
    // Regular files only: an img/ file that is a pipe or a device is missing artwork.
    if (!gif::readPictureFile(path, contents, error, nullptr, io::Streams::Refuse)) {
        contents.release();
        reportLocked(path, error, consequence);
        return {};
    }
    const ByteView bytes = contents.bytes();
    if (bytes.empty()) reportLocked(path, "empty file", consequence);
    return bytes;
}

const std::optional<picture::Image>& ArtworkFiles::badge(const std::string& path,
                                                         const std::string& consequence) {
    const std::lock_guard lock(m_mutex);
    if (const auto known = m_badges.find(path); known != m_badges.end()) return known->second;
    std::optional<picture::Image> picture;
    if (const ByteView bytes = bytesLocked(path, consequence); !bytes.empty()) {
        picture = picture::decodePicture(bytes);
        if (!picture) reportLocked(path, "not a picture", consequence);
    }
    return m_badges.emplace(path, std::move(picture)).first->second;
}

bool ArtworkFiles::anyMissing() {
    const std::lock_guard lock(m_mutex);
    return !m_reported.empty();
}

void ArtworkFiles::reportOnce(const std::string& path, const std::string& why,
                              const std::string& consequence) {
    const std::lock_guard lock(m_mutex);
    reportLocked(path, why, consequence);
}

void ArtworkFiles::reportLocked(const std::string& path, const std::string& why,
                                const std::string& consequence) {
    if (m_reported.insert(path).second && m_report) m_report({path, why, consequence});
}

}  // namespace vantrel::avatar

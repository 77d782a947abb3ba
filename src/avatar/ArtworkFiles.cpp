#include "avatar/ArtworkFiles.h"

#include <new>

#include "avatar/FrameScript.h"
#include "picture/Decode.h"

namespace vantrel::avatar {

namespace {

const std::optional<picture::Image> kNoBadge;

}  // namespace

std::optional<ArtworkFiles::Failure> ArtworkFiles::load() {
    std::optional<Failure> failure;
    try {
        for (int frame = 1; frame <= kFrameCount; ++frame) {
            const std::string consequence = "frame " + std::to_string(frame) + " has a plain background";
            if (!loadPiece(backgroundFramePath(m_folder, frame), consequence, false, failure)) return failure;
        }
        for (int badge = 1; badge <= kBadgeCount; ++badge) {
            if (!loadPiece(badgePath(m_folder, badge), "its frames have no badge", true, failure)) return failure;
        }
    } catch (const std::bad_alloc&) {
        m_files.clear();
        m_badges.clear();
        return Failure{m_folder, std::string(picture::describe(picture::DecodeCause::OutOfMemory))};
    }
    return std::nullopt;
}

bool ArtworkFiles::loadPiece(const std::string& path, const std::string& consequence, bool isBadge,
                             std::optional<Failure>& failure) {
    io::FileContents& contents = m_files[path];
    std::string error;
    io::ReadError why;
    // Regular files only: an img/ file that is a pipe or a device is missing artwork.
    if (!gif::readPictureFile(path, contents, error, nullptr, io::Streams::Refuse, &why)) {
        contents.release();
        if (io::mayPass(why)) {
            failure = Failure{path, error};
            return false;
        }
        reportMissing(path, error, consequence);
        if (isBadge) m_badges.emplace(path, std::nullopt);
        return true;
    }
    const ByteView bytes = contents.bytes();
    if (bytes.empty()) {
        reportMissing(path, "empty file", consequence);
        if (isBadge) m_badges.emplace(path, std::nullopt);
        return true;
    }
    picture::Decoded decoded = picture::decodePictureWithReason(bytes);
    if (!decoded && decoded.cause() == picture::DecodeCause::OutOfMemory) {
        failure = Failure{path, std::string(picture::describe(decoded.cause()))};
        return false;
    }
    if (!decoded) {
        // The canvas leaves such a background out as it leaves out a missing one.
        reportMissing(path, "not a picture", consequence);
        contents.release();
    }
    if (isBadge) m_badges.emplace(path, std::move(decoded).take());
    return true;
}

ByteView ArtworkFiles::bytes(const std::string& path) const {
    const auto known = m_files.find(path);
    return known == m_files.end() ? ByteView{} : known->second.bytes();
}

const std::optional<picture::Image>& ArtworkFiles::badge(const std::string& path) const {
    const auto known = m_badges.find(path);
    return known == m_badges.end() ? kNoBadge : known->second;
}

void ArtworkFiles::reportMissing(const std::string& path, const std::string& why, const std::string& consequence) {
    m_anyMissing = true;
    if (m_report) m_report({path, why, consequence});
}

}  // namespace vantrel::avatar

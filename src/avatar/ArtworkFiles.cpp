#include "avatar/ArtworkFiles.h"

#include <new>

#include "avatar/FrameScript.h"
#include "picture/Decode.h"
#include "picture/PictureRead.h"

namespace vantrel::avatar {

namespace {

const std::optional<picture::Image> kNoBadge;

}  // namespace

io::Failure ArtworkFiles::load() {
    io::Failure failure;
    try {
        for (int frame = 1; frame <= kFrameCount; ++frame) {
            const io::Error consequence = io::Error(io::Cause::PlainBackground).with(std::to_string(frame));
            if (!loadPiece(backgroundFramePath(m_folder, frame), consequence, false, failure)) return failure;
        }
        for (int badge = 1; badge <= kBadgeCount; ++badge) {
            if (!loadPiece(badgePath(m_folder, badge), io::Cause::NoBadge, true, failure)) return failure;
        }
    } catch (const std::bad_alloc&) {
        m_files.clear();
        m_badges.clear();
        return io::Error(io::Cause::ArtworkNotReadableNow)
            .because(picture::decodeError(picture::DecodeCause::OutOfMemory))
            .about(m_folder);
    }
    return std::nullopt;
}

bool ArtworkFiles::loadPiece(const std::string& path, const io::Error& consequence, bool isBadge,
                             io::Failure& failure) {
    io::FileContents& contents = m_files[path];
    // Regular files only: an img/ file that is a pipe or a device is missing artwork.
    if (io::Failure unread = picture::readPictureFile(path, contents)) {
        contents.release();
        if (io::mayPass(*unread)) {
            failure = io::Error(io::Cause::ArtworkNotReadableNow).because(std::move(*unread)).about(path);
            return false;
        }
        reportMissing(path, std::move(*unread), consequence);
        if (isBadge) m_badges.emplace(path, std::nullopt);
        return true;
    }
    const ByteView bytes = contents.bytes();
    if (bytes.empty()) {
        reportMissing(path, io::Cause::ArtworkEmpty, consequence);
        if (isBadge) m_badges.emplace(path, std::nullopt);
        return true;
    }
    picture::Decoded decoded = picture::decodePictureWithReason(bytes);
    if (!decoded && decoded.cause() == picture::DecodeCause::OutOfMemory) {
        failure = io::Error(io::Cause::ArtworkNotReadableNow).because(decoded.error()).about(path);
        return false;
    }
    if (!decoded) {
        // The canvas leaves such a background out as it leaves out a missing one.
        reportMissing(path, io::Cause::ArtworkNotAPicture, consequence);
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

void ArtworkFiles::reportMissing(const std::string& path, io::Error why, const io::Error& consequence) {
    m_anyMissing = true;
    if (m_report) m_report({path, std::move(why), consequence});
}

}  // namespace vantrel::avatar

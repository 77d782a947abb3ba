/*
 * Gathers an avatar's background frames and badges from the program's own files, from artwork
 * drawn in memory, or from a folder of numbered bitmaps. load() picks the way by the source's
 * kind, and afterwards frame() and badge() hand out pieces by number from 1. Frames stay encoded:
 * m_files or m_drawn owns the bytes and m_frames holds views into them, so the owners must stay
 * untouched while the views are in use. Badges are kept decoded. The program's files may be
 * missing, which is reported and survived, whereas one bad piece refuses a whole folder.
 */
#include "avatar/ArtworkFiles.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "artwork/Artwork.h"
#include "avatar/FrameScript.h"
#include "avatar/MakeAvatar.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "picture/PictureRead.h"

namespace vantrel::avatar {

namespace {

// Lives as long as the program, so badge() can return a reference to it for a number out of range.
const std::optional<picture::Image> kNoBadge;

// The number N of a name "<prefix>N.bmp" (N decimal, from 1, without leading zeros); 0 for
// another name.
int pieceNumber(const std::string& name, std::string_view prefix) {
    const std::string_view extension = files::kBitmapExtension;
    if (!name.starts_with(prefix) || !name.ends_with(extension)) return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // Six digits at most keep the number within int, and barring a leading zero gives each number
    // one spelling, so "1" and "01" cannot compete for the same place.
    if (digits.empty() || digits.size() > 6 || digits.front() == '0') return 0;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        // For the digits "12" this goes 0, 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

// Returns nothing on success. The loaders append to the member lists without emptying them first,
// so call this once per object.
io::Failure ArtworkFiles::load() {
    try {
        switch (m_source.kind) {
            case ArtworkSource::Kind::Program:
                return loadProgram();
            case ArtworkSource::Kind::Drawn:
                return loadDrawn();
            case ArtworkSource::Kind::Folder:
                return loadFolder();
        }
    } catch (const std::bad_alloc&) {
        // Memory may run out halfway through a loader. Dropping all the lists together leaves no
        // partial set of pieces and no view in m_frames whose bytes are gone.
        m_files.clear();
        m_drawn.clear();
        m_frames.clear();
        m_badges.clear();
        return io::Error(io::Cause::ArtworkNotReadableNow)
            .because(picture::decodeError(picture::DecodeCause::OutOfMemory))
            .about(m_source.folder);
    }
    return std::nullopt;
}

// The size is the panel's, whatever the files measure. A piece that is absent or unreadable does
// not end the load; loadPiece returns false just for trouble that must.
io::Failure ArtworkFiles::loadProgram() {
    io::Failure failure;
    m_size = panel::kPanelSize;
    for (int frame = 1; frame <= kFrameCount; ++frame) {
        const io::Error consequence = io::Error(io::Cause::PlainBackground).with(std::to_string(frame));
        const std::string path = backgroundFramePath(m_source.folder, frame);
        if (!loadPiece(path, consequence, false, failure)) return failure;
        // Pushed even when the piece was reported missing, so frame n stays at index n - 1.
        m_frames.push_back(bytes(path));
    }
    for (int badge = 1; badge <= kBadgeCount; ++badge) {
        if (!loadPiece(badgePath(m_source.folder, badge), io::Cause::NoBadge, true, failure)) return failure;
    }
    return std::nullopt;
}

// The size is checked before anything is drawn, and both limits are themselves allowed.
io::Failure ArtworkFiles::loadDrawn() {
    const int size = m_source.size;
    if (size < panel::kSmallestAvatar || size > panel::kLargestAvatar)
        return io::Error(io::Cause::AvatarSizeOutside)
            .with(std::to_string(size))
            .with(std::to_string(panel::kSmallestAvatar))
            .with(std::to_string(panel::kLargestAvatar));
    m_size = size;
    const artwork::DrawnArtwork drawn = artwork::drawArtwork(size);
    for (const picture::Image& frame : drawn.frames) {
        m_drawn.push_back(picture::encodeBmp24(frame));
        // An empty encoding is treated as memory running out; load() catches the exception, clears
        // the lists and returns the failure.
        if (m_drawn.back().empty()) throw std::bad_alloc();
    }
    // The views are taken in a second loop, once m_drawn has stopped growing, so that growth
    // cannot move the owners of the bytes under them.
    for (const Bytes& frame : m_drawn) m_frames.push_back(ByteView(frame));
    for (const picture::Image& badge : drawn.badges) {
        if (badge.empty()) throw std::bad_alloc();
        m_badges.emplace_back(badge);
    }
    if (m_frames.size() != static_cast<std::size_t>(kFrameCount)) throw std::bad_alloc();
    return std::nullopt;
}

// Works in passes: list the names, check the numbering, then read and decode the pieces. A refusal
// is reported and the work goes on, so one run can show faults in several files; failures that may
// pass and lack of memory return at once.
io::Failure ArtworkFiles::loadFolder() {
    const std::string& folder = m_source.folder;
    // The pieces the folder names, by number.
    std::map<int, std::string> frames;
    // Both maps are ordered by number, so the later loops do not depend on the directory's order,
    // and 10 comes after 9 rather than before 2.
    std::map<int, std::string> badges;
    {
        std::error_code error;
        std::filesystem::directory_iterator entries(folder, error);
        // The error_code forms report trouble without throwing. An error on opening or on stepping
        // ends the loop and is dealt with below, so a partial listing is never taken for the whole
        // folder.
        for (std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
            const std::string name = entries->path().filename().string();
            if (const int number = pieceNumber(name, files::kBackgroundFramePrefix))
                frames.emplace(number, name);
            if (const int number = pieceNumber(name, files::kBadgePrefix)) badges.emplace(number, name);
        }
        if (error) {
            io::Error unread = io::Error::system(error.value()).about(folder);
            if (io::mayPass(unread))
                return io::Error(io::Cause::ArtworkNotReadableNow).because(std::move(unread)).about(folder);
            return io::Error(io::Cause::ArtworkFolderUnread).because(std::move(unread)).about(folder);
        }
    }
    const io::Error refused(io::Cause::ArtworkRefused);
    bool anyRefused = false;
    auto refuse = [&](const std::string& path, io::Error why) {
        // Set even without a report callback, since the decision to refuse the folder rests on it.
        anyRefused = true;
        if (m_report) m_report({path, std::move(why), refused});
    };
    if (!frames.contains(1))
        refuse(inFolder(folder, files::backgroundFrameName(1)), io::Cause::ArtworkNoFirstFrame);
    // The pieces of each kind follow each other from 1; one beyond a gap is refused, since
    // it is meant to be there and would be left out.
    auto checkTurns = [&](const std::map<int, std::string>& pieces, auto nameOf) {
        // Numbers 1, 2, 4, 5 stop at 4, where 3 was expected: the refusal of 4 names piece 3, and
        // 5 gets no report of its own. An empty map passes, so a folder may have no badges.
        int expected = 1;
        for (const auto& [number, name] : pieces) {
            if (number > kMostArtworkPieces) {
                refuse(inFolder(folder, name),
                       io::Error(io::Cause::ArtworkTooManyPieces).with(std::to_string(kMostArtworkPieces)));
                // The numbers ascend, so the rest are over the limit too and one report stands for
                // them.
                break;
            }
            if (number != expected) {
                refuse(inFolder(folder, name),
                       io::Error(io::Cause::ArtworkPieceOutOfTurn).with(nameOf(expected)));
                break;
            }
            ++expected;
        }
    };
    checkTurns(frames, files::backgroundFrameName);
    checkTurns(badges, files::badgeName);

    // Every piece read and decoded; the frames square and of one size.
    std::optional<std::pair<std::string, int>> first;  // the first frame's name and side
    for (const auto& [number, name] : frames) {
        // Pieces over the limit were refused by checkTurns, so they are not read.
        if (number > kMostArtworkPieces) break;
        const std::string path = inFolder(folder, name);
        // Kept in m_files because m_frames will view these encoded bytes. The badges below use a
        // local buffer instead, as just their decoded pictures are stored.
        io::FileContents& contents = m_files[path];
        if (io::Failure unread = picture::readPictureFile(path, contents)) {
            if (io::mayPass(*unread))
                return io::Error(io::Cause::ArtworkNotReadableNow).because(std::move(*unread)).about(path);
            refuse(path, std::move(*unread));
            continue;
        }
        const picture::Decoded decoded = picture::decodePictureWithReason(contents.bytes());
        // Lack of memory says nothing about the picture, so it must not count as a refusal of the
        // file.
        if (!decoded && decoded.cause() == picture::DecodeCause::OutOfMemory)
            return io::Error(io::Cause::ArtworkNotReadableNow).because(decoded.error()).about(path);
        if (!decoded) {
            refuse(path, pictureUnreadable(decoded.error()));
            continue;
        }
        const int width = decoded->width();
        const int height = decoded->height();
        if (width != height) {
            refuse(path, io::Error(io::Cause::ArtworkFrameNotSquare)
                             .with(std::to_string(width))
                             .with(std::to_string(height)));
        } else if (width < panel::kSmallestAvatar || width > panel::kLargestAvatar) {
            refuse(path, io::Error(io::Cause::ArtworkFrameSizeOutside)
                             .with(std::to_string(width))
                             .with(std::to_string(panel::kSmallestAvatar))
                             .with(std::to_string(panel::kLargestAvatar)));
        } else if (!first) {
            // The first frame that is square and within the limits sets the side for the rest.
            // With sides 200, 200 and 180, all within the limits, the third is refused against the
            // first.
            first.emplace(name, width);
        } else if (width != first->second) {
            refuse(path, io::Error(io::Cause::ArtworkFrameSizeDiffers)
                             .with(std::to_string(width))
                             .with(first->first)
                             .with(std::to_string(first->second)));
        }
    }
    for (const auto& [number, name] : badges) {
        if (number > kMostArtworkPieces) break;
        const std::string path = inFolder(folder, name);
        io::FileContents contents;
        if (io::Failure unread = picture::readPictureFile(path, contents)) {
            if (io::mayPass(*unread))
                return io::Error(io::Cause::ArtworkNotReadableNow).because(std::move(*unread)).about(path);
            refuse(path, std::move(*unread));
            continue;
        }
        picture::Decoded decoded = picture::decodePictureWithReason(contents.bytes());
        if (!decoded && decoded.cause() == picture::DecodeCause::OutOfMemory)
            return io::Error(io::Cause::ArtworkNotReadableNow).because(decoded.error()).about(path);
        if (!decoded) {
            refuse(path, pictureUnreadable(decoded.error()));
            continue;
        }
        // A badge skipped above would shift the later ones down, but each skip goes through
        // refuse(), and the list is then dropped as a whole.
        m_badges.emplace_back(std::move(decoded).take());
    }
    if (anyRefused) {
        m_files.clear();
        m_badges.clear();
        return io::Error(io::Cause::ArtworkFolderRefused).about(folder);
    }
    // first holds a value here: without a refusal, frame 1 exists, was decoded and passed the size
    // checks.
    m_size = first->second;
    // The views are made once the folder is accepted, so a refusal can clear m_files without
    // leaving any behind. The path must be built as in the reading loop, since it is the key.
    for (const auto& [number, name] : frames) m_frames.push_back(bytes(inFolder(folder, name)));
    return std::nullopt;
}

// Returns false, with failure set, when the load must end; true means go on, even if the piece was
// reported missing. For a badge each true return adds exactly one entry to m_badges, empty or not,
// which keeps badge n at index n - 1.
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
        if (isBadge) m_badges.emplace_back(std::nullopt);
        return true;
    }
    const ByteView bytes = contents.bytes();
    // Tested before decoding so that an empty file gets its own cause instead of being called not
    // a picture.
    if (bytes.empty()) {
        reportMissing(path, io::Cause::ArtworkEmpty, consequence);
        if (isBadge) m_badges.emplace_back(std::nullopt);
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
    // Also reached when decoding failed, so that the badge still takes up its place in the list.
    if (isBadge) m_badges.emplace_back(std::move(decoded).take());
    return true;
}

// A number outside 1 to frameCount() gives an empty view. The bytes belong to this object, so a
// view must not outlive it.
ByteView ArtworkFiles::frame(int frame) const {
    if (frame < 1 || frame > frameCount()) return {};
    return m_frames[static_cast<std::size_t>(frame - 1)];
}

// An empty result can mean a number out of range or a badge that was reported missing.
const std::optional<picture::Image>& ArtworkFiles::badge(int badge) const {
    if (badge < 1 || badge > badgeCount()) return kNoBadge;
    return m_badges[static_cast<std::size_t>(badge - 1)];
}

// The path must be spelled exactly as it was when stored; an unknown one gives an empty view and
// adds no entry.
ByteView ArtworkFiles::bytes(const std::string& path) const {
    const auto known = m_files.find(path);
    return known == m_files.end() ? ByteView{} : known->second.bytes();
}

void ArtworkFiles::reportMissing(const std::string& path, io::Error why, const io::Error& consequence) {
    // Recorded whether or not anyone listens for reports.
    m_anyMissing = true;
    if (m_report) m_report({path, std::move(why), consequence});
}

}  // namespace vantrel::avatar

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "avatar/CanvasFrames.h"
#include "io/Error.h"
#include "io/ReadFile.h"
#include "layout/AvatarSize.h"
#include "picture/Bytes.h"
#include "picture/Image.h"

// The artwork an avatar is drawn from, read (or drawn) once, before the first avatar, however
// many avatars are drawn from it and on however many threads, what is missing reported once:
// the background frames, all of one size, and the badges.
namespace vantrel::avatar {

// Where the artwork comes from.
struct ArtworkSource {
    enum class Kind {
        Program,  // the program's own img/ (under `folder`): the classic avatar of 144 pixels
        Drawn,    // the program's own design drawn at `size` (artwork/), no file read
        Folder,   // a folder of the user's, laid out as img/ is (`folder` itself)
    };
    Kind kind = Kind::Program;
    std::string folder;
    int size = panel::kPanelSize;
};

// A user's artwork folder holds at most this many background frames and as many badges.
inline constexpr int kMostArtworkPieces = 250;

class ArtworkFiles {
public:
    // The program's img/ under `programFolder`.
    ArtworkFiles(std::string programFolder, ArtworkReport report)
        : ArtworkFiles(
              ArtworkSource{ArtworkSource::Kind::Program, std::move(programFolder), panel::kPanelSize},
              std::move(report)) {}
    ArtworkFiles(ArtworkSource source, ArtworkReport report)
        : m_source(std::move(source)), m_report(std::move(report)) {}
    ArtworkFiles(const ArtworkFiles&) = delete;
    ArtworkFiles& operator=(const ArtworkFiles&) = delete;

    // Reads the artwork, each piece decoded once (a badge is kept decoded), before the first
    // avatar is drawn.
    //
    // The program's img/: the thirty background frames and the fourteen badges. A piece that is
    // missing, cannot be read, is empty or is no picture is reported with what it means for the
    // frames and left out of them, as the window leaves it out. A failure that may pass (the
    // process short of memory or of descriptors: io::mayPass, a decoder out of memory) is no
    // missing artwork: it is given back, Cause::ArtworkNotReadableNow about the piece that
    // failed (the folder when memory failed before any) with the reason beneath, and the run is
    // to stop rather than make avatars without that piece.
    //
    // Drawn: the thirty frames and fourteen badges at the size asked (panel::kSmallestAvatar
    // to kLargestAvatar; Cause::AvatarSizeOutside otherwise).
    //
    // A folder of the user's: v1.bmp, v2.bmp ... (at least one, as many as follow each other,
    // kMostArtworkPieces at most), square and all of one size within the avatar's sizes, and
    // u1.bmp, u2.bmp ... (none or more, of any size); every piece must read and decode. Each
    // piece that does not is reported (MissingArtwork, with Cause::ArtworkRefused as its
    // consequence), and the result is then Cause::ArtworkFolderRefused about the folder: no
    // avatar is made with part of a user's artwork.
    io::Failure load();

    const ArtworkSource& source() const { return m_source; }
    // The folder that holds img/ (Program), or the artwork folder (Folder).
    const std::string& folder() const { return m_source.folder; }

    // After load(): the frames' side in pixels, how many background frames and badges there
    // are (those the program's img/ lacks counted: they are left out of their frames).
    int size() const { return m_size; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int badgeCount() const { return static_cast<int>(m_badges.size()); }

    // After load(): background frame `frame` (from 1) as the bytes of its file, empty when it
    // is missing; badge `badge` (from 1) decoded, nothing when it is missing. They stay valid
    // as long as this object.
    ByteView frame(int frame) const;
    const std::optional<picture::Image>& badge(int badge) const;
    // The bytes of the file at `path` (backgroundFramePath, badgePath), empty when it is
    // missing or none was read.
    ByteView bytes(const std::string& path) const;

    // Whether any piece was reported missing.
    bool anyMissing() const { return m_anyMissing; }

private:
    io::Failure loadProgram();
    io::Failure loadDrawn();
    io::Failure loadFolder();
    // Reads one piece of the program's img/; false, with `failure` set, when the failure may
    // pass.
    bool loadPiece(const std::string& path, const io::Error& consequence, bool isBadge, io::Failure& failure);
    void reportMissing(const std::string& path, io::Error why, const io::Error& consequence);

    ArtworkSource m_source;
    ArtworkReport m_report;
    int m_size = panel::kPanelSize;
    std::map<std::string, io::FileContents> m_files;  // what was read, by path
    std::vector<Bytes> m_drawn;                       // the drawn frames' files
    std::vector<ByteView> m_frames;                   // frame i at [i - 1], into one of those
    std::vector<std::optional<picture::Image>> m_badges;
    bool m_anyMissing = false;
};

}  // namespace vantrel::avatar

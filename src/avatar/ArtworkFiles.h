#pragma once

#include <map>
#include <optional>
#include <string>

#include "avatar/CanvasFrames.h"
#include "io/Error.h"
#include "io/ReadFile.h"
#include "picture/Bytes.h"
#include "picture/Image.h"

// The artwork of one run of the batch command: every file under img/ is read (and a badge
// decoded) once, before the first avatar, however many avatars are drawn from it and on
// however many threads, and what is missing is reported once.
namespace vantrel::avatar {

class ArtworkFiles {
public:
    ArtworkFiles(std::string programFolder, ArtworkReport report)
        : m_folder(std::move(programFolder)), m_report(std::move(report)) {}
    ArtworkFiles(const ArtworkFiles&) = delete;
    ArtworkFiles& operator=(const ArtworkFiles&) = delete;

    // Reads the thirty background frames and the fourteen badges, each decoded once (a badge
    // is kept decoded), before the first avatar is drawn. A piece that is missing, cannot be
    // read, is empty or is no picture is reported with what it means for the frames and left
    // out of them, as the window leaves it out. A failure that may pass (the process short of
    // memory or of descriptors: io::mayPass, a decoder out of memory) is no missing artwork:
    // it is given back, Cause::ArtworkNotReadableNow about the piece that failed (the folder
    // when memory failed before any) with the reason beneath, and the run is to stop rather
    // than make avatars without that piece.
    io::Failure load();

    const std::string& folder() const { return m_folder; }

    // After load(): the bytes of the file at `path` under the folder (backgroundFramePath,
    // badgePath), empty when it is missing. They stay valid as long as this object.
    ByteView bytes(const std::string& path) const;
    // After load(): the badge file decoded; nothing when it is missing.
    const std::optional<picture::Image>& badge(const std::string& path) const;

    // Whether any piece was reported missing.
    bool anyMissing() const { return m_anyMissing; }

private:
    // Reads one piece; false, with `failure` set, when the failure may pass.
    bool loadPiece(const std::string& path, const io::Error& consequence, bool isBadge, io::Failure& failure);
    void reportMissing(const std::string& path, io::Error why, const io::Error& consequence);

    std::string m_folder;
    ArtworkReport m_report;
    std::map<std::string, io::FileContents> m_files;
    std::map<std::string, std::optional<picture::Image>> m_badges;
    bool m_anyMissing = false;
};

}  // namespace vantrel::avatar

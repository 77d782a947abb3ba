#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "avatar/CanvasFrames.h"
#include "gif/PictureFile.h"
#include "picture/Bytes.h"
#include "picture/Image.h"

// The artwork of one run of the batch command: every file under img/ is read (and a badge
// decoded) once, on its first use, however many avatars are drawn from it and on however
// many threads, and what cannot be read is reported once.
namespace vantrel::avatar {

class ArtworkFiles {
public:
    ArtworkFiles(std::string programFolder, ArtworkReport report)
        : m_folder(std::move(programFolder)), m_report(std::move(report)) {}
    ArtworkFiles(const ArtworkFiles&) = delete;
    ArtworkFiles& operator=(const ArtworkFiles&) = delete;

    const std::string& folder() const { return m_folder; }

    // The bytes of the file at `path` under the folder, empty when it cannot be read or is
    // empty (reported then, with `consequence`). They stay valid as long as this object.
    ByteView bytes(const std::string& path, const std::string& consequence);
    // The badge file decoded; nothing when it cannot be read or is no picture (reported).
    const std::optional<picture::Image>& badge(const std::string& path, const std::string& consequence);

    // Whether any piece has been reported missing so far.
    bool anyMissing();

    // Reports `path` once per run, whichever avatar finds the fault first.
    void reportOnce(const std::string& path, const std::string& why, const std::string& consequence);

private:
    ByteView bytesLocked(const std::string& path, const std::string& consequence);
    void reportLocked(const std::string& path, const std::string& why, const std::string& consequence);

    std::string m_folder;
    ArtworkReport m_report;
    std::recursive_mutex m_mutex;  // the maps' nodes never move, so results outlive the lock
    std::map<std::string, io::FileContents> m_files;
    std::map<std::string, std::optional<picture::Image>> m_badges;
    std::set<std::string> m_reported;
};

}  // namespace vantrel::avatar

#include "avatar/CanvasFrames.h"

#include <map>
#include <optional>
#include <utility>

#include "avatar/FrameScript.h"
#include "gif/PictureFile.h"
#include "picture/Decode.h"

namespace vantrel::avatar {

namespace {

class CanvasSteps final : public FrameSteps {
public:
    CanvasSteps(std::string_view programFolder, picture::Picture& avatar, const ArtworkReport& report)
        : m_folder(programFolder), m_avatar(avatar), m_report(report) {
        m_canvas.setBackColor(kPanelBackColor);
        m_canvas.setBackgroundMode(picture::BackgroundMode::Tiled);
    }

    void erase() override { m_canvas.erase(); }
    void setBackgroundFrame(int frame) override {
        const std::string path = backgroundFramePath(m_folder, frame);
        const std::string consequence = "frame " + std::to_string(frame) + " has a plain background";
        const ByteView bytes = readArtwork(path, consequence);
        m_canvas.setBackgroundPicture(bytes);
        if (!bytes.empty() && m_canvas.backgroundPicture().empty())
            missing(path, "not a picture", consequence);
    }
    void drawAvatar(const picture::Rect& place) override {
        m_canvas.drawPicture(m_avatar, place.left, place.top, place.width, place.height,
                             picture::CopyMode::Copy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        const std::optional<picture::Image>& picture = badgePicture(badge);
        if (picture)
            m_canvas.drawPicture(*picture, place.left, place.top, place.width, place.height,
                                 picture::CopyMode::Copy);
    }
    void keepFrame(int) override { m_frames.push_back(m_canvas.snapshot()); }

    std::vector<Bytes> takeFrames() { return std::move(m_frames); }

private:
    // A badge is drawn on several frames; it is read, decoded and reported once (the window
    // loads it for every frame, with the same pixels).
    const std::optional<picture::Image>& badgePicture(int badge) {
        const auto known = m_badges.find(badge);
        if (known != m_badges.end()) return known->second;
        const std::string path = badgePath(m_folder, badge);
        const std::string consequence = "its frames have no badge";
        std::optional<picture::Image> picture;
        if (const ByteView bytes = readArtwork(path, consequence); !bytes.empty()) {
            picture = picture::decodePicture(bytes);
            if (!picture) missing(path, "not a picture", consequence);
        }
        return m_badges.emplace(badge, std::move(picture)).first->second;
    }

    // The file's bytes, empty when it cannot be read; they stay valid until the next read,
    // so they are used at once.
    ByteView readArtwork(const std::string& path, const std::string& consequence) {
        std::string error;
        // Regular files only: an img/ file that is a pipe or a device is missing artwork.
        if (!gif::readPictureFile(path, m_artwork, error, nullptr, io::Streams::Refuse)) {
            missing(path, error, consequence);
            return {};
        }
        const ByteView bytes = m_artwork.bytes();
        if (bytes.empty()) missing(path, "empty file", consequence);
        return bytes;
    }

    void missing(const std::string& path, const std::string& why, const std::string& consequence) {
        if (m_report) m_report({path, why, consequence});
    }

    std::string m_folder;
    picture::Picture& m_avatar;
    const ArtworkReport& m_report;
    picture::Canvas m_canvas{kPanelSize, kPanelSize};
    io::FileContents m_artwork;  // the artwork file read last
    std::map<int, std::optional<picture::Image>> m_badges;
    std::vector<Bytes> m_frames;
};

}  // namespace

std::vector<Bytes> renderFramesOnCanvas(std::string_view programFolder, picture::Picture& avatar,
                                        const ArtworkReport& report) {
    CanvasSteps steps(programFolder, avatar, report);
    renderFrames(steps);
    return steps.takeFrames();
}

}  // namespace vantrel::avatar

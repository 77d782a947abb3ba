#include "avatar/CanvasFrames.h"

#include <optional>
#include <utility>

#include "avatar/ArtworkFiles.h"
#include "avatar/FrameScript.h"

namespace vantrel::avatar {

namespace {

class CanvasSteps final : public FrameSteps {
public:
    CanvasSteps(ArtworkFiles& artwork, picture::Picture& avatar) : m_artwork(artwork), m_avatar(avatar) {
        m_canvas.setBackColor(kPanelBackColor);
        m_canvas.setBackgroundMode(picture::BackgroundMode::Tiled);
    }

    void erase() override { m_canvas.erase(); }
    void setBackgroundFrame(int frame) override {
        const std::string path = backgroundFramePath(m_artwork.folder(), frame);
        const std::string consequence = "frame " + std::to_string(frame) + " has a plain background";
        const ByteView bytes = m_artwork.bytes(path, consequence);
        m_canvas.setBackgroundPicture(bytes);
        if (!bytes.empty() && m_canvas.backgroundPicture().empty())
            m_artwork.reportOnce(path, "not a picture", consequence);
    }
    void drawAvatar(const picture::Rect& place) override {
        m_canvas.drawPicture(m_avatar, place.left, place.top, place.width, place.height,
                             picture::CopyMode::Copy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        // A badge is drawn on several frames; the run reads, decodes and reports it once
        // (the window loads it for every frame, with the same pixels).
        const std::optional<picture::Image>& picture =
            m_artwork.badge(badgePath(m_artwork.folder(), badge), "its frames have no badge");
        if (picture)
            m_canvas.drawPicture(*picture, place.left, place.top, place.width, place.height,
                                 picture::CopyMode::Copy);
    }
    void keepFrame(int) override { m_frames.push_back(m_canvas.snapshot()); }

    std::vector<Bytes> takeFrames() { return std::move(m_frames); }

private:
    ArtworkFiles& m_artwork;
    picture::Picture& m_avatar;
    picture::Canvas m_canvas{kPanelSize, kPanelSize};
    std::vector<Bytes> m_frames;
};

}  // namespace

std::vector<Bytes> renderFramesOnCanvas(ArtworkFiles& artwork, picture::Picture& avatar) {
    CanvasSteps steps(artwork, avatar);
    renderFrames(steps);
    return steps.takeFrames();
}

std::vector<Bytes> renderFramesOnCanvas(std::string_view programFolder, picture::Picture& avatar,
                                        const ArtworkReport& report) {
    ArtworkFiles artwork{std::string(programFolder), report};
    return renderFramesOnCanvas(artwork, avatar);
}

}  // namespace vantrel::avatar

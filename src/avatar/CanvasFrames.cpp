/*
 * Draws an avatar's frames in memory by running the frame script against a canvas. renderFrames
 * follows a plan built from the artwork's size and counts and calls the steps, which draw on one
 * shared canvas and store its snapshots. A failed step only sets a flag, so the whole set is
 * dropped at the end. The artwork must be loaded first, as both canvas size and plan come from it.
 */
#include "avatar/CanvasFrames.h"

#include <optional>
#include <utility>

#include "avatar/ArtworkFiles.h"
#include "avatar/FrameScript.h"

namespace vantrel::avatar {

namespace {

class CanvasSteps final : public FrameSteps {
public:
    CanvasSteps(const ArtworkFiles& artwork, picture::Picture& avatar)
        : m_artwork(artwork), m_avatar(avatar), m_canvas(artwork.size(), artwork.size()) {
        m_canvas.setBackColor(kPanelBackColor);
        m_canvas.setBackgroundMode(picture::BackgroundMode::Tiled);
    }

    void erase() override { m_canvas.erase(); }
    void setBackgroundFrame(int frame) override { m_canvas.setBackgroundPicture(m_artwork.frame(frame)); }
    void drawAvatar(const picture::Rect& place) override {
        if (!m_canvas.drawPicture(m_avatar, place.left, place.top, place.width, place.height,
                                  picture::CopyMode::Copy))
            m_failed = true;
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        // A badge is drawn on several frames; the run reads and decodes it once (the window
        // loads it for every frame, with the same pixels).
        const std::optional<picture::Image>& picture = m_artwork.badge(badge);
        // A missing badge is skipped without counting as a failure; one that is there but cannot
        // be drawn fails the set.
        if (picture && !m_canvas.drawPicture(*picture, place.left, place.top, place.width, place.height,
                                             picture::CopyMode::Copy))
            m_failed = true;
    }
    // The frame number is ignored: a frame's place in the result is the order of the calls.
    void keepFrame(int) override {
        m_frames.push_back(m_canvas.snapshot());
        if (m_frames.back().empty()) m_failed = true;
    }

    // Moves the frames out, so call it once, after the script has run.
    std::optional<std::vector<Bytes>> takeFrames() {
        if (m_failed || m_canvas.memoryFailed()) return std::nullopt;
        return std::move(m_frames);
    }

private:
    const ArtworkFiles& m_artwork;
    picture::Picture& m_avatar;
    picture::Canvas m_canvas;
    std::vector<Bytes> m_frames;
    bool m_failed = false;
};

}  // namespace

FramePlan artworkPlan(const ArtworkFiles& artwork, BadgeChoice badge) {
    return framePlan(artwork.size(), artwork.frameCount(), artwork.badgeCount(), badge);
}

std::optional<std::vector<Bytes>> renderFramesOnCanvas(const ArtworkFiles& artwork, picture::Picture& avatar,
                                                       BadgeChoice badge) {
    CanvasSteps steps(artwork, avatar);
    renderFrames(steps, artworkPlan(artwork, badge));
    return steps.takeFrames();
}

std::vector<Bytes> renderFramesOnCanvas(std::string_view programFolder, picture::Picture& avatar,
                                        const ArtworkReport& report) {
    ArtworkFiles artwork{std::string(programFolder), report};
    // A set failure ends here with an empty list; its reason is not passed on.
    if (artwork.load()) return {};
    return renderFramesOnCanvas(artwork, avatar).value_or(std::vector<Bytes>{});
}

}  // namespace vantrel::avatar

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "avatar/BadgeChoice.h"
#include "layout/AvatarSize.h"
#include "layout/Panel.h"
#include "layout/ProgramFiles.h"
#include "picture/Colour.h"
#include "picture/Scale.h"

// The thirty frames of an avatar animation: what goes where, in which order, and the files
// the artwork and the frames live in. Plain C++: the window's save command and
// `vantrel-cli make` both run this script, the one on its drawing panel, the other on a
// picture::Canvas, so they draw the same pixels.
namespace vantrel::avatar {

// The drawing panel: 144 x 144 pixels (layout/Panel.h), tiled background, back colour at its
// default (the button face), as the main window's form sets 画板1.
inline constexpr int kPanelSize = panel::kPanelSize;
inline constexpr picture::ColourValue kPanelBackColor = picture::kSystemColourMarker;

// The avatar is stretched into pixels 1..142 both ways, so a one-pixel ring of the
// background frame shows round it; the badge sits over its upper right corner.
inline constexpr picture::Rect kAvatarPlace{panel::kAvatarLeft, panel::kAvatarTop, panel::kAvatarSize,
                                            panel::kAvatarSize};
inline constexpr picture::Rect kBadgePlace{panel::kBadgeLeft, panel::kBadgeTop, panel::kBadgeWidth,
                                           panel::kBadgeHeight};
// DrawPicture's copy mode for both: the source replaces what is there.
inline constexpr int kCopyModeCopy = 1;

inline constexpr int kFrameCount = files::kFrameCount;
inline constexpr int kBadgeCount = files::kBadgeCount;
// The window pauses this long after every frame, so the user sees each one.
inline constexpr int kFramePauseMilliseconds = 100;

// The files, under the folder that holds the program (never ending in "/"), as
// layout/ProgramFiles.h names them.
std::string backgroundFramePath(std::string_view programFolder, int frame);  // img/v<frame>.bmp
std::string badgePath(std::string_view programFolder, int badge);            // img/u<badge>.bmp
std::string frameFilePath(std::string_view programFolder, int frame);        // r/<frame>.bmp
std::string framesFolderPath(std::string_view programFolder);                // r

// One drawing surface's way of doing the steps of a frame. Frame and badge numbers count
// from 1; the rectangles are the constants above.
class FrameSteps {
public:
    virtual ~FrameSteps() = default;

    // Repaints the whole surface from the background that is set (the previous frame's).
    virtual void erase() = 0;
    // Makes background frame `frame` the background: the surface is rebuilt from it alone.
    virtual void setBackgroundFrame(int frame) = 0;
    virtual void drawAvatar(const picture::Rect& place) = 0;
    virtual void drawBadge(int badge, const picture::Rect& place) = 0;
    // The surface is frame `frame` now: keep its snapshot.
    virtual void keepFrame(int frame) = 0;

    // After each drawing step (the window lets the panel show it) and after each frame
    // (the window's pause). Nothing by default.
    virtual void afterStep() {}
    virtual void afterFrame() {}
};

// What the frames of one avatar are: how many, of what size, and which badge each shows. The
// defaults are the classic avatar's: thirty frames on the panel, the fourteen badges in turn.
struct FramePlan {
    int size = kPanelSize;
    int frameCount = kFrameCount;
    int badgeCount = kBadgeCount;
    BadgeChoice badge;
    picture::Rect avatarPlace = kAvatarPlace;
    picture::Rect badgePlace = kBadgePlace;
};

// The plan of an avatar of `size` pixels (panel::placesAt: the places in proportion) with as
// many frames and badges as its artwork has.
FramePlan framePlan(int size, int frameCount, int badgeCount, BadgeChoice badge);

// The places of an avatar's frames where the artwork shows: the ring round the picture and,
// when a badge is drawn, the badge's place.
std::vector<picture::Rect> artworkPlaces(const FramePlan& plan);

// Frame `frame` (1..plan.frameCount): erase, background frame `frame`, the avatar, the badge
// the plan gives it (badgeOnFrame; none drawn when it gives none), then the frame is kept.
// afterStep follows each drawing step, afterFrame the kept frame.
void renderFrame(FrameSteps& steps, const FramePlan& plan, int frame);

// Frames 1 to plan.frameCount in order; by default the classic thirty, frame i with badge
// ((i - 1) mod 14) + 1.
void renderFrames(FrameSteps& steps, const FramePlan& plan = {});

}  // namespace vantrel::avatar

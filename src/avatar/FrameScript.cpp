/*
 * Turns a size, counts and a badge choice into a plan of places, then drives a FrameSteps surface
 * through that plan one frame at a time. The plan holds the geometry, so the drawing and
 * artworkPlaces work from the same rectangles. Nothing is remembered here between frames; what
 * carries over lives on the surface. The path helpers join names below the program's folder.
 */
#include "avatar/FrameScript.h"

namespace vantrel::avatar {

namespace {

// "<programFolder>/<folder>/<name>".
std::string inFolder(std::string_view programFolder, std::string_view folder, std::string_view name) {
    std::string path(programFolder);
    path += '/';
    path += folder;
    path += '/';
    path += name;
    return path;
}

}  // namespace

std::string backgroundFramePath(std::string_view programFolder, int frame) {
    return inFolder(programFolder, files::kArtworkFolder, files::backgroundFrameName(frame));
}

std::string badgePath(std::string_view programFolder, int badge) {
    return inFolder(programFolder, files::kArtworkFolder, files::badgeName(badge));
}

std::string frameFilePath(std::string_view programFolder, int frame) {
    return inFolder(programFolder, files::kFramesFolder, files::frameFileName(frame));
}

std::string framesFolderPath(std::string_view programFolder) {
    std::string path(programFolder);
    path += '/';
    path += files::kFramesFolder;
    return path;
}

FramePlan framePlan(int size, int frameCount, int badgeCount, BadgeChoice badge) {
    const panel::SizedPlaces places = panel::placesAt(size);
    FramePlan plan;
    plan.size = size;
    plan.frameCount = frameCount;
    plan.badgeCount = badgeCount;
    plan.badge = badge;
    plan.avatarPlace = {places.avatarLeft, places.avatarTop, places.avatarSize, places.avatarSize};
    plan.badgePlace = {places.badgeLeft, places.badgeTop, places.badgeWidth, places.badgeHeight};
    return plan;
}

// On the classic plan, 144 pixels with the avatar at 1, 1 and 142 each way, the rows are 144 x 1
// at tops 0 and 143 and the columns 1 x 142 at lefts 0 and 143. The corners belong to the rows, so
// no ring pixel is listed twice.
std::vector<picture::Rect> artworkPlaces(const FramePlan& plan) {
    const int size = plan.size;
    const picture::Rect& inside = plan.avatarPlace;
    // The ring: the rows above and below the picture, the columns left and right of it.
    std::vector<picture::Rect> places{
        {0, 0, size, inside.top},
        {0, inside.top + inside.height, size, size - inside.top - inside.height},
        {0, inside.top, inside.left, inside.height},
        {inside.left + inside.width, inside.top, size - inside.left - inside.width, inside.height},
    };
    if (plan.badge.mode != BadgeChoice::Mode::None && plan.badgeCount > 0) places.push_back(plan.badgePlace);
    return places;
}

void renderFrame(FrameSteps& steps, const FramePlan& plan, int frame) {
    steps.erase();
    steps.afterStep();
    steps.setBackgroundFrame(frame);
    steps.afterStep();
    steps.drawAvatar(plan.avatarPlace);
    steps.afterStep();
    // Zero means no badge on this frame, and its afterStep is then skipped too.
    if (const int badge = badgeOnFrame(plan.badge, frame, plan.badgeCount); badge != 0) {
        steps.drawBadge(badge, plan.badgePlace);
        steps.afterStep();
    }
    // Must follow the last drawing step and come before the next frame's erase, which repaints the
    // surface.
    steps.keepFrame(frame);
    steps.afterFrame();
}

void renderFrames(FrameSteps& steps, const FramePlan& plan) {
    // In turn, the badge runs 1..badgeCount and starts again, so frames 29 and 30 of the
    // classic avatar show badges 1 and 2.
    for (int frame = 1; frame <= plan.frameCount; ++frame) renderFrame(steps, plan, frame);
}

}  // namespace vantrel::avatar

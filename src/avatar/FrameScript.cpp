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

void renderFrames(FrameSteps& steps) {
    // The badge index runs 1..kBadgeCount and starts again, so frames 29 and 30 show badges 1
    // and 2.
    int badge = 0;
    for (int frame = 1; frame <= kFrameCount; ++frame) {
        steps.erase();
        steps.afterStep();
        steps.setBackgroundFrame(frame);
        steps.afterStep();
        badge = badge + 1 > kBadgeCount ? 1 : badge + 1;
        steps.drawAvatar(kAvatarPlace);
        steps.afterStep();
        steps.drawBadge(badge, kBadgePlace);
        steps.afterStep();
        steps.keepFrame(frame);
        steps.afterFrame();
    }
}

}  // namespace vantrel::avatar

#include "avatar/FrameScript.h"

namespace vantrel::avatar {

namespace {

std::string numbered(std::string_view programFolder, std::string_view prefix, int number) {
    std::string path(programFolder);
    path += prefix;
    path += std::to_string(number);
    path += ".bmp";
    return path;
}

}  // namespace

std::string backgroundFramePath(std::string_view programFolder, int frame) {
    return numbered(programFolder, "/img/v", frame);
}

std::string badgePath(std::string_view programFolder, int badge) {
    return numbered(programFolder, "/img/u", badge);
}

std::string frameFileName(int frame) {
    return std::to_string(frame) + ".bmp";
}

std::string frameFilePath(std::string_view programFolder, int frame) {
    return std::string(programFolder) + "/r/" + frameFileName(frame);
}

void renderFrames(FrameSteps& steps) {
    // The badge index runs 1..14 and starts again, so frames 29 and 30 show badges 1 and 2.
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

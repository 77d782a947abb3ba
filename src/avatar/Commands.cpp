#include "avatar/Commands.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/MainWindow.h"
#include "avatar/Assembly.h"
#include "avatar/FrameScript.h"
#include "platform/Commands.h"
#include "platform/Components.h"

namespace vantrel::avatar {

namespace {

using app::画板1;
using app::通用对话框1;

constexpr std::string_view kSaved = "生成成功!";
constexpr std::string_view kNotSaved = "生成失败!";

// Whether one of the commands is running (possibly waiting in a dialog or a pause).
bool gCommandRunning = false;

// Marks a command as running for its lifetime. A run-time error ends the process from
// inside a command, so nothing needs unmarking then.
class RunningCommand {
public:
    RunningCommand() { gCommandRunning = true; }
    ~RunningCommand() { gCommandRunning = false; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

void drawAvatarPreview(const std::string& path) {
    const platform::PictureNumber avatar = platform::LoadPicture(path);
    画板1.DrawPicture(avatar, kAvatarPlace.left, kAvatarPlace.top, kAvatarPlace.width, kAvatarPlace.height,
                      kCopyModeCopy);
}

void drawFirstBadge() {
    platform::PumpMessages();
    const platform::PictureNumber badge = platform::LoadPicture(badgePath(platform::RunDirectory(), 1));
    画板1.DrawPicture(badge, kBadgePlace.left, kBadgePlace.top, kBadgePlace.width, kBadgePlace.height,
                      kCopyModeCopy);
}

// The frames on 画板1: every step shows on the panel while it happens, every frame is
// written to the work folder and its path goes to the frame list first, so a frame that
// cannot be written still has its entry.
class PanelSteps final : public FrameSteps {
public:
    PanelSteps(std::string programFolder, platform::PictureNumber avatar, FrameList& frames)
        : m_folder(std::move(programFolder)), m_avatar(avatar), m_frames(frames) {}

    void erase() override { 画板1.Erase(); }
    void setBackgroundFrame(int frame) override {
        画板1.SetBackgroundPicture(platform::ReadFileBytes(backgroundFramePath(m_folder, frame)));
    }
    void drawAvatar(const picture::Rect& place) override {
        画板1.DrawPicture(m_avatar, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        // Loaded anew for every frame.
        const platform::PictureNumber picture = platform::LoadPicture(badgePath(m_folder, badge));
        画板1.DrawPicture(picture, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void keepFrame(int frame) override {
        std::string path = frameFilePath(m_folder, frame);
        m_frames.append(path);
        // A frame that cannot be written must not leave an earlier save's frame of the same
        // name behind, or that old frame would be assembled into this animation: it is
        // taken away, so the assembly leaves the frame out as it does a missing one.
        if (!platform::WriteFileBytes(path, 画板1.Snapshot())) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    void afterStep() override { platform::PumpMessages(); }
    void afterFrame() override { platform::Delay(kFramePauseMilliseconds); }

private:
    std::string m_folder;  // the program's folder, looked up once per save
    platform::PictureNumber m_avatar;
    FrameList& m_frames;
};

}  // namespace

void OnOpenClicked() {
    if (gCommandRunning) return;
    RunningCommand running;
    通用对话框1.SetDialogType(platform::kDialogOpen);
    if (通用对话框1.Show()) drawAvatarPreview(通用对话框1.FileName());
    drawFirstBadge();
}

void OnFileDropped(std::string_view path) {
    if (gCommandRunning || path.empty()) return;
    RunningCommand running;
    通用对话框1.SetDialogType(platform::kDialogOpen);
    通用对话框1.SetFileName(path);
    drawAvatarPreview(通用对话框1.FileName());
    drawFirstBadge();
}

void OnSaveClicked() {
    if (gCommandRunning) return;
    RunningCommand running;
    FrameList frames;

    // The picture opened last; without one there is nothing to save.
    const std::string avatarPath = 通用对话框1.FileName();
    if (avatarPath.empty()) return;
    // Loaded before the dialog, so saving over the picture's own file still shows it.
    const platform::PictureNumber avatar = platform::LoadPicture(avatarPath);

    通用对话框1.SetDialogType(platform::kDialogSave);
    if (!通用对话框1.Show()) {
        通用对话框1.SetFileName(avatarPath);
        return;
    }
    const std::string savePath = 通用对话框1.FileName();

    PanelSteps steps(platform::RunDirectory(), avatar, frames);
    renderFrames(steps);
    platform::PumpMessages();

    const bool saved = AssembleAnimation(frames, savePath);
    platform::ShowMessage(saved ? kSaved : kNotSaved, platform::kMessageOk);
}

}  // namespace vantrel::avatar

#include "window/Commands.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "avatar/Animation.h"
#include "avatar/ArtworkFiles.h"
#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "avatar/FramesLock.h"
#include "avatar/GifOutput.h"
#include "avatar/MakeAvatar.h"
#include "avatar/Places.h"
#include "avatar/SaveName.h"
#include "platform/Aside.h"
#include "platform/Commands.h"
#include "platform/Components.h"
#include "platform/ShownText.h"
#include "window/Assembly.h"
#include "window/AvatarView.h"
#include "window/CurrentPicture.h"
#include "window/Messages.h"

namespace vantrel::window {

namespace {

using namespace messages;
using avatar::kAvatarPlace;
using avatar::kBadgePlace;
using avatar::kCopyModeCopy;

// How often a save that waits for another process's save looks whether it may start.
constexpr int kLockPollMilliseconds = 100;

// Whether one of the commands is running (possibly waiting in a dialog or a pause).
bool gCommandRunning = false;

// Marks a command as running for its lifetime, and holds back the closing of its window
// meanwhile: a close asked for during the command is carried out when it ends, so the
// command never works on a window that is gone. A run-time error ends the process from
// inside a command, so nothing needs unmarking then.
class RunningCommand {
public:
    explicit RunningCommand(const CommandWindow& window) : m_hold(window.panel) { gCommandRunning = true; }
    ~RunningCommand() { gCommandRunning = false; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // A command whose window is to close says nothing more: the close ends the program.
    bool closing() const { return m_hold.closeAsked(); }

private:
    platform::CloseHold m_hold;
};

// A file that gave no picture: which, and why.
struct OpenFailure {
    std::string path;
    io::Error reason;
};

// The picture at `path`, read and decoded on a thread of its own while the panel shows that
// the program is busy: the window stays responsive, and the clicks and drops it gets
// meanwhile are ignored as during any command. Nothing when a close of the window was asked
// for meanwhile: the command then ends at once, and the close with it ends the program.
std::optional<platform::DecodedPicture> decodeAside(const RunningCommand& running,
                                                    const CommandWindow& window, const std::string& path) {
    const platform::BusyPanel busy(window.panel);
    auto decoded = std::make_shared<platform::DecodedPicture>();
    if (!platform::awaitAside([decoded, path] { *decoded = platform::decodePictureFile(path); },
                              [&running] { return running.closing(); }))
        return std::nullopt;
    return std::move(*decoded);
}

// What came of opening a picture: drawn, a file that gave none, or a close that ends it all.
struct Opened {
    bool closing = false;
    std::optional<OpenFailure> failure;
};

// Loads the picture at `path` and draws it into the avatar's place; it is the current
// picture then. A file that gives no picture leaves the panel and the current picture as
// they were, and the dialog's FileName shows the current picture again: the window keeps
// the picture it had.
Opened openPicture(const RunningCommand& running, const CommandWindow& window, const std::string& path) {
    std::optional<platform::DecodedPicture> decoded = decodeAside(running, window, path);
    if (!decoded) return {true, std::nullopt};
    if (!decoded->picture) {
        window.dialog.SetFileName(currentPicture().path());
        return {false, OpenFailure{path, std::move(decoded->error)}};
    }
    // The view keeps the picture when it shows a square of it, so it is not decoded again.
    std::optional<picture::Picture> kept;
    if (currentOutputSettings().fit == Fit::Crop) kept = *decoded->picture;
    const platform::PictureNumber avatar = platform::LoadPicture(std::move(*decoded->picture));
    window.panel.DrawPicture(avatar, kAvatarPlace.left, kAvatarPlace.top, kAvatarPlace.width,
                             kAvatarPlace.height, kCopyModeCopy);
    avatarOpened(window, path, std::move(kept));
    return {};
}

void reportOpenFailure(const RunningCommand& running, const std::optional<OpenFailure>& failure) {
    if (!failure || running.closing()) return;
    platform::showMessageWithReason(withPath(kCannotOpenPicture, failure->path),
                                    platform::shownReason(failure->reason), platform::kMessageIconWarning);
}

void drawFirstBadge(const platform::DrawPanelRef& panel) {
    platform::PumpMessages();
    const platform::PictureNumber badge =
        platform::LoadPicture(avatar::badgePath(avatar::artworkFolder(platform::RunDirectory()), 1));
    panel.DrawPicture(badge, kBadgePlace.left, kBadgePlace.top, kBadgePlace.width, kBadgePlace.height,
                      kCopyModeCopy);
}

// The frames on the panel, the avatar job's surface: every step shows on the panel while it
// happens, every frame is written to the work folder and its path goes to the frame list
// first, so a frame that cannot be written still has its entry; the assembly then adds the
// frame files of the list, as the Parts' assembly routine does.
class PanelSteps final : public avatar::FrameSurface {
public:
    // `frames` null: the panel only shows the frames (a save at another size, whose frames the
    // job draws on a canvas of that size), nothing is written.
    PanelSteps(platform::DrawPanelRef panel, avatar::Places places, platform::PictureNumber avatar,
               FrameList* frames)
        : m_panel(panel), m_places(std::move(places)), m_avatar(avatar), m_frames(frames) {}

    void erase() override { m_panel.Erase(); }
    void setBackgroundFrame(int frame) override {
        m_panel.SetBackgroundPicture(
            platform::readPictureBytes(avatar::backgroundFramePath(m_places.artwork, frame)));
    }
    void drawAvatar(const picture::Rect& place) override {
        m_panel.DrawPicture(m_avatar, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        // Loaded anew for every frame.
        const platform::PictureNumber picture =
            platform::LoadPicture(avatar::badgePath(m_places.artwork, badge));
        m_panel.DrawPicture(picture, place.left, place.top, place.width, place.height, kCopyModeCopy);
    }
    void keepFrame(int frame) override {
        if (!m_frames) return;
        std::string path = avatar::frameFilePath(m_places.work, frame);
        m_frames->append(path);
        // A frame that cannot be written must not leave an earlier save's frame of the same
        // name behind, or that old frame would be assembled into this animation: it is
        // taken away, so the assembly leaves the frame out as it does a missing one.
        if (io::Failure failed = platform::writeProgramFile(path, m_panel.Snapshot())) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            if (!m_unwritten)
                m_unwritten =
                    io::Error(io::Cause::CannotWriteFrame).with(path).because(std::move(*failed)).about(path);
        }
    }
    // Why the first frame that could not be written failed; nothing when every frame was.
    io::Failure failure() const override { return m_unwritten; }
    void addFrame(gif::GifMaker& maker, const gif::FrameInfo& info, std::size_t frame) override {
        // A frame that fails is left out; its error text is not needed.
        if (m_frames) maker.AddFrame(info, m_frames->entry(static_cast<std::int64_t>(frame)));
    }
    void afterStep() override { platform::PumpMessages(); }
    void afterFrame() override { platform::Delay(avatar::kFramePauseMilliseconds); }

private:
    platform::DrawPanelRef m_panel;
    avatar::Places m_places;  // looked up once per save
    platform::PictureNumber m_avatar;
    FrameList* m_frames;
    io::Failure m_unwritten;
};

// The window's part in the assembly: its messages processed before the first frame and after
// each, so that it stays responsive and repaints.
class WindowHooks final : public avatar::AvatarHooks {
public:
    void between() override { platform::PumpMessages(); }
};

// A save at another size: as each frame the job drew goes to the composer, the panel shows
// that frame at its own size, with the same badge, and pauses as the classic save does.
class ShowingHooks final : public avatar::AvatarHooks {
public:
    ShowingHooks(PanelSteps& panel, const avatar::FramePlan& plan) : m_panel(panel), m_plan(plan) {}
    io::Failure beforeFrames() override {
        m_pictureRead = true;
        return std::nullopt;
    }
    void composing(std::size_t frame, std::size_t) override {
        avatar::renderFrame(m_panel, m_plan, static_cast<int>(frame));
    }
    void between() override { platform::PumpMessages(); }
    // Whether the picture was read and decoded: a failure before is the picture's.
    bool pictureRead() const { return m_pictureRead; }

private:
    PanelSteps& m_panel;
    const avatar::FramePlan& m_plan;
    bool m_pictureRead = false;
};

// The choices of the caption's menu that every save takes, as `vantrel-cli make` takes them:
// --quality, --optimize, --delay, --badge.
void applyChoices(avatar::AvatarRequest& request, const OutputSettings& chosen) {
    request.settings.animation.Output.quality = chosen.quality;
    request.settings.animation.Output.optimize = chosen.optimize;
    request.settings.delay = frameDelay(chosen.speed);
    request.badge = chosen.badge;
}

// A save at another size than the panel's: the avatar job draws the frames at that size on a
// canvas, the artwork drawn at that size and the picture scaled once from its file (never from
// the panel's 144 pixels), as `vantrel-cli make --size` does; the panel shows them meanwhile.
io::Result<avatar::AvatarMade> saveAtSize(const CommandWindow& window, const avatar::Places& places,
                                          platform::PictureNumber shown, const std::string& picturePath,
                                          const std::string& savePath, const OutputSettings& chosen) {
    avatar::ArtworkFiles artwork(avatar::ArtworkSource{avatar::ArtworkSource::Kind::Drawn, {}, chosen.size},
                                 {});
    if (io::Failure failed = artwork.load()) return std::move(*failed);
    PanelSteps panel(window.panel, places, shown, nullptr);
    const avatar::FramePlan plan =
        avatar::framePlan(avatar::kPanelSize, avatar::kFrameCount, avatar::kBadgeCount, chosen.badge);
    ShowingHooks hooks(panel, plan);
    avatar::FileOutput output(savePath);
    avatar::AvatarRequest request;
    request.picture = avatar::PicturePath{picturePath, io::Streams::Refuse, picturePath};
    if (chosen.fit == Fit::Crop) request.framing = {Fit::Crop, currentPicture().square()};
    applyChoices(request, chosen);
    request.artwork = &artwork;
    request.hooks = &hooks;
    request.output = &output;
    io::Result<avatar::AvatarMade> made = avatar::makeAvatar(request);
    // The picture, read again for this size, may no longer give one (changed since it was
    // opened): that is said as a picture that cannot be opened.
    if (!made && !hooks.pictureRead())
        return io::Error(io::Cause::CannotOpenPicture).with(picturePath).because(made.error());
    return made;
}

}  // namespace

bool CommandRunning() {
    return gCommandRunning;
}

void OnOpenClicked(const CommandWindow& window) {
    if (gCommandRunning) return;
    RunningCommand running(window);
    window.dialog.SetDialogType(platform::kDialogOpen);
    // The dialog proposes the current picture (the saved animation, after a save).
    window.dialog.SetFileName(currentPicture().path());
    Opened opened;
    if (window.dialog.Show()) opened = openPicture(running, window, window.dialog.FileName());
    if (opened.closing) return;
    drawFirstBadge(window.panel);
    reportOpenFailure(running, opened.failure);
}

void OnFileDropped(const CommandWindow& window, std::string_view path) {
    if (gCommandRunning || path.empty()) return;
    RunningCommand running(window);
    window.dialog.SetDialogType(platform::kDialogOpen);
    window.dialog.SetFileName(path);
    const Opened opened = openPicture(running, window, std::string(path));
    if (opened.closing) return;
    drawFirstBadge(window.panel);
    reportOpenFailure(running, opened.failure);
}

void OnSaveClicked(const CommandWindow& window) {
    if (gCommandRunning) return;
    RunningCommand running(window);
    FrameList frames;

    // The current picture; without one there is nothing to save.
    const std::string avatarPath = currentPicture().path();
    if (avatarPath.empty()) return;
    // Loaded before the dialog, so saving over the picture's own file still shows it. A
    // picture changed or removed since it was opened makes no animation.
    std::optional<platform::DecodedPicture> decoded = decodeAside(running, window, avatarPath);
    if (!decoded) return;
    if (!decoded->picture) {
        platform::showMessageWithReason(kNotSaved,
                                        reasonLine(withPath(kCannotOpenPicture, avatarPath), decoded->error));
        return;
    }
    // What the frames draw (with fit crop, its square) is made ready before the dialog too.
    const platform::LoadedPicture toSave = avatarToSave(std::move(*decoded->picture));
    if (toSave.number == 0) {
        platform::showMessageWithReason(kNotSaved,
                                        reasonLine(withPath(kCannotOpenPicture, avatarPath), toSave.error));
        return;
    }

    // The proposal is never the picture's own file, unless that is an animation already.
    window.dialog.SetDialogType(platform::kDialogSave);
    window.dialog.SetFileName(avatar::proposedSaveName(avatarPath));
    window.dialog.SetDefaultExtension(avatar::kAnimationExtension);
    if (!window.dialog.Show()) {
        window.dialog.SetFileName(avatarPath);
        return;
    }
    const std::string savePath = window.dialog.FileName();
    if (running.closing()) return;

    const avatar::Places places = avatar::findPlaces(platform::RunDirectory());
    const OutputSettings& chosen = currentOutputSettings();
    std::optional<io::Result<avatar::AvatarMade>> made;
    if (chosen.size != avatar::kPanelSize) {
        made = saveAtSize(window, places, toSave.number, avatarPath, savePath, chosen);
    } else {
        // Another copy of the program saving from the same folder goes first; the window
        // stays responsive while this one waits. A close meanwhile ends the wait, nothing
        // drawn. A folder whose lock file cannot be made cannot take the frames either.
        avatar::FramesLock lock(avatar::framesFolderPath(places.work));
        while (lock.tryTake() == avatar::FramesLock::Attempt::Busy) {
            if (running.closing()) return;
            platform::Delay(kLockPollMilliseconds);
        }
        // The avatar job draws on the panel and assembles what the panel kept, with the
        // choices of the caption's menu, as make's --quality, --optimize, --delay and --badge
        // write them. An animation short of frames is no avatar: nothing is assembled (an
        // existing file at the target stays as it was) and the message says why.
        PanelSteps steps(window.panel, places, toSave.number, &frames);
        WindowHooks hooks;
        avatar::FileOutput output(savePath);
        avatar::AvatarRequest request;
        request.surface = &steps;
        request.hooks = &hooks;
        request.output = &output;
        applyChoices(request, chosen);
        made = avatar::makeAvatar(request);
    }
    if (running.closing()) return;
    if (*made) {
        // A further save takes the animation just written as its picture.
        currentPicture().saved(savePath);
        reportSaved(window, savePath);
        return;
    }
    // No animation was written, so the picture stays the one a next save takes.
    window.dialog.SetFileName(avatarPath);
    const io::Error& why = made->error();
    if (why.cause() == io::Cause::CannotOpenPicture) {
        platform::showMessageWithReason(kNotSaved,
                                        reasonLine(withPath(kCannotOpenPicture, avatarPath), *why.reason()));
        return;
    }
    if (why.cause() == io::Cause::CannotWriteFrame) {
        platform::showMessageWithReason(
            kNotSaved, reasonLine(withPath(kCannotWriteFrame, why.subject()), *why.reason()));
        return;
    }
    platform::showMessageWithReason(kNotSaved, reasonLine(withPath(kCannotWriteAnimation, savePath), why));
}

}  // namespace vantrel::window

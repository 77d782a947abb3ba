/*
 * Keeps the avatar on the panel in step with the chosen fit and the current picture, and supplies
 * the save with the same cropped square. One shared state holds the window and the output
 * settings, while the picture and its square live in the current picture. Menu, drag and wheel
 * callbacks change one of these and then redraw from them. setUpAvatarView has to run first,
 * because the callbacks draw through the window it stores.
 */
#include "window/AvatarView.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "avatar/Places.h"
#include "layout/PreviewCard.h"
#include "platform/PanelPointer.h"
#include "platform/PictureBoxAnimation.h"
#include "platform/ShownText.h"
#include "window/CurrentPicture.h"
#include "window/Messages.h"

namespace vantrel::window {

namespace {

using messages::kSaved;
constexpr std::string_view kKilobytes = "KB";

// Where the card shows its sample avatar, in its client area's pixels.
constexpr picture::Rect kCardAvatarPlace{card::kAvatarLeft, card::kAvatarTop, card::kAvatarSize,
                                         card::kAvatarSize};

// Until setUpAvatarView stores the real window, `window` holds empty names; `set` tells the two
// apart, and the callbacks draw only when it is true.
struct ViewState {
    CommandWindow window{{"", ""}, {"", ""}, {"", ""}};
    bool set = false;
    OutputSettings settings;
};

ViewState& state() {
    static ViewState instance;
    return instance;
}

// The avatar's place drawn again from the background with the picture as the fit says;
// nothing changes when the picture gives nothing to draw.
void drawAvatar(const CommandWindow& window) {
    ViewState& s = state();
    CurrentPicture& current = currentPicture();
    platform::PictureNumber shown = 0;
    if (s.settings.fit == avatar::Fit::Crop) {
        if (picture::Picture* picture = current.forSquare()) {
            if (std::optional<picture::Picture> square = avatar::croppedAvatar(*picture, current.square()))
                shown = platform::LoadPicture(std::move(*square));
        }
    } else {
        shown = platform::LoadPicture(current.path());
    }
    // `shown` stays 0 when forSquare or croppedAvatar gives nothing, so this return has to precede
    // Erase, or the avatar's place would be left blank.
    if (shown == 0) return;
    const picture::Rect place = avatar::kAvatarPlace;
    window.panel.Erase(place.left, place.top, place.width, place.height);
    window.panel.DrawPicture(shown, place.left, place.top, place.width, place.height, avatar::kCopyModeCopy);
}

// The same between commands (a new fit, a drag, the wheel), with the first badge over it as
// the open leaves it.
void redrawAvatar(const CommandWindow& window) {
    // Callbacks can arrive while a command processes messages. A save takes snapshots of this same
    // panel as its frames, so a redraw in the middle of it could end up in the animation.
    if (currentPicture().path().empty() || CommandRunning()) return;
    drawAvatar(window);
    const platform::PictureNumber badge =
        platform::LoadPicture(avatar::badgePath(avatar::artworkFolder(platform::RunDirectory()), 1));
    const picture::Rect& place = avatar::kBadgePlace;
    window.panel.DrawPicture(badge, place.left, place.top, place.width, place.height, avatar::kCopyModeCopy);
}

void settingsChanged(const OutputSettings& settings) {
    ViewState& s = state();
    // Compared before the new settings overwrite the old ones, and stored before the redraw,
    // because drawAvatar reads the fit from the state. Other changes, such as quality, need no
    // redraw.
    const bool refit = settings.fit != s.settings.fit;
    s.settings = settings;
    if (refit && s.set) redrawAvatar(s.window);
}

// The pointer moves and zooms the square only while fit crop shows one.
bool squareShown() {
    // A true result also guarantees that kept() is not null, which dragged and wheeled rely on
    // when they dereference it.
    const ViewState& s = state();
    return s.set && s.settings.fit == avatar::Fit::Crop && currentPicture().kept() && !CommandRunning();
}

void dragged(int dx, int dy) {
    if (!squareShown()) return;
    CurrentPicture& current = currentPicture();
    const picture::Picture& picture = *current.kept();
    const avatar::Square moved = avatar::movedSquare(current.square(), dx, dy, avatar::kAvatarPlace.width,
                                                     picture.width(), picture.height());
    // An unchanged square ends here, which saves cropping and painting the same picture again.
    if (moved == current.square()) return;
    // Stored before the redraw, because drawAvatar takes the square from the current picture.
    current.setSquare(moved);
    redrawAvatar(state().window);
}

void wheeled(int steps) {
    if (!squareShown()) return;
    CurrentPicture& current = currentPicture();
    const picture::Picture& picture = *current.kept();
    const avatar::Square zoomed =
        avatar::zoomedSquare(current.square(), steps, picture.width(), picture.height());
    if (zoomed == current.square()) return;
    current.setSquare(zoomed);
    redrawAvatar(state().window);
}

// "123 KB": the size in kibibytes, rounded, at least 1.
std::string sizeText(std::uintmax_t bytes) {
    // Adding 512 rounds to the nearest: 1535 bytes give 1 and 1536 give 2. 100 bytes would give 0
    // and are raised to 1, while an empty file stays at 0.
    const std::uintmax_t kilobytes = bytes == 0 ? 0 : std::max<std::uintmax_t>(1, (bytes + 512) / 1024);
    return std::to_string(kilobytes) + " " + std::string(kKilobytes);
}

}  // namespace

void setUpAvatarView(const CommandWindow& window, std::int32_t windowHandle) {
    ViewState& s = state();
    s.window = window;
    s.set = true;
    s.settings = loadOutputSettings();
    // The callbacks are registered last, once the state they read is filled in.
    addOutputSettingsMenu(windowHandle, &settingsChanged);
    platform::SetPanelPointerHandlers(window.panel, {&dragged, &wheeled});
}

void avatarOpened(const CommandWindow& window, const std::string& path,
                  std::optional<picture::Picture> decoded) {
    // The picture is recorded first, since drawAvatar reads it back. drawAvatar is called directly
    // because the open command is still running, and redrawAvatar would return without painting.
    currentPicture().opened(path, std::move(decoded));
    // The open draws the badge after this.
    if (state().settings.fit == avatar::Fit::Crop) drawAvatar(window);
}

platform::LoadedPicture avatarToSave(picture::Picture decoded) {
    if (state().settings.fit != avatar::Fit::Crop) return {platform::LoadPicture(std::move(decoded)), {}};
    CurrentPicture& current = currentPicture();
    io::Error why;
    picture::Picture* picture = current.forSquare(std::move(decoded), &why);
    if (!picture) return {0, why};
    std::optional<picture::Picture> square = avatar::croppedAvatar(*picture, current.square());
    // A square that cannot be cut is reported as lack of memory; the number 0 is what makes the
    // save stop and show the reason.
    if (!square) return {0, picture::decodeError(picture::DecodeCause::OutOfMemory)};
    // A small square of a large picture is drawn from the whole picture, decoded now.
    const picture::Rect& place = avatar::kAvatarPlace;
    // Preparing at the size of the avatar's place brings a decoding failure out here, where its
    // cause can still be returned, before the save dialog opens.
    if (const std::optional<picture::DecodeCause> cause = square->prepare(place.width, place.height))
        return {0, picture::decodeError(*cause)};
    return {platform::LoadPicture(std::move(*square)), {}};
}

void reportSaved(const CommandWindow& window, const std::string& savePath) {
    // With an error code, file_size does not throw; if the size cannot be read, the message goes
    // out without its second line.
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(savePath, error);
    platform::PlayAnimationInPictureBox(window.card, savePath, kCardAvatarPlace);
    std::string message = platform::shownTextUtf8(kSaved);
    if (!error) message += "\n" + sizeText(bytes);
    platform::ShowMessage(message, platform::kMessageOk);
}

// The reference is to the live settings, so a caller that holds on to it sees later menu changes.
const OutputSettings& currentOutputSettings() {
    return state().settings;
}

}  // namespace vantrel::window

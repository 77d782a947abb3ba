#include "avatar/AvatarView.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "avatar/Messages.h"
#include "avatar/Places.h"
#include "layout/PreviewCard.h"
#include "platform/PanelPointer.h"
#include "platform/PictureBoxAnimation.h"
#include "platform/ShownText.h"

namespace vantrel::avatar {

namespace {

using messages::kSaved;
constexpr std::string_view kKilobytes = "KB";

// Where the card shows its sample avatar, in its client area's pixels.
constexpr picture::Rect kCardAvatarPlace{card::kAvatarLeft, card::kAvatarTop, card::kAvatarSize,
                                         card::kAvatarSize};

struct ViewState {
    CommandWindow window{{"", ""}, {"", ""}, {"", ""}};
    bool set = false;
    OutputSettings settings;
    std::string path;                         // the picture opened last
    std::optional<picture::Picture> picture;  // decoded for the crop, when it is needed
    Square square;                            // its square with fit crop
};

ViewState& state() {
    static ViewState instance;
    return instance;
}

// The opened picture, decoded once for the crop; null when it gives none (`why`, when
// given, then says why).
picture::Picture* croppable(const std::string& path, std::string* why = nullptr) {
    ViewState& s = state();
    if (s.path != path || !s.picture) {
        s.path = path;
        picture::DecodeResult<picture::Picture> decoded =
            picture::Picture::fromFileWithReason(platform::ReadFileBytes(path));
        if (!decoded && why) *why = std::string(picture::describe(decoded.cause()));
        s.picture = std::move(decoded).take();
        if (s.picture) s.square = centredSquare(s.picture->width(), s.picture->height());
    }
    return s.picture ? &*s.picture : nullptr;
}

// The avatar's place drawn again from the background with the picture as the fit says;
// nothing changes when the picture gives nothing to draw.
void drawAvatar(const CommandWindow& window) {
    ViewState& s = state();
    platform::PictureNumber avatar = 0;
    if (s.settings.fit == Fit::Crop) {
        if (picture::Picture* picture = croppable(s.path)) {
            if (std::optional<picture::Picture> square = croppedAvatar(*picture, s.square))
                avatar = platform::LoadPicture(std::move(*square));
        }
    } else {
        avatar = platform::LoadPicture(s.path);
    }
    if (avatar == 0) return;
    const picture::Rect place = kAvatarPlace;
    window.panel.Erase(place.left, place.top, place.width, place.height);
    window.panel.DrawPicture(avatar, place.left, place.top, place.width, place.height, kCopyModeCopy);
}

// The same between commands (a new fit, a drag, the wheel), with the first badge over it as
// the open leaves it.
void redrawAvatar(const CommandWindow& window) {
    if (state().path.empty() || CommandRunning()) return;
    drawAvatar(window);
    const platform::PictureNumber badge =
        platform::LoadPicture(badgePath(artworkFolder(platform::RunDirectory()), 1));
    window.panel.DrawPicture(badge, kBadgePlace.left, kBadgePlace.top, kBadgePlace.width, kBadgePlace.height,
                             kCopyModeCopy);
}

void settingsChanged(const OutputSettings& settings) {
    ViewState& s = state();
    const bool refit = settings.fit != s.settings.fit;
    s.settings = settings;
    if (refit && s.set) redrawAvatar(s.window);
}

// The pointer moves and zooms the square only while fit crop shows one.
bool squareShown() {
    const ViewState& s = state();
    return s.set && s.settings.fit == Fit::Crop && s.picture && !CommandRunning();
}

void dragged(int dx, int dy) {
    if (!squareShown()) return;
    ViewState& s = state();
    const Square moved =
        movedSquare(s.square, dx, dy, kAvatarPlace.width, s.picture->width(), s.picture->height());
    if (moved == s.square) return;
    s.square = moved;
    redrawAvatar(s.window);
}

void wheeled(int steps) {
    if (!squareShown()) return;
    ViewState& s = state();
    const Square zoomed = zoomedSquare(s.square, steps, s.picture->width(), s.picture->height());
    if (zoomed == s.square) return;
    s.square = zoomed;
    redrawAvatar(s.window);
}

// "123 KB": the size in kibibytes, rounded, at least 1.
std::string sizeText(std::uintmax_t bytes) {
    const std::uintmax_t kilobytes = bytes == 0 ? 0 : std::max<std::uintmax_t>(1, (bytes + 512) / 1024);
    return std::to_string(kilobytes) + " " + std::string(kKilobytes);
}

}  // namespace

void setUpAvatarView(const CommandWindow& window, std::int32_t windowHandle) {
    ViewState& s = state();
    s.window = window;
    s.set = true;
    s.settings = loadOutputSettings();
    addOutputSettingsMenu(windowHandle, &settingsChanged);
    platform::SetPanelPointerHandlers(window.panel, {&dragged, &wheeled});
}

void avatarOpened(const CommandWindow& window, const std::string& path,
                  std::optional<picture::Picture> decoded) {
    ViewState& s = state();
    s.path = path;
    s.picture = std::move(decoded);
    if (s.picture) s.square = centredSquare(s.picture->width(), s.picture->height());
    // The open draws the badge after this.
    if (s.settings.fit == Fit::Crop) drawAvatar(window);
}

platform::LoadedPicture avatarToSave(const std::string& path, platform::PictureNumber loaded) {
    ViewState& s = state();
    if (s.settings.fit != Fit::Crop || loaded == 0) return {loaded, {}};
    std::string why;
    picture::Picture* picture = croppable(path, &why);
    if (!picture) return {0, why};
    std::optional<picture::Picture> square = croppedAvatar(*picture, s.square);
    if (!square) return {0, std::string(picture::describe(picture::DecodeCause::OutOfMemory))};
    // A small square of a large picture is drawn from the whole picture, decoded now.
    if (const std::optional<picture::DecodeCause> cause = square->prepare(kAvatarPlace.width, kAvatarPlace.height))
        return {0, std::string(picture::describe(*cause))};
    return {platform::LoadPicture(std::move(*square)), {}};
}

void reportSaved(const CommandWindow& window, const std::string& savePath) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(savePath, error);
    platform::PlayAnimationInPictureBox(window.card, savePath, kCardAvatarPlace);
    std::string message = platform::shownTextUtf8(kSaved);
    if (!error) message += "\n" + sizeText(bytes);
    platform::ShowMessage(message, platform::kMessageOk);
}

const OutputSettings& currentOutputSettings() {
    return state().settings;
}

}  // namespace vantrel::avatar

// The host side of the skin component: the table the program exports for it, the look every
// window is built in, and the caption effects of single windows.
#include "skin/SkinHost.h"

#include <QApplication>
#include <cstring>

#include "layout/ProgramFiles.h"
#include "platform/CarriedLibraries.h"
#include "platform/FrameLook.h"
#include "platform/Registry.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

FrameLook& programLook() {
    static FrameLook look;
    return look;
}

QColor colour(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

bool within(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

bool isColour(std::uint32_t value) {
    return value <= 0x00FFFFFFu;
}

// Turns the skin's colours into QColors one by one and remembers whether every value was a
// colour, so that a look is checked and converted in one pass.
class ColourReader {
public:
    QColor operator()(std::uint32_t value) {
        m_allColours = m_allColours && isColour(value);
        return colour(value);
    }
    bool allColours() const { return m_allColours; }

private:
    bool m_allColours = true;
};

// The library is outside code: its look is checked here again, so that no skin can leave
// a window without a client area or the widgets with sizes they cannot draw.
std::optional<FrameLook> frameLookFromSkin(const VantrelSkinLook& skin) {
    const bool metricsFit =
        within(skin.captionHeight, VANTREL_SKIN_CAPTION_HEIGHT_MIN, VANTREL_SKIN_CAPTION_HEIGHT_MAX) &&
        within(skin.iconSize, 0, VANTREL_SKIN_ICON_SIZE_MAX) &&
        within(skin.iconLeft, 0, VANTREL_SKIN_ICON_LEFT_MAX) &&
        within(skin.textGap, 0, VANTREL_SKIN_TEXT_GAP_MAX) &&
        within(skin.captionGradient, VANTREL_SKIN_GRADIENT_VERTICAL, VANTREL_SKIN_GRADIENT_HORIZONTAL) &&
        within(skin.captionBold, 0, 1) &&
        within(skin.borderWidth, VANTREL_SKIN_BORDER_WIDTH_MIN, VANTREL_SKIN_BORDER_WIDTH_MAX) &&
        within(skin.closeBoxWidth, VANTREL_SKIN_CLOSE_WIDTH_MIN, VANTREL_SKIN_CLOSE_WIDTH_MAX) &&
        within(skin.closeGlyphSize, VANTREL_SKIN_CLOSE_GLYPH_MIN, VANTREL_SKIN_CLOSE_GLYPH_MAX) &&
        within(skin.buttonRadius, 0, VANTREL_SKIN_BUTTON_RADIUS_MAX);
    if (!metricsFit) return std::nullopt;

    FrameLook look;
    look.captionHeight = skin.captionHeight;
    look.borderWidth = skin.borderWidth;
    look.iconSize = skin.iconSize;
    look.iconLeft = skin.iconLeft;
    look.textGap = skin.textGap;
    look.closeBoxWidth = skin.closeBoxWidth;
    look.closeGlyphSize = skin.closeGlyphSize;
    look.captionGradient = skin.captionGradient == VANTREL_SKIN_GRADIENT_HORIZONTAL
                               ? CaptionGradient::Horizontal
                               : CaptionGradient::Vertical;
    look.captionBold = skin.captionBold != 0;
    ColourReader read;
    look.captionStart = read(skin.captionStart);
    look.captionMiddle = read(skin.captionMiddle);
    look.captionEnd = read(skin.captionEnd);
    look.captionText = read(skin.captionText);
    look.inactiveCaptionStart = read(skin.inactiveCaptionStart);
    look.inactiveCaptionMiddle = read(skin.inactiveCaptionMiddle);
    look.inactiveCaptionEnd = read(skin.inactiveCaptionEnd);
    look.inactiveCaptionText = read(skin.inactiveCaptionText);
    look.border = read(skin.border);
    look.borderInner = read(skin.borderInner);
    look.inactiveBorder = read(skin.inactiveBorder);
    look.inactiveBorderInner = read(skin.inactiveBorderInner);
    look.closeHover = read(skin.closeHover);
    look.closePressed = read(skin.closePressed);
    look.closeGlyph = read(skin.closeGlyph);
    look.inactiveCloseGlyph = read(skin.inactiveCloseGlyph);
    ButtonLook buttons;
    buttons.cornerRadius = skin.buttonRadius;
    buttons.faceTop = read(skin.buttonFaceTop);
    buttons.faceBottom = read(skin.buttonFaceBottom);
    buttons.border = read(skin.buttonBorder);
    buttons.text = read(skin.buttonText);
    buttons.hoverFaceTop = read(skin.buttonHoverFaceTop);
    buttons.hoverFaceBottom = read(skin.buttonHoverFaceBottom);
    buttons.hoverBorder = read(skin.buttonHoverBorder);
    buttons.pressedFace = read(skin.buttonPressedFace);
    buttons.focusRing = read(skin.buttonFocusRing);
    buttons.disabledFace = read(skin.buttonDisabledFace);
    buttons.disabledText = read(skin.buttonDisabledText);
    look.buttons = buttons;
    look.componentBorder = read(skin.pictureFrame);
    // The frame has no place for these (a caption effect brings its own colours), but a
    // look with a bad one is refused all the same.
    read(skin.glow);
    read(skin.sheen);
    if (!read.allColours()) return std::nullopt;
    return look;
}

std::optional<CaptionEffect> captionEffectFromSkin(const VantrelCaptionEffect& skin) {
    const bool fits = within(skin.sheen, 0, VANTREL_SKIN_STRENGTH_MAX) &&
                      within(skin.frost, 0, VANTREL_SKIN_STRENGTH_MAX) &&
                      within(skin.glowRadius, 0, VANTREL_SKIN_GLOW_RADIUS_MAX) &&
                      within(skin.glowStrength, 0, VANTREL_SKIN_STRENGTH_MAX) &&
                      within(skin.textShadow, 0, VANTREL_SKIN_TEXT_SHADOW_MAX) && isColour(skin.glowColour) &&
                      isColour(skin.sheenColour);
    if (!fits) return std::nullopt;
    CaptionEffect effect;
    effect.sheen = skin.sheen;
    effect.frost = skin.frost;
    effect.glowRadius = skin.glowRadius;
    effect.glowStrength = skin.glowStrength;
    effect.glowColour = colour(skin.glowColour);
    effect.sheenColour = colour(skin.sheenColour);
    effect.textShadow = skin.textShadow;
    return effect;
}

constexpr std::int32_t kAccepted = 0;
constexpr std::int32_t kRefused = -1;

std::int32_t hostSetLook(const VantrelSkinLook* skin) {
    try {
        if (!skin || skin->size < sizeof(VantrelSkinLook)) return kRefused;
        const std::optional<FrameLook> look = frameLookFromSkin(*skin);
        if (!look) return kRefused;
        setProgramFrameLook(*look);
        return kAccepted;
    } catch (...) {
        return kRefused;
    }
}

std::int32_t hostSetCaptionEffect(std::int32_t window, const VantrelCaptionEffect* skin) {
    try {
        if (!skin) return setCaptionEffect(window, std::nullopt) ? kAccepted : kRefused;
        if (skin->size < sizeof(VantrelCaptionEffect)) return kRefused;
        const std::optional<CaptionEffect> effect = captionEffectFromSkin(*skin);
        if (!effect) return kRefused;
        return setCaptionEffect(window, effect) ? kAccepted : kRefused;
    } catch (...) {
        return kRefused;
    }
}

// The folder whose skin library file the outside calls found (the library runs from the
// program's own copy of its bytes). Unknown to a program that loaded the library itself,
// whose library then looks beside its own file.
std::int32_t hostSkinFolder(char* buffer, std::uint32_t capacity) {
    try {
        const std::optional<std::string> known = carriedLibraryFolder(files::kSkinLibraryFile);
        if (!known) return kRefused;
        const std::string& folder = *known;
        if (!buffer || folder.size() >= capacity) return kRefused;
        std::memcpy(buffer, folder.c_str(), folder.size() + 1);
        return kAccepted;
    } catch (...) {
        return kRefused;
    }
}

const VantrelSkinHostV1 kHostV1{
    VANTREL_SKIN_HOST_VERSION, sizeof(VantrelSkinHostV1), &hostSetLook,
    &hostSetCaptionEffect,     &hostSkinFolder,
};

}  // namespace

const FrameLook& programFrameLook() {
    return programLook();
}

void setProgramFrameLook(const FrameLook& look) {
    programLook() = look;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<WindowWidget*>(widget)) window->setFrameLook(look);
}

bool setCaptionEffect(std::int32_t windowHandle, const std::optional<CaptionEffect>& effect) {
    WindowWidget* widget = findWindowWidget(windowHandle);
    if (!widget) return false;
    widget->setCaptionEffect(effect);
    return true;
}

void resetSkinForTesting() {
    programLook() = FrameLook{};
}

}  // namespace vantrel::platform

// What the skin component looks up with dlsym(RTLD_DEFAULT, ...); the program exports this
// one symbol and no other (SkinHost.dynlist).
extern "C" __attribute__((visibility("default"))) const void* vantrel_skin_host(std::uint32_t version) {
    return version == VANTREL_SKIN_HOST_VERSION ? &vantrel::platform::kHostV1 : nullptr;
}

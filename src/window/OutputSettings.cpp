#include "window/OutputSettings.h"

#include <string>
#include <string_view>

#include "platform/CaptionMenu.h"
#include "platform/Settings.h"

namespace vantrel::window {

namespace {

// The keys and values as stored; words, so the file reads plainly and survives reordering.
constexpr std::string_view kQualityKey = "output/quality";
// "compact" as the settings file has always stored it (the composer calls it optimize).
constexpr std::string_view kCompactKey = "output/compact";
constexpr std::string_view kFitKey = "output/fit";
constexpr std::string_view kClassic = "classic";
constexpr std::string_view kHigh = "high";
constexpr std::string_view kStretch = "stretch";
constexpr std::string_view kCrop = "crop";
constexpr std::string_view kYes = "true";
constexpr std::string_view kNo = "false";

// The menu's texts, classic Chinese as every text of the window (translated when shown).
constexpr std::string_view kQualityTitle = "画质";
constexpr std::string_view kQualityClassic = "经典";
constexpr std::string_view kQualityHigh = "高画质";
constexpr std::string_view kCompactTitle = "紧凑文件";
constexpr std::string_view kFitTitle = "适应方式";
constexpr std::string_view kFitStretch = "拉伸";
constexpr std::string_view kFitCrop = "裁剪";

}  // namespace

OutputSettings loadOutputSettings() {
    OutputSettings settings;
    if (platform::GetSetting(kQualityKey, kClassic) == kHigh) settings.quality = Quality::High;
    if (platform::GetSetting(kCompactKey, kNo) == kYes) settings.optimize = true;
    if (platform::GetSetting(kFitKey, kStretch) == kCrop) settings.fit = Fit::Crop;
    return settings;
}

void saveOutputSettings(const OutputSettings& settings) {
    platform::SaveSetting(kQualityKey, settings.quality == Quality::High ? kHigh : kClassic);
    platform::SaveSetting(kCompactKey, settings.optimize ? kYes : kNo);
    platform::SaveSetting(kFitKey, settings.fit == Fit::Crop ? kCrop : kStretch);
}

void addOutputSettingsMenu(std::int32_t windowHandle, void (*changed)(const OutputSettings&)) {
    const OutputSettings now = loadOutputSettings();
    // Each choice reads what is stored, changes its own part and stores it, so two menus or
    // two copies of the program never undo each other's other parts.
    auto update = [changed](auto change) {
        OutputSettings settings = loadOutputSettings();
        change(settings);
        saveOutputSettings(settings);
        if (changed) changed(settings);
    };
    platform::AddCaptionMenuChoice(windowHandle, kQualityTitle,
                                   {std::string(kQualityClassic), std::string(kQualityHigh)},
                                   now.quality == Quality::High ? 1 : 0, [update](int choice) {
                                       update([choice](OutputSettings& s) {
                                           s.quality = choice == 1 ? Quality::High : Quality::Classic;
                                       });
                                   });
    platform::AddCaptionMenuSwitch(windowHandle, kCompactTitle, now.optimize, [update](bool on) {
        update([on](OutputSettings& s) { s.optimize = on; });
    });
    platform::AddCaptionMenuChoice(
        windowHandle, kFitTitle, {std::string(kFitStretch), std::string(kFitCrop)},
        now.fit == Fit::Crop ? 1 : 0, [update](int choice) {
            update([choice](OutputSettings& s) { s.fit = choice == 1 ? Fit::Crop : Fit::Stretch; });
        });
}

}  // namespace vantrel::window

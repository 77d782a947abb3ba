/*
 * Turns the output choices into stored words and back, and offers them as entries in the caption
 * menu. The menu is built from one load, which decides the entries shown as current. After that
 * each entry's callback goes through one shared update routine: load, change one field, save,
 * report. An entry's position ties the parts together, since the number a callback receives
 * indexes the same array that its label was listed from.
 */
#include "window/OutputSettings.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/CaptionMenu.h"
#include "platform/Settings.h"

namespace vantrel::window {

namespace {

// The keys and values as stored; words, so the file reads plainly and survives reordering.
constexpr std::string_view kQualityKey = "output/quality";
// "compact" as the settings file has always stored it (the composer calls it optimize).
constexpr std::string_view kCompactKey = "output/compact";
constexpr std::string_view kFitKey = "output/fit";
constexpr std::string_view kSizeKey = "output/size";
constexpr std::string_view kSpeedKey = "output/speed";
constexpr std::string_view kBadgeKey = "output/badge";
constexpr std::string_view kClassic = "classic";
constexpr std::string_view kHigh = "high";
constexpr std::string_view kStretch = "stretch";
constexpr std::string_view kCrop = "crop";
constexpr std::string_view kYes = "true";
constexpr std::string_view kNo = "false";
constexpr std::string_view kSlow = "slow";
constexpr std::string_view kNormal = "normal";
constexpr std::string_view kFast = "fast";
constexpr std::string_view kCycle = "cycle";
constexpr std::string_view kStill = "still";
constexpr std::string_view kNone = "none";

// The menu's texts, classic Chinese as every text of the window (translated when shown).
constexpr std::string_view kQualityTitle = "画质";
constexpr std::string_view kQualityClassic = "经典";
constexpr std::string_view kQualityHigh = "高画质";
constexpr std::string_view kCompactTitle = "紧凑文件";
constexpr std::string_view kFitTitle = "适应方式";
constexpr std::string_view kFitStretch = "拉伸";
constexpr std::string_view kFitCrop = "裁剪";
constexpr std::string_view kSizeTitle = "尺寸";
constexpr std::string_view kSpeedTitle = "速度";
constexpr std::string_view kSpeedSlow = "慢";
constexpr std::string_view kSpeedNormal = "正常";
constexpr std::string_view kSpeedFast = "快";
constexpr std::string_view kBadgeTitle = "徽章";
constexpr std::string_view kBadgeCycle = "轮换";
constexpr std::string_view kBadgeStill = "静止";
constexpr std::string_view kBadgeNone = "无";

// The menu's entries in order: the speeds and the badges.
constexpr Speed kSpeeds[] = {Speed::Slow, Speed::Normal, Speed::Fast};
// The order must match the badge labels given to the menu, and loadOutputSettings takes entries 1
// and 2 by position. Reordering this array alone would make a stored "still" load as another
// choice.
constexpr avatar::BadgeChoice kBadges[] = {{avatar::BadgeChoice::Mode::Cycle, 1},
                                           {avatar::BadgeChoice::Mode::One, 1},
                                           {avatar::BadgeChoice::Mode::None, 1}};

// 200 gives "200 × 200".
std::string sizeText(int size) {
    return std::to_string(size) + " × " + std::to_string(size);
}

// Finds the position of the menu entry to show as current, for example 2 for Speed::Fast in
// kSpeeds. A value that is not in the array gives 0, the first entry, so the result is a valid
// index in every case.
template <typename T, std::size_t N>
int indexOf(const T (&entries)[N], const T& entry) {
    for (std::size_t i = 0; i < N; ++i)
        if (entries[i] == entry) return static_cast<int>(i);
    return 0;
}

}  // namespace

// Normal leaves the switch and shares the final return, which also covers a value outside the
// enumerators. The delay is in hundredths of a second, so 5 plays twice as fast as 10.
std::int16_t frameDelay(Speed speed) {
    switch (speed) {
        case Speed::Slow:
            return 20;
        case Speed::Fast:
            return 5;
        case Speed::Normal:
            break;
    }
    return 10;
}

// Starts from the struct's defaults and changes a field only when the stored word is one it knows.
// A missing key yields the default word passed to GetSetting, and an unknown word matches nothing,
// so both leave the default in place.
OutputSettings loadOutputSettings() {
    OutputSettings settings;
    if (platform::GetSetting(kQualityKey, kClassic) == kHigh) settings.quality = Quality::High;
    if (platform::GetSetting(kCompactKey, kNo) == kYes) settings.optimize = true;
    if (platform::GetSetting(kFitKey, kStretch) == kCrop) settings.fit = Fit::Crop;
    const std::string size = platform::GetSetting(kSizeKey, std::to_string(panel::kPanelSize));
    // Compares texts instead of parsing a number, so malformed or huge input cannot fail here.
    // "200" matches the third offered size and is taken; "300" or "0200" matches none and leaves
    // panel::kPanelSize.
    for (const int offered : kOfferedSizes)
        if (size == std::to_string(offered)) settings.size = offered;
    const std::string speed = platform::GetSetting(kSpeedKey, kNormal);
    if (speed == kSlow) settings.speed = Speed::Slow;
    if (speed == kFast) settings.speed = Speed::Fast;
    const std::string badge = platform::GetSetting(kBadgeKey, kCycle);
    if (badge == kStill) settings.badge = kBadges[1];
    if (badge == kNone) settings.badge = kBadges[2];
    return settings;
}

// Writes all six keys, including those that did not change, so callers must pass a complete set,
// normally one that was just loaded. The words must stay the ones loadOutputSettings compares
// with, or a choice would fall back to its default at the next load.
void saveOutputSettings(const OutputSettings& settings) {
    platform::SaveSetting(kQualityKey, settings.quality == Quality::High ? kHigh : kClassic);
    platform::SaveSetting(kCompactKey, settings.optimize ? kYes : kNo);
    platform::SaveSetting(kFitKey, settings.fit == Fit::Crop ? kCrop : kStretch);
    // A size outside kOfferedSizes would be written as it is, but the next load would not accept
    // it.
    platform::SaveSetting(kSizeKey, std::to_string(settings.size));
    platform::SaveSetting(kSpeedKey, settings.speed == Speed::Slow   ? kSlow
                                     : settings.speed == Speed::Fast ? kFast
                                                                     : kNormal);
    // Only the mode is stored, not the badge's number: a still badge comes back as kBadges[1],
    // which is badge 1.
    platform::SaveSetting(kBadgeKey, settings.badge.mode == avatar::BadgeChoice::Mode::None  ? kNone
                                     : settings.badge.mode == avatar::BadgeChoice::Mode::One ? kStill
                                                                                             : kCycle);
}

namespace {

// The avatar's own choices: what `vantrel-cli make --size`, `--delay` and `--badge` choose.
template <typename Update>
void addSizeSpeedAndBadge(std::int32_t windowHandle, const OutputSettings& now, const Update& update) {
    // Labels are built in the order of kOfferedSizes, because the callback uses the chosen
    // position as an index into that array.
    std::vector<std::string> sizes;
    for (const int size : kOfferedSizes) sizes.push_back(sizeText(size));
    platform::AddCaptionMenuChoice(
        windowHandle, kSizeTitle, sizes, indexOf(kOfferedSizes, now.size),
        [update](int choice) { update([choice](OutputSettings& s) { s.size = kOfferedSizes[choice]; }); });
    platform::AddCaptionMenuChoice(
        windowHandle, kSpeedTitle,
        {std::string(kSpeedSlow), std::string(kSpeedNormal), std::string(kSpeedFast)},
        indexOf(kSpeeds, now.speed),
        [update](int choice) { update([choice](OutputSettings& s) { s.speed = kSpeeds[choice]; }); });
    platform::AddCaptionMenuChoice(
        windowHandle, kBadgeTitle,
        {std::string(kBadgeCycle), std::string(kBadgeStill), std::string(kBadgeNone)},
        indexOf(kBadges, now.badge),
        [update](int choice) { update([choice](OutputSettings& s) { s.badge = kBadges[choice]; }); });
}

}  // namespace

// The settings loaded here only decide which entries start as current. The callbacks do not
// capture them, as they would be out of date after the first choice.
void addOutputSettingsMenu(std::int32_t windowHandle, void (*changed)(const OutputSettings&)) {
    const OutputSettings now = loadOutputSettings();
    // Each choice reads what is stored, changes its own part and stores it, so two menus or
    // two copies of the program never undo each other's other parts.
    auto update = [changed](auto change) {
        OutputSettings settings = loadOutputSettings();
        change(settings);
        saveOutputSettings(settings);
        // Called after the save, so a handler that loads the settings again finds the new choice
        // already stored. A null pointer means that nobody is told.
        if (changed) changed(settings);
    };
    platform::AddCaptionMenuChoice(windowHandle, kQualityTitle,
                                   {std::string(kQualityClassic), std::string(kQualityHigh)},
                                   now.quality == Quality::High ? 1 : 0, [update](int choice) {
                                       // Position 1 is the second label, high quality; any other
                                       // position selects the classic one.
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
    addSizeSpeedAndBadge(windowHandle, now, update);
}

}  // namespace vantrel::window

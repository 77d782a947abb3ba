/*
 * Turns the avatar options of make into settings, then into loaded artwork, in two stages.
 * applyAvatarChoices checks what the text alone can show, such as ranges and form, and stores it
 * in MakeSettings. loadChosenArtwork later reads those settings, picks one source, loads it, and
 * checks the size and badge that depend on what was loaded. The settings must therefore be filled
 * before the artwork is chosen.
 */
#include "cli/AvatarChoices.h"

#include <string>

#include "cli/AvatarMaker.h"
#include "cli/ShownText.h"
#include "layout/AvatarSize.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "make";

}  // namespace

std::vector<OptionSpec> avatarChoiceSpecs() {
    // Built on the first call and kept until the program ends, so a returned spec may refer to the
    // text without copying it.
    static const std::string sizeHelp =
        "the avatar's side, " + std::to_string(panel::kSmallestAvatar) + " to " +
        std::to_string(panel::kLargestAvatar) + " pixels (default " + std::to_string(panel::kPanelSize) +
        "): the artwork drawn at that size, the ring, the picture's place and the "
        "badge in proportion";
    static const std::string delayHelp =
        "hundredths of a second each frame shows, " + std::to_string(kFastestDelay) + " to " +
        std::to_string(kSlowestDelay) + " (default 10); the last frame's stays 0";
    return {
        {"size", 0, OptionValue::Required, "N", sizeHelp, "128 144 200 256"},
        {"delay", 0, OptionValue::Required, "CS", delayHelp},
        {"badge", 0, OptionValue::Required, "WHICH",
         "cycle (the badges in turn, the default), none, or N: badge N on every frame", "cycle none 1"},
        {"artwork", 0, OptionValue::Required, "DIR",
         "the background frames v1.bmp ... and badges u1.bmp ... of DIR instead of the program's: as many "
         "frames as it holds, all square and of one size, which is the avatar's"},
    };
}

// An option not given leaves its field as it was. The first problem ends the work, with the values
// of earlier options already stored, so the settings are complete only when the returned text is
// empty.
std::string applyAvatarChoices(const ParsedArgs& args, MakeSettings& settings) {
    if (const auto text = args.value("size")) {
        const NumberOutcome size =
            parseWholeNumber("size", *text, panel::kSmallestAvatar, panel::kLargestAvatar);
        if (!size.ok()) return size.error;
        settings.size = static_cast<int>(size.value);
    }
    if (const auto text = args.value("delay")) {
        const NumberOutcome delay = parseWholeNumber("delay", *text, kFastestDelay, kSlowestDelay);
        if (!delay.ok()) return delay.error;
        // The range check above keeps the value within 2 to 100, so the narrowing loses nothing.
        settings.gif.delay = static_cast<std::int16_t>(delay.value);
    }
    if (const auto text = args.value("badge")) {
        // Whether badge N exists is known only once the artwork is loaded; loadChosenArtwork
        // checks that.
        const std::optional<avatar::BadgeChoice> badge = avatar::parseBadgeChoice(*text);
        if (!badge) return "--badge takes cycle, none or a badge's number, not '" + std::string(*text) + "'";
        settings.badge = *badge;
    }
    if (const auto folder = args.value("artwork")) {
        if (folder->empty()) return "the artwork folder name is empty";
        settings.artworkFolder = std::string(*folder);
    }
    return {};
}

std::unique_ptr<avatar::ArtworkFiles> loadChosenArtwork(const MakeSettings& settings, Console& console,
                                                        const avatar::ArtworkReport& report, int& status) {
    // Set first, so that the plain failure returns below end with 1; the usage errors replace it.
    status = kExitFailure;
    avatar::ArtworkSource source;
    // A folder wins over --size, which is then only compared with its frames below. Without a
    // folder, --size 200 is drawn, while --size 144 takes the same path as no --size.
    if (settings.artworkFolder) {
        source = {avatar::ArtworkSource::Kind::Folder, *settings.artworkFolder, 0};
    } else if (settings.size && *settings.size != panel::kPanelSize) {
        source = {avatar::ArtworkSource::Kind::Drawn, {}, *settings.size};
    } else {
        // The classic avatar is drawn from the program's img/, as the window draws it.
        const std::optional<std::string> folder = locateArtwork(console);
        if (!folder) return nullptr;
        source = {avatar::ArtworkSource::Kind::Program, *folder, panel::kPanelSize};
    }
    auto artwork = std::make_unique<avatar::ArtworkFiles>(source, report);
    if (const io::Failure failure = artwork->load()) {
        console.error(*failure);
        return nullptr;
    }
    const std::string size = std::to_string(artwork->size());
    // For example, --size 200 with a folder of 144 x 144 frames is refused, not scaled.
    if (settings.size && *settings.size != artwork->size()) {
        status = usageError(
            kName, "--size " + std::to_string(*settings.size) + " does not fit the artwork in " +
                       escapedName(*settings.artworkFolder) + ", whose frames are " + size + " x " + size);
        return nullptr;
    }
    // Badges count from 1: with 5 of them, 0 and 6 are refused. The cycle and none modes skip this
    // check.
    if (settings.badge.mode == avatar::BadgeChoice::Mode::One &&
        (settings.badge.badge < 1 || settings.badge.badge > artwork->badgeCount())) {
        const std::string count = std::to_string(artwork->badgeCount());
        status = usageError(kName, "--badge " + std::to_string(settings.badge.badge) + ": the artwork has " +
                                       (artwork->badgeCount() == 1 ? "1 badge" : count + " badges"));
        return nullptr;
    }
    status = kExitSuccess;
    return artwork;
}

}  // namespace vantrel::cli

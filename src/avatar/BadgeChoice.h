#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which badge each frame of an avatar shows: the badges in turn (the classic avatar), one badge
// on every frame, or none.
namespace vantrel::avatar {

struct BadgeChoice {
    enum class Mode { Cycle, One, None };
    Mode mode = Mode::Cycle;
    int badge = 1;  // with One: the badge, from 1
    friend bool operator==(const BadgeChoice&, const BadgeChoice&) = default;
};

// The badge frame `frame` (from 1) shows, from 1, of `badgeCount` badges; 0 for none. In turn,
// frame i shows badge ((i - 1) mod badgeCount) + 1. One badge beyond the count shows none
// (its file is missing).
inline int badgeOnFrame(const BadgeChoice& choice, int frame, int badgeCount) {
    if (choice.mode == BadgeChoice::Mode::None || badgeCount < 1) return 0;
    if (choice.mode == BadgeChoice::Mode::One) return choice.badge <= badgeCount ? choice.badge : 0;
    return (frame - 1) % badgeCount + 1;
}

// "none", "cycle" or a badge's number, as --badge takes it; nothing for another text.
inline std::optional<BadgeChoice> parseBadgeChoice(std::string_view text) {
    if (text == "none") return BadgeChoice{BadgeChoice::Mode::None, 1};
    if (text == "cycle") return BadgeChoice{};
    if (text.empty() || text.size() > 4 || text.front() == '0') return std::nullopt;
    int badge = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        badge = badge * 10 + (c - '0');
    }
    return BadgeChoice{BadgeChoice::Mode::One, badge};
}

}  // namespace vantrel::avatar

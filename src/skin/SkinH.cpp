// The skin component: reads the skin beside its own file and hands it, and the caption
// effect, to the program through the host interface. No exception leaves these functions.
#include "skin/SkinH.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "io/ReadFile.h"
#include "layout/ProgramFiles.h"
#include "skin/SkinData.h"
#include "skin/SkinHost.h"

namespace {

// What the caption effect starts with until SkinH_AdjustAero changes it.
constexpr int kDefaultSheen = 4;
constexpr int kDefaultGlowRadius = 6;
constexpr int kDefaultGlowStrength = 3;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct AeroSettings {
    int sheen = kDefaultSheen;
    int frost = 0;
    int glowRadius = kDefaultGlowRadius;
    int glowStrength = kDefaultGlowStrength;
    std::optional<std::uint32_t> glowColour;  // empty: the skin's own
    int textShadow = 0;
};

// The library's state; the program calls it from its GUI thread only.
struct State {
    std::optional<VantrelSkinLook> look;  // the attached skin
    AeroSettings aero;
    std::vector<std::int32_t> aeroWindows;
};

State& state() {
    static State instance;
    return instance;
}

const VantrelSkinHostV1* host() {
    // The program exports the query; any other process offers none.
    void* symbol = ::dlsym(RTLD_DEFAULT, VANTREL_SKIN_HOST_SYMBOL);
    if (!symbol) return nullptr;
    const auto query = reinterpret_cast<VantrelSkinHostQuery>(symbol);
    const auto* table = static_cast<const VantrelSkinHostV1*>(query(VANTREL_SKIN_HOST_VERSION));
    if (!table || table->version != VANTREL_SKIN_HOST_VERSION ||
        table->size < VANTREL_SKIN_HOST_V1_FIRST_SIZE)
        return nullptr;
    return table;
}

// The folder of the skin data, without a trailing slash: the one the program names, else
// the folder of this library's own file.
std::optional<std::string> skinFolder(const VantrelSkinHostV1& table) {
    if (table.size >= offsetof(VantrelSkinHostV1, skinFolder) + sizeof table.skinFolder && table.skinFolder) {
        char folder[PATH_MAX];
        if (table.skinFolder(folder, sizeof folder) == 0) return std::string(folder);
    }
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&SkinH_Attach), &info) == 0 || !info.dli_fname) return std::nullopt;
    const std::string file = info.dli_fname;
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::string(".");
    return file.substr(0, slash);
}

std::optional<std::vector<std::uint8_t>> readSkinFile(const std::string& path) {
    // Regular files only: the folder may be written by others, and a pipe or a device
    // put in the file's place must not hold up the program's start.
    std::vector<std::uint8_t> bytes;
    if (vantrel::io::readWholeFile(path, vantrel::skin::kMaxSkinFileSize, vantrel::io::Streams::Refuse,
                                   bytes))
        return std::nullopt;
    return bytes;
}

int clampTo(int value, int high) {
    return std::clamp(value, 0, high);
}

VantrelCaptionEffect captionEffect(const State& s) {
    VantrelCaptionEffect effect{};
    effect.size = sizeof effect;
    effect.sheen = s.aero.sheen;
    effect.frost = s.aero.frost;
    effect.glowRadius = s.aero.glowRadius;
    effect.glowStrength = s.aero.glowStrength;
    effect.glowColour = s.aero.glowColour.value_or(s.look ? s.look->glow : kWhite);
    effect.sheenColour = s.look ? s.look->sheen : kWhite;
    effect.textShadow = s.aero.textShadow;
    return effect;
}

bool pushEffect(const VantrelSkinHostV1& table, std::int32_t window) {
    const VantrelCaptionEffect effect = captionEffect(state());
    return table.setCaptionEffect(window, &effect) == 0;
}

}  // namespace

extern "C" int32_t SkinH_Attach(void) {
    try {
        const VantrelSkinHostV1* table = host();
        if (!table) return 0;
        const std::optional<std::string> folder = skinFolder(*table);
        if (!folder) return 0;
        const auto bytes = readSkinFile(*folder + "/" + std::string(vantrel::files::kSkinDataFile));
        if (!bytes) return 0;
        const vantrel::skin::SkinParseResult parsed = vantrel::skin::parseSkinData(*bytes);
        if (!parsed.look) return 0;
        if (table->setLook(&*parsed.look) != 0) return 0;
        State& s = state();
        s.look = parsed.look;
        // Windows that already carry the effect take the skin's colours.
        for (const std::int32_t window : s.aeroWindows) pushEffect(*table, window);
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" int32_t SkinH_SetAero(int32_t window) {
    try {
        const VantrelSkinHostV1* table = host();
        if (!table || !pushEffect(*table, window)) return 0;
        std::vector<std::int32_t>& windows = state().aeroWindows;
        if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" int32_t SkinH_AdjustAero(int32_t sheen, int32_t frost, int32_t glowRadius, int32_t glowStrength,
                                    int32_t glowRed, int32_t glowGreen, int32_t glowBlue, int32_t textShadow,
                                    int32_t /*reserved*/) {
    try {
        State& s = state();
        s.aero.sheen = clampTo(sheen, VANTREL_SKIN_STRENGTH_MAX);
        s.aero.frost = clampTo(frost, VANTREL_SKIN_STRENGTH_MAX);
        s.aero.glowRadius = clampTo(glowRadius, VANTREL_SKIN_GLOW_RADIUS_MAX);
        s.aero.glowStrength = clampTo(glowStrength, VANTREL_SKIN_STRENGTH_MAX);
        const int red = clampTo(glowRed, 255);
        const int green = clampTo(glowGreen, 255);
        const int blue = clampTo(glowBlue, 255);
        if (red == 0 && green == 0 && blue == 0) {
            s.aero.glowColour.reset();
        } else {
            s.aero.glowColour = static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
        }
        s.aero.textShadow = clampTo(textShadow, VANTREL_SKIN_TEXT_SHADOW_MAX);
        if (const VantrelSkinHostV1* table = host()) {
            for (const std::int32_t window : s.aeroWindows) pushEffect(*table, window);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

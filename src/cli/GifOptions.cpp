#include "cli/GifOptions.h"

#include <cstdint>
#include <optional>

#include "gif/LossyLzwEncoder.h"

namespace vantrel::cli {

namespace {

// Range of the 16-bit record fields (delays, loop count, logical size), which the file
// stores as unsigned 16-bit values.
constexpr std::uint32_t kMaxUnsigned16 = 65535;
// DisposalMethod: only its low three bits reach the file, so larger values would be
// silently changed; refuse them instead.
constexpr std::uint32_t kMaxDisposal = 7;

// The records (and the settings' delays) keep these fields as signed 16-bit; the composer
// writes them back as unsigned, so 40000 goes in as its two's-complement form and comes
// out as 40000.
std::int16_t asField16(std::uint32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The largest size limit: beyond any avatar, and far within 64 bits.
constexpr std::uint64_t kMaxSizeLimit = std::uint64_t{1} << 40;

// --max-size's SIZE: whole bytes, or whole KiB or MiB with K or M after them (as du and
// ls -h write sizes); nothing when the text is none of these or the size is 0.
std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
    if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
    if (unit != 1) text.remove_suffix(1);
    if (text.empty() || text.size() > 13) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > kMaxSizeLimit / unit) return std::nullopt;
    return value * unit;
}

}  // namespace

std::vector<OptionSpec> gifOptionSpecs(GifOptionsFor command) {
    // Each option, and whether it keeps an avatar's frames as they are drawn.
    struct Spec {
        OptionSpec option;
        bool forAvatars;
    };
    const Spec specs[] = {
        {{"delay", 0, OptionValue::Required, "CS",
          "delay of every frame but the last, in 1/100 s (default 10)"},
         false},
        {{"last-delay", 0, OptionValue::Required, "CS", "delay of the last frame, in 1/100 s (default 0)"},
         false},
        {{"no-loop", 0, OptionValue::None, {}, "play once: no looping extension"}, false},
        {{"loop-count", 0, OptionValue::Required, "N", "repetitions; 0 loops endlessly (default 0)"}, false},
        {{"dither",
          0,
          OptionValue::None,
          {},
          "fixed palette with ordered dithering instead of popular colours"},
         true},
        {{"interlace", 0, OptionValue::None, {}, "store every image interlaced"}, true},
        {{"quality", 0, OptionValue::Required, "Q",
          "classic (default) or high: one libimagequant palette for the whole animation", "classic high"},
         true},
        {{"optimize",
          0,
          OptionValue::None,
          {},
          "store only what changes from frame to frame (same pictures)"},
         true},
        {{"lossy", 0, OptionValue::Required, "N",
          "lossy LZW, 0 (exact, the default) to 200: near colours for fewer bytes"},
         true},
        {{"max-size", 0, OptionValue::Required, "SIZE",
          "with --quality high: the best quality within SIZE bytes (K: KiB, M: MiB)"},
         true},
        {{"comment", 0, OptionValue::Required, "TEXT", "comment on the animation (first 255 bytes kept)"},
         false},
        {{"frame-comment", 0, OptionValue::Required, "TEXT", "comment on every frame (first 255 bytes kept)"},
         false},
        {{"disposal", 0, OptionValue::Required, "N",
          "disposal method, 0..7: 0 none, 1 leave, 2 restore background, 3 restore previous"},
         false},
        {{"transparent", 0, OptionValue::None, {}, "mark palette index 0 of every frame transparent"}, false},
        {{"width", 0, OptionValue::Required, "W",
          "logical screen width; 0 takes the first frame's (default)"},
         false},
        {{"height", 0, OptionValue::Required, "H",
          "logical screen height; 0 takes the first frame's (default)"},
         false},
    };
    std::vector<OptionSpec> options;
    for (const Spec& spec : specs)
        if (command == GifOptionsFor::Animation || spec.forAvatars) options.push_back(spec.option);
    return options;
}

std::string applyGifOptions(const ParsedArgs& args, GifSettings& settings) {
    // Reads one bounded number option into its field; the first value that does not fit
    // sets `error` and stops the rest.
    std::string error;
    auto number = [&](std::string_view name, std::uint32_t max, auto&& store) {
        const auto text = args.value(name);
        if (!text || !error.empty()) return;
        const NumberOutcome parsed = parseWholeNumber(name, *text, max);
        if (!parsed.ok()) {
            error = parsed.error;
            return;
        }
        store(parsed.value);
    };

    if (args.has("no-loop") && args.has("loop-count")) {
        return "--no-loop and --loop-count exclude each other";
    }

    gif::AnimationInfo& animation = settings.animation;
    gif::FrameInfo& frame = settings.frame;
    number("delay", kMaxUnsigned16, [&](std::uint32_t v) { settings.delay = asField16(v); });
    number("last-delay", kMaxUnsigned16, [&](std::uint32_t v) { settings.lastDelay = asField16(v); });
    number("loop-count", kMaxUnsigned16, [&](std::uint32_t v) { animation.LoopCount = asField16(v); });
    number("disposal", kMaxDisposal,
           [&](std::uint32_t v) { frame.DisposalMethod = static_cast<std::uint8_t>(v); });
    number("width", kMaxUnsigned16, [&](std::uint32_t v) { animation.Width = asField16(v); });
    number("height", kMaxUnsigned16, [&](std::uint32_t v) { animation.Depth = asField16(v); });
    number("lossy", gif::kMaxLossy, [&](std::uint32_t v) { animation.Output.lossy = static_cast<int>(v); });
    if (!error.empty()) return error;

    if (const auto text = args.value("quality")) {
        if (*text == "high") {
            animation.Output.quality = gif::Quality::High;
        } else if (*text != "classic") {
            return "--quality takes classic or high, not '" + std::string(*text) + "'";
        }
    }
    // High quality keeps palette index 0 free, so there is no colour to mark transparent.
    if (animation.Output.quality == gif::Quality::High && args.has("transparent")) {
        return "--transparent needs --quality classic";
    }
    if (const auto text = args.value("max-size")) {
        const std::optional<std::uint64_t> size = parseSize(*text);
        if (!size)
            return "--max-size takes a size in bytes, or with K or M, not '" + std::string(*text) + "'";
        // The classic bytes are what they are; only the high quality has settings to lower.
        if (animation.Output.quality != gif::Quality::High) return "--max-size needs --quality high";
        animation.Output.maxBytes = *size;
    }
    animation.Output.optimize = args.has("optimize");
    animation.LOOP = !args.has("no-loop");
    animation.Interlace = args.has("interlace");
    if (const auto text = args.value("comment")) animation.exposition = std::string(*text);
    if (const auto text = args.value("frame-comment")) frame.exposition = std::string(*text);
    frame.Dithering = args.has("dither");
    frame.Transparency = args.has("transparent");
    return {};
}

}  // namespace vantrel::cli

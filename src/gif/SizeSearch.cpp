#include "gif/SizeSearch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/LossyLzwEncoder.h"
#include "gif/OutputShaping.h"
#include "gif/Parallel.h"
#include "gif/StreamWriter.h"

namespace vantrel::gif {

namespace {

// The settings the search goes through, from the least loss to the most: lossy LZW in
// steps of kLossyStep, then fewer colours at the most lossy LZW.
constexpr int kLossyStep = 2;
constexpr std::array kColourSteps{192, 144, 112, 88, 68, 52, 40, 30, 22, 16};
static_assert(kMaxLossy % kLossyStep == 0);

struct Setting {
    int lossy = 0;
    int colours = OutputOptions::kMaxColours;
};

std::vector<Setting> settingsFrom(const OutputOptions& base) {
    std::vector<Setting> settings{{base.lossy, base.colours}};
    for (int lossy = kLossyStep; lossy <= kMaxLossy; lossy += kLossyStep)
        if (lossy > base.lossy) settings.push_back({lossy, base.colours});
    const int lossy = std::max(base.lossy, kMaxLossy);
    for (const int colours : kColourSteps)
        if (colours < base.colours) settings.push_back({lossy, colours});
    return settings;
}

// The settings of one file to make, and what it came to.
struct Probe {
    std::size_t setting = 0;  // index in the order of settings
    Bytes file;
};

// Makes the files of the search, several side by side on the pool's workers (each part
// without the pool, as a task must not wait for others). The frames are quantized once
// for each number of colours, in a copy of the state of their own, and shared by the
// files of that number; the caller's state is left as it was but for its frames' palette,
// that of its own settings when it made a file at them.
class Trials {
public:
    Trials(ComposerState& state, WorkerPool* pool, std::vector<Setting>& settings)
        : m_state(state), m_pool(pool), m_settings(settings) {}

    // The files of `wanted` (indices of settings), made side by side.
    std::vector<Probe> make(const std::vector<std::size_t>& wanted) {
        // First the palettes that are missing, then the files.
        std::vector<int> palettes;
        for (const std::size_t i : wanted) {
            const int colours = m_settings[i].colours;
            if (!m_quantized.contains(colours) &&
                std::find(palettes.begin(), palettes.end(), colours) == palettes.end())
                palettes.push_back(colours);
        }
        // The caller's own number of colours quantizes its state; the others a copy each,
        // made before any is quantized.
        std::vector<std::unique_ptr<ComposerState>> made(palettes.size());
        for (std::size_t part = 0; part < palettes.size(); ++part)
            if (palettes[part] != m_state.output.colours) made[part] = std::make_unique<ComposerState>(m_state);
        sideBySide(palettes.size(), [&](std::size_t part) {
            ComposerState& target = made[part] ? *made[part] : m_state;
            target.output.colours = palettes[part];
            if (io::Failure refused = quantizeForOutput(target)) throw SizeSearchRefused{std::move(*refused)};
        });
        for (std::size_t part = 0; part < palettes.size(); ++part) {
            m_quantized.emplace(palettes[part], made[part] ? made[part].get() : &m_state);
            if (made[part]) m_copies.push_back(std::move(made[part]));
        }

        // Files made before (the same settings in another order) are not made again.
        std::vector<Probe> probes(wanted.size());
        std::vector<std::size_t> toMake;
        for (std::size_t part = 0; part < wanted.size(); ++part) {
            const Setting& setting = m_settings[wanted[part]];
            const auto made = m_made.find({setting.colours, setting.lossy});
            if (made != m_made.end()) {
                probes[part] = Probe{wanted[part], made->second};
            } else {
                toMake.push_back(part);
            }
        }
        sideBySide(toMake.size(), [&](std::size_t job) {
            const std::size_t part = toMake[job];
            const Setting& setting = m_settings[wanted[part]];
            const ComposerState& quantized = *m_quantized.at(setting.colours);
            // Lossy differences are made and encoded for their loss (gif/LossyDifference.h).
            std::optional<ComposerState> differenced = differenceForOutput(quantized, setting.lossy);
            std::optional<ComposerState> whole;
            if (!differenced) {
                whole.emplace(quantized);
                whole->output.lossy = setting.lossy;
            }
            MemorySink sink;
            // A memory sink fails only for want of memory.
            if (!writeGifStream(differenced ? *differenced : *whole, sink, nullptr)) throw std::bad_alloc();
            probes[part] = Probe{wanted[part], sink.take()};
        });
        for (const std::size_t part : toMake) {
            const Setting& setting = m_settings[wanted[part]];
            m_made.emplace(std::pair{setting.colours, setting.lossy}, probes[part].file);
        }
        m_count += static_cast<int>(toMake.size());
        return probes;
    }

    int count() const { return m_count; }

private:
    // Calls work(part) for parts 0..count-1 on the pool's workers and this thread; the
    // first exception thrown is thrown here once all are done.
    void sideBySide(std::size_t count, const std::function<void(std::size_t)>& work) {
        std::vector<std::exception_ptr> errors(count);
        const auto guarded = [&](std::size_t part) {
            try {
                work(part);
            } catch (...) {
                errors[part] = std::current_exception();
            }
        };
        if (m_pool != nullptr && count > 1) {
            m_pool->runParts(count, m_pool->maxThreads(), guarded);
        } else {
            for (std::size_t part = 0; part < count; ++part) guarded(part);
        }
        for (const std::exception_ptr& error : errors)
            if (error) std::rethrow_exception(error);
    }

    ComposerState& m_state;
    WorkerPool* m_pool;
    const std::vector<Setting>& m_settings;  // the caller's, which it may change between rounds
    std::map<int, ComposerState*> m_quantized;  // by number of colours
    std::vector<std::unique_ptr<ComposerState>> m_copies;
    std::map<std::pair<int, int>, Bytes> m_made;  // by colours and loss
    int m_count = 0;
};

// The most colours for a file that must come down to `share` of the size made at the
// settings asked for: on the benchmark's tuning photos, below about nine tenths fewer
// colours with less loss beat all of them with more loss (at 0.8 by 0.9 dB, at 0.66 by
// 3.6 dB), each share best served by about these.
int coloursFor(double share, int asked) {
    struct Step {
        double share;
        int colours;
    };
    constexpr std::array<Step, 6> kSteps{{{0.90, 255}, {0.83, 176}, {0.77, 112}, {0.70, 80}, {0.63, 48}, {0.0, 40}}};
    for (const Step& step : kSteps)
        if (share >= step.share) return std::min(asked, step.colours);
    return asked;
}

// Up to this many files a round, side by side, and so many rounds at most.
constexpr std::size_t kProbesPerRound = 4;
constexpr int kMostRounds = 4;
constexpr std::uint64_t kCloseEnough = 50;  // a fiftieth

// `count` indices spread evenly over (low, high], high included.
std::vector<std::size_t> spread(std::size_t low, std::size_t high, std::size_t count) {
    std::vector<std::size_t> out;
    const std::size_t gap = high - low;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::size_t at = low + (gap * i + count - 1) / count;
        if (at > low && at <= high && (out.empty() || out.back() != at)) out.push_back(at);
    }
    return out;
}

// Indices strictly between `low`, whose file of `lowBytes` is too large, and `high`, whose
// file of `highBytes` fits `limit`: round where a straight line between the two meets the
// limit, or all of them when there are few.
std::vector<std::size_t> around(std::size_t low, std::uint64_t lowBytes, std::size_t high, std::uint64_t highBytes,
                                std::uint64_t limit) {
    const std::size_t gap = high - low;
    if (gap <= kProbesPerRound + 1) return spread(low, high - 1, std::min(kProbesPerRound, gap - 1));
    const double share = lowBytes > highBytes
                             ? static_cast<double>(lowBytes - limit) / static_cast<double>(lowBytes - highBytes)
                             : 0.5;
    const double guess = static_cast<double>(low) + share * static_cast<double>(gap);
    const double step = std::max(1.0, static_cast<double>(gap) / 10.0);
    std::vector<std::size_t> out;
    for (const double offset : {-1.0, 0.0, 1.0, 2.0}) {
        const auto at = static_cast<std::size_t>(std::clamp(guess + offset * step, static_cast<double>(low + 1),
                                                            static_cast<double>(high - 1)));
        if (std::find(out.begin(), out.end(), at) == out.end()) out.push_back(at);
    }
    return out;
}
}  // namespace

SizeSearch searchSize(ComposerState& state, WorkerPool* pool, Bytes& out) {
    out.clear();
    const std::uint64_t limit = state.output.maxBytes;
    std::vector<Setting> settings = settingsFrom(state.output);
    Trials trials(state, pool, settings);
    SizeSearch result;
    std::optional<std::size_t> best;  // the first setting of `settings` known to fit
    std::map<std::size_t, std::uint64_t> sizes;  // of the settings of `settings` made
    const auto round = [&](const std::vector<std::size_t>& wanted) {
        for (Probe& probe : trials.make(wanted)) {
            const Setting& setting = settings[probe.setting];
            sizes[probe.setting] = probe.file.size();
            if (probe.file.size() <= limit) {
                if (!best || probe.setting < *best) {
                    best = probe.setting;
                    result = SizeSearch{true, probe.file.size(), setting.lossy, setting.colours, 0};
                    out = std::move(probe.file);
                }
            } else if (!result.fits && (result.bytes == 0 || probe.file.size() < result.bytes)) {
                result = SizeSearch{false, probe.file.size(), setting.lossy, setting.colours, 0};
            }
        }
    };
    const auto spreadRound = [&] {
        std::vector<std::size_t> first{0};
        for (const std::size_t at : spread(0, settings.size() - 1, kProbesPerRound - 1)) first.push_back(at);
        round(first);
    };

    // Supposing each setting makes a file no larger than the one before it, the first
    // that fits. The file at the settings asked for comes first, alone: when it does not
    // fit, the share of its size that the limit allows chooses the number of colours to
    // start from (coloursFor). Then a round at those colours spread over the order (the
    // last, smallest setting among them), then rounds round where the sizes on either side
    // of the limit say it is crossed.
    round({0});
    int rounds = 1;
    if (!best) {
        const int colours =
            coloursFor(static_cast<double>(limit) / static_cast<double>(sizes.at(0)), state.output.colours);
        if (colours < settings.front().colours) {
            OutputOptions fewer = state.output;
            fewer.colours = colours;
            settings = settingsFrom(fewer);
            sizes.clear();
            result = SizeSearch{};
        }
        spreadRound();
        ++rounds;
    }
    // A file within kCloseEnough of the limit is taken without looking further.
    for (; best && *best > 0 && rounds < kMostRounds && result.bytes < limit - limit / kCloseEnough; ++rounds) {
        // The last setting known too large: every one probed below the first that fits.
        const auto below = sizes.lower_bound(*best);
        if (below == sizes.begin()) break;
        const auto tooLarge = std::prev(below);
        if (*best - tooLarge->first <= 1) break;
        round(around(tooLarge->first, tooLarge->second, *best, sizes.at(*best), limit));
    }
    result.encodes = trials.count();
    return result;
}

io::Error sizeLimitMissed(std::uint64_t limit, std::uint64_t smallest) {
    return io::Error(io::Cause::SizeLimitMissed).with(std::to_string(limit)).with(std::to_string(smallest));
}

}  // namespace vantrel::gif

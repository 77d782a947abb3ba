#include "gif/SizeSearch.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "gif/LossyLzwEncoder.h"
#include "gif/OutputShaping.h"
#include "gif/StreamWriter.h"

namespace vantrel::gif {

namespace {

// The settings the search goes through, from the least loss to the most: lossy LZW in
// steps, then fewer colours at the most lossy LZW.
constexpr std::array kLossySteps{10, 20, 30, 45, 60, 80, 100, 125, 150, 175, 200};
constexpr std::array kColourSteps{192, 144, 112, 88, 68, 52, 40, 30, 22, 16};
static_assert(kLossySteps.back() == kMaxLossy);

struct Setting {
    int lossy = 0;
    int colours = OutputOptions::kMaxColours;
};

std::vector<Setting> settingsFrom(const OutputOptions& base) {
    std::vector<Setting> settings{{base.lossy, base.colours}};
    for (const int lossy : kLossySteps)
        if (lossy > base.lossy) settings.push_back({lossy, base.colours});
    const int lossy = std::max(base.lossy, kMaxLossy);
    for (const int colours : kColourSteps)
        if (colours < base.colours) settings.push_back({lossy, colours});
    return settings;
}

// Makes the files of the search, keeping the palette from one to the next while only the
// loss changes.
class Trials {
public:
    Trials(ComposerState& state, WorkerPool* pool) : m_state(state), m_pool(pool), m_base(state.output) {}
    ~Trials() { m_state.output = m_base; }
    Trials(const Trials&) = delete;
    Trials& operator=(const Trials&) = delete;

    // The file at `setting`.
    Bytes make(const Setting& setting) {
        ++m_count;
        if (setting.colours != m_colours) {
            m_state.output.colours = setting.colours;
            quantizeForOutput(m_state);
            m_colours = setting.colours;
        }
        // Lossy differences are made and encoded for their loss (gif/LossyDifference.h).
        m_state.output.lossy = setting.lossy;
        const std::optional<ComposerState> differenced = differenceForOutput(m_state);
        MemorySink sink;
        // A memory sink fails only for want of memory.
        if (!writeGifStream(differenced ? *differenced : m_state, sink, m_pool)) throw std::bad_alloc();
        return sink.take();
    }

    int count() const { return m_count; }

private:
    ComposerState& m_state;
    WorkerPool* m_pool;
    const OutputOptions m_base;
    int m_colours = -1;  // of the palette made last
    int m_count = 0;
};

}  // namespace

SizeSearch searchSize(ComposerState& state, WorkerPool* pool, Bytes& out) {
    out.clear();
    const std::uint64_t limit = state.output.maxBytes;
    const std::vector<Setting> settings = settingsFrom(state.output);
    Trials trials(state, pool);
    SizeSearch result;
    // The file of setting i, kept in `out` when it fits; the smallest noted.
    const auto fitsAt = [&](std::size_t i) {
        Bytes file = trials.make(settings[i]);
        if (!result.fits && (result.bytes == 0 || file.size() < result.bytes)) {
            result.bytes = file.size();
            result.lossy = settings[i].lossy;
            result.colours = settings[i].colours;
        }
        if (file.size() > limit) return false;
        result.fits = true;
        result.bytes = file.size();
        result.lossy = settings[i].lossy;
        result.colours = settings[i].colours;
        out = std::move(file);
        return true;
    };

    // The first setting that fits, supposing each makes a file no larger than the one
    // before: the first as the caller asked, the last as small as can be, then halves
    // of what lies between. The last file made that fits is always the best one yet.
    if (!fitsAt(0) && settings.size() > 1 && fitsAt(settings.size() - 1)) {
        std::size_t tooLarge = 0;
        std::size_t fitting = settings.size() - 1;
        while (fitting - tooLarge > 1) {
            const std::size_t middle = (tooLarge + fitting) / 2;
            if (fitsAt(middle)) {
                fitting = middle;
            } else {
                tooLarge = middle;
            }
        }
    }
    result.encodes = trials.count();
    return result;
}

std::string sizeLimitMissed(std::uint64_t limit, std::uint64_t smallest) {
    return "no setting makes the file " + std::to_string(limit) + " bytes or smaller: the smallest reached is " +
           std::to_string(smallest) + " bytes";
}

}  // namespace vantrel::gif

#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "gif/PaletteImage.h"
#include "picture/Image.h"
#include "picture/PixelView.h"

namespace vantrel::gif {

// The two reductions of a frame to 256 colours.
//
// Popular colours: each channel cut to its top four bits; the 256 most frequent of these
// colours, in the order of the classic exchange sort, become the palette; any further
// colour takes its nearest palette entry (lowest index among equal distances).
//
// Ordered dithering to the fixed 6 x 6 x 6 palette (levels 64, 96, ..., 224) with the
// 8 x 8 threshold matrix, its rows counted from the bottom row of the picture.
//
// Parts of a picture with coverage below 255 are rendered over black before either
// reduction, as on a freshly made bitmap.
enum class Reduction { PopularColours, OrderedDithering };

// A picture as a freshly made (black) bitmap shows it: coverage below 255 blends the
// colour over black, rounded to the nearest value.
inline std::uint8_t overBlack(std::uint8_t value, std::uint8_t coverage) {
    return static_cast<std::uint8_t>((value * coverage + 127) / 255);
}

enum class Threads { One, AsWorthwhile };

// Where the popular-colour reduction keeps its workspace (about 140 KiB): on the heap,
// taken by prepare(), or on the stack of the thread that calls run() (a worker thread,
// which has stack to spare and is better kept off the heap).
enum class Workspace { Heap, RunningThreadsStack };

class WorkerPool;

// A conversion whose memory is already taken (the palette image and the workspace), so
// that the colour work itself cannot fail and may run later, on another thread:
//
//     auto conversion = PreparedConversion::prepare(width, height, reduction);
//     if (!conversion) ...                   // no memory for the palette image
//     conversion->run(pixels, Threads::AsWorthwhile, &pool);   // pixels of width x height
//     PaletteImage image = conversion->take();
//
// A large frame may be worked on by several threads inside run(); the result is the same.
class PreparedConversion {
public:
    // Nothing for an empty size or when memory cannot be had.
    static std::optional<PreparedConversion> prepare(int width, int height, Reduction reduction,
                                                     Workspace workspace = Workspace::Heap);

    PreparedConversion(PreparedConversion&&) noexcept;
    PreparedConversion& operator=(PreparedConversion&&) noexcept;
    ~PreparedConversion();

    // Whether a frame of this size is large enough for run() to spread it over threads.
    static bool wantsThreads(int width, int height);

    // Threads::One keeps the work on the calling thread (a worker of a pool must ask for
    // that). Otherwise a large frame's rows are split among the pool's workers (the
    // process's without a pool) and the calling thread.
    void run(const picture::PixelView& pixels, Threads threads, WorkerPool* pool);
    const PaletteImage& image() const { return m_image; }
    PaletteImage take() { return std::move(m_image); }

    struct PopularWork;

private:
    PreparedConversion(PaletteImage image, Reduction reduction, std::unique_ptr<PopularWork> work);

    PaletteImage m_image;
    Reduction m_reduction;
    std::unique_ptr<PopularWork> m_work;  // popular colours with a workspace on the heap
};

// prepare() and run() in one; nothing when memory cannot be had or the picture is empty.
std::optional<PaletteImage> convertFrame(const picture::PixelView& pixels, Reduction reduction);

inline std::optional<PaletteImage> convertPopular(const picture::Image& picture) {
    return convertFrame(picture::viewOf(picture), Reduction::PopularColours);
}
inline std::optional<PaletteImage> convertDithered(const picture::Image& picture) {
    return convertFrame(picture::viewOf(picture), Reduction::OrderedDithering);
}

}  // namespace vantrel::gif

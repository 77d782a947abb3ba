#include "gif/GifMaker.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gif/FileIo.h"
#include "gif/FrameConversion.h"
#include "gif/LzwEncoder.h"
#include "gif/Parallel.h"
#include "gif/StreamWriter.h"
#include "gif/Texts.h"
#include "picture/BmpView.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"

namespace vantrel::gif {

namespace {

constexpr const char* kNotCreated = "对象还未创建";
constexpr const char* kNoSource = "没有指定载入文件路径和图片数据";
constexpr const char* kNotPictureData = "不是有效的图片数据";
constexpr const char* kNotAPicture = "读入图片文件失败";
constexpr const char* kBitmapMemoryError = "为位图分配内存失败";
constexpr const char* kRecordMemoryError = "为帧图片信息分配内存时出错";
constexpr const char* kNoFrames = "还没有加入任何图片";

// Picture data shorter than this cannot even hold the headers of a BMP file.
constexpr std::size_t kMinPictureData = 54;

FrameRecord makeRecord(const FrameInfo& info) {
    FrameRecord record;
    record.delay = static_cast<std::uint16_t>(info.DelayTime);
    record.left = info.Left;
    record.top = info.Top;
    record.disposal = info.DisposalMethod;
    record.transparency = info.Transparency;
    record.comment = std::string(untilZero(info.exposition).substr(0, kMaxCommentBytes));
    return record;
}

// A frame's picture as the conversion reads it, with whatever holds its pixels: the
// file's bytes (an uncompressed 24-bit BMP is read where it lies) or a decoded picture.
struct FrameSource {
    FileContents file;
    Bytes copy;  // picture data of the caller's, kept for a conversion that runs later
    std::optional<picture::Image> picture;
    std::optional<picture::DecodeCause> refusal;  // why the bytes gave no picture
    picture::PixelView pixels;
};

// Reads and decodes one frame's picture; on failure `error` says why. `stage` names what
// a lack of memory would mean at each step.
bool loadFrame(std::optional<std::string_view> path, ByteView data, FrameSource& source, std::string& error,
               const char*& stage) {
    ByteView bytes = data;
    if (path) {
        stage = kReadMemoryError;  // source.file may hold a block to read into again
        if (!readPictureFile(*path, source.file, error, &sharedWorkers())) return false;
        bytes = source.file.bytes();
    }
    stage = kNotAPicture;
    if (picture::sniffFormat(bytes) == picture::PictureFormat::Bmp) {
        if (const auto view = picture::viewBmp24(bytes)) {
            // The usual frame file: the file's bytes are all the picture memory it takes.
            source.pixels = *view;
            return true;
        }
    }
    picture::Decoded decoded = picture::decodePictureWithReason(bytes);
    if (!decoded) source.refusal = decoded.cause();
    source.picture = std::move(decoded).take();
    source.file.release();  // before the palette image takes its memory
    if (!source.picture || source.picture->empty()) {
        error = kNotAPicture;
        return false;
    }
    source.pixels = picture::viewOf(*source.picture);
    return true;
}

// The caller's picture data may go when AddFrame returns: a conversion that runs later
// reads a copy, unless it reads a decoded picture. False when there is no memory for one
// (the conversion then runs at once).
bool keepOwnCopy(FrameSource& source, ByteView data) {
    if (source.picture) return true;
    try {
        source.copy.assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    source.pixels.pixels = source.copy.data() + (source.pixels.pixels - data.data());
    return true;
}

// A large picture's memory is given back by a worker, as giving back many pages stalls
// the giver for a while; the caller goes on. Small ones go at once.
constexpr std::size_t kReleaseAsideBytes = std::size_t{1} << 20;

void releaseAside(FrameSource&& source, WorkerPool* pool) {
    std::size_t bytes = source.file.bytes().size() + source.copy.size();
    if (source.picture)
        bytes += source.picture->rowBytes() * static_cast<std::size_t>(source.picture->height());
    if (pool != nullptr && bytes >= kReleaseAsideBytes) {
        auto* const aside = new (std::nothrow) FrameSource(std::move(source));
        if (aside != nullptr) {
            if (!pool->post([aside] { delete aside; })) delete aside;
            return;
        }
    }
    const FrameSource gone(std::move(source));
}

// Frames are converted on worker threads while the caller goes on. Four frames per worker,
// or this many pixels, at most wait, run or wait to be stored at a time (enough that the
// caller, reading the next files, seldom waits); large frames are converted at once, their
// rows split among the workers.
constexpr std::size_t kMaxPixelsInFlight = std::size_t{1} << 21;
constexpr std::size_t kFramesInFlightPerWorker = 4;

}  // namespace

// A frame whose conversion was handed to a worker.
struct GifMaker::PendingFrame {
    FrameRecord record;
    std::optional<PreparedConversion> conversion;
    FrameSource source;
    // The image data, encoded ahead on the worker into room taken by the owner, with the
    // interlace flag of the state (which stays until every pending frame is stored).
    std::unique_ptr<MemorySink> encoded;
    bool encodedWhole = false;  // the data is all there (its room is never too small)
    bool done = false;          // guarded by Workers::mutex
};

// The frames handed to the worker threads, oldest first.
struct GifMaker::Workers {
    Workers() { spareFiles.reserve(kMaxSpareFiles); }
    // Every conversion handed out ends before its frame goes.
    ~Workers() {
        std::unique_lock lock(mutex);
        for (const auto& frame : pending) finished.wait(lock, [&] { return frame->done; });
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    std::size_t pixelsInFlight() const {
        std::size_t pixels = 0;
        for (const auto& frame : pending) {
            pixels += frame->source.pixels.pixelCount();
        }
        return pixels;
    }

    // Keeps the block of a converted frame's file for the next file to be read into.
    void recycle(FileContents&& file) {
        if (spareFiles.size() < kMaxSpareFiles && file.bytes().size() <= kMaxSpareFileBytes) {
            spareFiles.push_back(std::move(file));  // room was reserved
        }
    }
    FileContents spareFile() {
        if (spareFiles.empty()) return {};
        FileContents file = std::move(spareFiles.back());
        spareFiles.pop_back();
        return file;
    }

    // Gives the frame room for its image data, to be encoded with its conversion, while
    // the encoded data kept stays within bounds; memory that cannot be had is no failure
    // (the data is then encoded when the file is written).
    void encodeAhead(PendingFrame& frame) {
        const std::size_t room = LzwEncoder::maxImageDataBytes(frame.source.pixels.pixelCount());
        if (encodedBytes + room > kMaxEncodedBytes) return;
        try {
            auto sink = std::make_unique<MemorySink>();
            sink->reserve(room);
            frame.encoded = std::move(sink);
        } catch (const std::bad_alloc&) {
            return;
        }
        encodedBytes += room;
    }
    // The encoded image data of a converted frame. Its block keeps the room it was given:
    // the part never written takes no memory, and copying it into a smaller block would
    // cost more than it saves.
    EncodedImage keep(PendingFrame& frame, bool interlace) {
        if (!frame.encoded) return {};
        const std::size_t room = LzwEncoder::maxImageDataBytes(frame.source.pixels.pixelCount());
        encodedBytes -= room;
        if (!frame.encodedWhole) return {};
        EncodedImage image{frame.encoded->take(), interlace};
        encodedBytes += image.data.capacity();
        return image;
    }

    static constexpr std::size_t kMaxEncodedBytes = std::size_t{64} << 20;
    static constexpr std::size_t kMaxSpareFiles = 4;
    static constexpr std::size_t kMaxSpareFileBytes = std::size_t{4} << 20;

    std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::unique_ptr<PendingFrame>> pending;
    std::vector<FileContents> spareFiles;  // the owner's only
    std::size_t encodedBytes = 0;          // encoded ahead and kept, or room for it
};

GifMaker::GifMaker() = default;

GifMaker::~GifMaker() {
    m_workers.reset();  // waits for every conversion still running
}

GifMaker::GifMaker(GifMaker&& other) noexcept
    : m_state(std::move(other.m_state)), m_workers(std::move(other.m_workers)) {}

GifMaker& GifMaker::operator=(GifMaker&& other) noexcept {
    if (this != &other) {
        m_workers.reset();
        m_state = std::move(other.m_state);
        m_workers = std::move(other.m_workers);
    }
    return *this;
}

GifMaker::Workers* GifMaker::workers() {
    if (!m_workers) {
        try {
            m_workers = std::make_unique<Workers>();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return m_workers.get();
}

void GifMaker::collectFinished() {
    Workers& workers = *m_workers;
    while (!workers.pending.empty()) {
        {
            const std::lock_guard lock(workers.mutex);
            if (!workers.pending.front()->done) return;
        }
        settle(workers.pending.size() - 1);
    }
}

void GifMaker::settle(std::size_t keep) const {
    if (!m_workers) return;
    Workers& workers = *m_workers;
    while (workers.pending.size() > keep) {
        PendingFrame& frame = *workers.pending.front();
        {
            std::unique_lock lock(workers.mutex);
            workers.finished.wait(lock, [&] { return frame.done; });
        }
        // Room for every pending frame was made when it was added.
        m_state->frames.push_back(Frame{std::move(frame.record), frame.conversion->take(),
                                        workers.keep(frame, m_state->interlace)});
        workers.recycle(std::move(frame.source.file));
        workers.pending.pop_front();
    }
}

bool GifMaker::Create(const AnimationInfo& info) {
    try {
        std::string comment(untilZero(info.exposition));
        if (m_state) {
            Reset();
        } else {
            m_state = std::make_unique<ComposerState>();
        }
        m_state->logicalWidth = static_cast<std::uint16_t>(info.Width);
        m_state->logicalHeight = static_cast<std::uint16_t>(info.Depth);
        m_state->loop = info.LOOP;
        m_state->loopCount = static_cast<std::uint16_t>(info.LoopCount);
        m_state->interlace = info.Interlace;
        m_state->comment = std::move(comment);
    } catch (const std::bad_alloc&) {
        // No memory for the state itself: the GifMaker stays (or becomes) empty.
        m_state.reset();
        return false;
    }
    return true;
}

void GifMaker::Clear() {
    m_workers.reset();
    m_state.reset();
}

void GifMaker::Reset() {
    if (!m_state) return;
    settle();
    m_state->frames.clear();
    m_state->frames.shrink_to_fit();
    if (m_workers) m_workers->encodedBytes = 0;
    m_state->logicalWidth = 0;
    m_state->logicalHeight = 0;
    m_state->loop = true;
    m_state->loopCount = 0;
    m_state->comment.clear();
}

bool GifMaker::AddFrame(const FrameInfo& info, std::optional<std::string_view> path,
                        std::optional<ByteView> data) {
    if (!m_state) return false;
    ComposerState& state = *m_state;
    state.lastDecodeCause.reset();
    if (!path && !data) {
        state.lastError = kNoSource;
        return false;
    }
    if (!path && data->size() < kMinPictureData) {
        state.lastError = kNotPictureData;
        return false;
    }
    state.lastError.clear();

    const char* stage = kUnknownError;
    WorkerPool& pool = sharedWorkers();
    const Reduction reduction = info.Dithering ? Reduction::OrderedDithering : Reduction::PopularColours;
    Workers* const workers = this->workers();
    if (workers != nullptr) collectFinished();
    const std::size_t pendingCount = workers != nullptr ? workers->pending.size() : 0;
    int width = 0;
    int height = 0;
    try {
        std::string error;
        auto frame = std::make_unique<PendingFrame>();
        FrameSource& source = frame->source;
        if (path && workers != nullptr) source.file = workers->spareFile();
        if (!loadFrame(path, data.value_or(ByteView{}), source, error, stage)) {
            state.lastError = std::move(error);
            state.lastDecodeCause = source.refusal;
            return false;
        }
        width = source.pixels.width;
        height = source.pixels.height;
        // A large frame, or one without workers, is converted now; its rows are still
        // split among the workers.
        const bool now = workers == nullptr || PreparedConversion::wantsThreads(width, height) ||
                         (!path && !keepOwnCopy(source, *data));
        stage = kBitmapMemoryError;
        frame->conversion = PreparedConversion::prepare(
            width, height, reduction, now ? Workspace::Heap : Workspace::RunningThreadsStack);
        if (!frame->conversion) {
            state.lastError = kBitmapMemoryError;
            return false;
        }
        stage = kRecordMemoryError;
        frame->record = makeRecord(info);
        // Room for this frame and those in flight, so that storing them later cannot fail;
        // grown by half again each time, not frame by frame.
        const std::size_t needed = state.frames.size() + pendingCount + 1;
        if (state.frames.capacity() < needed)
            state.frames.reserve(std::max(needed, state.frames.capacity() * 3 / 2));

        if (now) {
            frame->conversion->run(source.pixels, Threads::AsWorthwhile, &pool);
            releaseAside(std::move(frame->source), &pool);
            if (pendingCount == 0) {
                state.frames.push_back(Frame{std::move(frame->record), frame->conversion->take()});
            } else {
                frame->done = true;
                workers->pending.push_back(std::move(frame));
            }
        } else {
            // Room for this frame among those in flight: the oldest are waited for first.
            const std::size_t maxFrames =
                kFramesInFlightPerWorker * static_cast<std::size_t>(std::max(1, pool.maxThreads()));
            while (!workers->pending.empty() &&
                   (workers->pending.size() >= maxFrames ||
                    workers->pixelsInFlight() + source.pixels.pixelCount() > kMaxPixelsInFlight)) {
                settle(workers->pending.size() - 1);
            }
            workers->encodeAhead(*frame);
            PendingFrame* const job = frame.get();
            workers->pending.push_back(std::move(frame));
            Workers* const owner = workers;
            // The worker takes no memory: the picture's memory is released by the owner.
            const auto convert = [owner, job, interlace = state.interlace] {
                job->conversion->run(job->source.pixels, Threads::One, nullptr);
                if (job->encoded) {
                    job->encodedWhole = encodeImageData(job->conversion->image(), interlace, *job->encoded);
                }
                // Notified under the lock: once it is released, the owner may end.
                const std::lock_guard lock(owner->mutex);
                job->done = true;
                owner->finished.notify_all();
            };
            if (!pool.post(convert)) convert();
        }
    } catch (const std::bad_alloc&) {
        state.lastError = stage;
        return false;
    } catch (const std::exception&) {
        state.lastError = kUnknownError;
        return false;
    }

    if (state.frames.size() + (workers != nullptr ? workers->pending.size() : 0) == 1) {
        if (state.logicalWidth == 0) state.logicalWidth = static_cast<std::uint16_t>(width);
        if (state.logicalHeight == 0) state.logicalHeight = static_cast<std::uint16_t>(height);
    }
    return true;
}

// What SaveGif and WriteGif share: nothing is written without frames, the error text is
// cleared first and set on failure, and running out of memory or any other exception is
// reported, not thrown. `write` returns nothing on success, else the failure's text.
template <class Write>
bool writeAnimation(ComposerState& state, Write&& write) {
    if (state.frames.empty()) {
        state.lastError = kNoFrames;
        return false;
    }
    state.lastError.clear();
    try {
        std::optional<std::string> error = write();
        if (!error) return true;
        state.lastError = error->empty() ? std::string(kUnknownError) : error->substr(0, kMaxErrorBytes);
    } catch (const std::bad_alloc&) {
        state.lastError = systemErrorText(ENOMEM);
    } catch (const std::exception&) {
        state.lastError = kUnknownError;
    }
    return false;
}

bool GifMaker::SaveGif(std::string_view path) {
    if (!m_state) return false;
    settle();
    ComposerState& state = *m_state;
    return writeAnimation(state, [&]() -> std::optional<std::string> {
        WorkerPool* const pool = &sharedWorkers();
        const auto write = [&state, pool](OutputSink& sink) { return writeGifStream(state, sink, pool); };
        std::string error;
        if (writeFileSafely(path, write, error, pool)) return std::nullopt;
        return error;
    });
}

bool GifMaker::WriteGif(OutputSink& sink) {
    if (!m_state) return false;
    settle();
    ComposerState& state = *m_state;
    return writeAnimation(state, [&]() -> std::optional<std::string> {
        if (writeGifStream(state, sink, &sharedWorkers())) return std::nullopt;
        return sink.errorText();
    });
}

std::optional<picture::DecodeCause> GifMaker::lastDecodeCause() const {
    return m_state ? m_state->lastDecodeCause : std::nullopt;
}

std::string GifMaker::GetError() const {
    try {
        return m_state ? m_state->lastError : std::string(kNotCreated);
    } catch (const std::bad_alloc&) {
        return {};  // no memory even for a copy of the text
    }
}

std::size_t GifMaker::frameCount() const {
    if (!m_state) return 0;
    settle();
    return m_state->frames.size();
}

const ComposerState* GifMaker::state() const {
    if (m_state) settle();
    return m_state.get();
}

}  // namespace vantrel::gif

#include "gif/GifMaker.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gif/FrameConversion.h"
#include "gif/InFlight.h"
#include "gif/LzwEncoder.h"
#include "gif/OrderedQueue.h"
#include "gif/OutputShaping.h"
#include "gif/Parallel.h"
#include "gif/QuantizedConversion.h"
#include "gif/SizeSearch.h"
#include "gif/StreamWriter.h"
#include "gif/Texts.h"
#include "gif/WriteBehind.h"
#include "io/ErrorText.h"
#include "io/SafeWrite.h"
#include "io/SystemError.h"
#include "picture/BmpView.h"
#include "picture/Decode.h"
#include "picture/PictureRead.h"
#include "picture/Sniff.h"

namespace vantrel::gif {

namespace {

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
    io::FileContents file;
    Bytes copy;  // picture data of the caller's, kept for a conversion that runs later
    std::optional<picture::Image> picture;
    picture::PixelView pixels;
};

// Reads and decodes one frame's picture; on failure `error` says why. `stage` names what
// a lack of memory would mean at each step.
bool readAndDecode(std::optional<std::string_view> path, ByteView data, FrameSource& source, io::Error& error,
                   io::Cause& stage) {
    ByteView bytes = data;
    if (path) {
        stage = io::Cause::ReadMemory;  // source.file may hold a block to read into again
        PoolHelpers helpers(sharedWorkers());
        if (io::Failure failed =
                picture::readPictureFile(*path, source.file, io::Streams::ReadToEnd, &helpers)) {
            error = std::move(*failed);
            return false;
        }
        bytes = source.file.bytes();
    }
    stage = io::Cause::NotAPicture;
    if (picture::sniffFormat(bytes) == picture::PictureFormat::Bmp) {
        if (const auto view = picture::viewBmp24(bytes)) {
            // The usual frame file: the file's bytes are all the picture memory it takes.
            source.pixels = *view;
            return true;
        }
    }
    picture::Decoded decoded = picture::decodePictureWithReason(bytes);
    io::Error refusal = decoded ? io::Error() : decoded.error();
    source.picture = std::move(decoded).take();
    source.file.release();  // before the palette image takes its memory
    if (!source.picture || source.picture->empty()) {
        error = io::Error(io::Cause::NotAPicture);
        if (!source.picture) error.because(std::move(refusal));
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
// within the budget of kMaxBytesInFlight, at most wait, run or wait to be stored at a time;
// large frames are converted at once, their rows split among the workers.
constexpr std::size_t kFramesInFlightPerWorker = 4;

}  // namespace

namespace {

// The most the frames of one animation keep between AddFrame and the save: their encoded
// image data, or the palette indices of those not encoded yet. A frame that would go past
// it is refused (kAnimationTooLarge), so forty small files that each state 16384 x 4096
// pixels cannot take 2.7 GiB.
constexpr std::size_t kMaxKeptFrameBytes = std::size_t{1} << 30;

// What the stored frames keep.
std::size_t keptBytes(const ComposerState& state) {
    std::size_t bytes = 0;
    for (const Frame& frame : state.frames)
        bytes += frame.image.indices.capacity() + frame.encoded.data.capacity() + frame.truecolour.capacity();
    return bytes;
}

// A frame keeps only what the save needs: once its image data is encoded (ahead, or here
// for a frame `encodeNow`), its palette indices go; the size and colours stay for the
// headers. A frame whose data cannot be encoded now keeps its indices, to be encoded when
// the file is written. The output modes work on the pixels as the file is written: a
// high-quality frame keeps its full colours, and differencing every frame's indices.
void keepOnlyImageData(Frame& frame, const ComposerState& state, bool encodeNow) {
    if (!frame.truecolour.empty() || state.output.optimize || state.output.lossy > 0) return;
    const bool interlace = state.interlace;
    if (frame.encoded.data.empty()) {
        if (!encodeNow) return;
        try {
            MemorySink sink;
            if (!encodeImageData(frame.image, interlace, sink)) return;
            Bytes data = sink.take();
            data.shrink_to_fit();
            frame.encoded = EncodedImage{std::move(data), interlace};
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    std::vector<std::uint8_t>().swap(frame.image.indices);
}

}  // namespace

// A frame on its way through the conversion: made by AddFrame, converted by a worker (or
// at once), stored in order by the owner.
struct GifMaker::PendingFrame {
    FrameRecord record;
    std::optional<PreparedConversion> conversion;
    FrameSource source;
    // The image data, encoded ahead on the worker into room taken by the owner, with the
    // interlace flag of the state (which stays until every pending frame is stored).
    std::unique_ptr<MemorySink> encoded;
    bool encodedWhole = false;   // the data is all there (its room is never too small)
    bool interlace = false;      // the state's, for the worker
    std::size_t index = 0;       // in the queue of the frames handed to the workers
    bool convertAtOnce = false;  // on the caller's thread (its rows split among the workers)
    // High quality: the frame as it is stored, with its full-colour pixels and no conversion;
    // its colours come when the animation's one palette is made, as it is written.
    std::optional<Frame> kept;

    // The most the frame keeps once stored: its palette indices, or its full colours.
    std::size_t keptBytes() const { return kept ? kept->truecolour.size() : source.pixels.pixelCount(); }

    // The frame as it is stored, with the image data encoded ahead, if any.
    Frame take(EncodedImage encoded) {
        if (kept) {
            kept->record = std::move(record);
            return std::move(*kept);
        }
        return Frame{std::move(record), conversion->take(), std::move(encoded)};
    }
};

// The frames handed to the worker threads, in the order they were added.
struct GifMaker::Workers {
    explicit Workers(std::size_t maxFrames) : queue(maxFrames, kMaxBytesInFlight) {
        spareFiles.reserve(kMaxSpareFiles);
    }
    // Every conversion handed out ends before its frame goes.
    ~Workers() {
        while (!queue.empty()) queue.take();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Keeps the block of a converted frame's file for the next file to be read into.
    void recycle(io::FileContents&& file) {
        if (spareFiles.size() < kMaxSpareFiles && file.bytes().size() <= kMaxSpareFileBytes) {
            spareFiles.push_back(std::move(file));  // room was reserved
        }
    }
    io::FileContents spareFile() {
        if (spareFiles.empty()) return {};
        io::FileContents file = std::move(spareFiles.back());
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

    // Pushed by the workers, taken by the owner; a frame converted at once goes through
    // it too, so that the frames are stored in the order they were added.
    OrderedQueue<std::unique_ptr<PendingFrame>> queue;
    std::vector<io::FileContents> spareFiles;  // the owner's only
    std::size_t encodedBytes = 0;              // encoded ahead and kept, or room for it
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
            const std::size_t maxFrames = kFramesInFlightPerWorker *
                                          static_cast<std::size_t>(std::max(1, sharedWorkers().maxThreads()));
            m_workers = std::make_unique<Workers>(maxFrames);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return m_workers.get();
}

std::size_t GifMaker::framesInFlight() const {
    return m_workers ? m_workers->queue.size() : 0;
}

void GifMaker::store(PendingFrame& frame) {
    // Room for every frame in flight was made when it was added.
    Frame stored = frame.take(m_workers->keep(frame, m_state->interlace));
    // A large frame is converted at once and was not encoded ahead: it is encoded here.
    keepOnlyImageData(stored, *m_state, frame.convertAtOnce);
    m_state->frames.push_back(std::move(stored));
    m_workers->recycle(std::move(frame.source.file));
}

void GifMaker::storeFinished() {
    if (!m_workers) return;
    while (std::optional<std::unique_ptr<PendingFrame>> frame = m_workers->queue.tryTake()) store(**frame);
}

void GifMaker::settle() {
    if (!m_workers) return;
    while (!m_workers->queue.empty()) store(*m_workers->queue.take());
}

void GifMaker::makeRoomFor(std::size_t cost) {
    while (!m_workers->queue.hasRoomFor(cost)) store(*m_workers->queue.take());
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
        m_state->output = info.Output;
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

std::optional<io::Cause> GifMaker::refuseSource(std::optional<std::string_view> path,
                                                std::optional<ByteView> data) {
    if (!path && !data) return io::Cause::NoSource;
    if (!path && data->size() < kMinPictureData) return io::Cause::NotPictureData;
    return std::nullopt;
}

std::unique_ptr<GifMaker::PendingFrame> GifMaker::loadFrame(const FrameInfo& info,
                                                            std::optional<std::string_view> path,
                                                            std::optional<ByteView> data, io::Cause& stage) {
    ComposerState& state = *m_state;
    Workers* const workers = this->workers();
    storeFinished();  // their files' blocks may serve this one
    auto frame = std::make_unique<PendingFrame>();
    FrameSource& source = frame->source;
    if (path && workers != nullptr) source.file = workers->spareFile();
    io::Error error;
    if (!readAndDecode(path, data.value_or(ByteView{}), source, error, stage)) {
        if (error.cause() == io::Cause::NotAPicture && error.reason())
            state.lastDecodeCause = error.reason()->cause();
        state.lastError = std::move(error);
        return nullptr;
    }
    const int width = source.pixels.width;
    const int height = source.pixels.height;
    stage = io::Cause::BitmapMemory;
    if (state.output.quality == Quality::High) {
        // The colour work waits for the whole animation, which shares one palette.
        frame->kept = Frame{.record = {},
                            .image = {},
                            .encoded = {},
                            .truecolour = truecolourPixels(source.pixels),
                            .dithered = info.Dithering,
                            .globalColours = true};
        frame->kept->image.width = width;
        frame->kept->image.height = height;
        frame->convertAtOnce = true;
    } else {
        // A large frame, or one without workers, is converted at once; its rows are still
        // split among the workers.
        frame->convertAtOnce = workers == nullptr || PreparedConversion::wantsThreads(width, height) ||
                               (!path && !keepOwnCopy(source, *data));
        const Reduction reduction = info.Dithering ? Reduction::OrderedDithering : Reduction::PopularColours;
        frame->conversion = PreparedConversion::prepare(
            width, height, reduction,
            frame->convertAtOnce ? Workspace::Heap : Workspace::RunningThreadsStack);
        if (!frame->conversion) {
            state.lastError = io::Error(io::Cause::BitmapMemory);
            return nullptr;
        }
    }
    stage = io::Cause::RecordMemory;
    frame->record = makeRecord(info);
    // Room for this frame and those in flight, so that storing them later cannot fail;
    // grown by half again each time, not frame by frame.
    const std::size_t needed = state.frames.size() + framesInFlight() + 1;
    if (state.frames.capacity() < needed)
        state.frames.reserve(std::max(needed, state.frames.capacity() * 3 / 2));
    return frame;
}

void GifMaker::handOver(std::unique_ptr<PendingFrame> frame) {
    WorkerPool& pool = sharedWorkers();
    if (frame->convertAtOnce) {
        if (frame->conversion) frame->conversion->run(frame->source.pixels, Threads::AsWorthwhile, &pool);
        releaseAside(std::move(frame->source), &pool);
        if (framesInFlight() == 0) {
            Frame stored = frame->take({});
            keepOnlyImageData(stored, *m_state, true);
            m_state->frames.push_back(std::move(stored));
            return;
        }
        // Behind the frames in flight; its picture is gone already, so it costs nothing.
        makeRoomFor(0);
        m_workers->queue.push(m_workers->queue.admit(0), std::move(frame));
        return;
    }
    // Room for this frame among those in flight: the oldest are stored first.
    const std::size_t cost = pictureBytesInFlight(frame->source.pixels.pixelCount());
    makeRoomFor(cost);
    // Lossy LZW encodes as the file is written.
    if (m_state->output.lossy == 0) m_workers->encodeAhead(*frame);
    frame->index = m_workers->queue.admit(cost);
    frame->interlace = m_state->interlace;
    // The worker owns the frame until it pushes it, and takes no memory nor gives any
    // back (the task holds two pointers, which need none): the picture's memory is
    // released by the owner, once it has taken the frame back.
    PendingFrame* const job = frame.release();
    Workers* const workers = m_workers.get();
    const auto convert = [workers, job] {
        job->conversion->run(job->source.pixels, Threads::One, nullptr);
        if (job->encoded)
            job->encodedWhole = encodeImageData(job->conversion->image(), job->interlace, *job->encoded);
        workers->queue.push(job->index, std::unique_ptr<PendingFrame>(job));
    };
    bool posted = false;
    try {
        posted = pool.post(convert);
    } catch (const std::bad_alloc&) {
        // No memory for the task: done here, as without workers.
    }
    if (!posted) convert();
}

bool GifMaker::AddFrame(const FrameInfo& info, std::optional<std::string_view> path,
                        std::optional<ByteView> data) {
    if (!m_state) return false;
    ComposerState& state = *m_state;
    state.lastDecodeCause.reset();
    if (const std::optional<io::Cause> refusal = refuseSource(path, data)) {
        state.lastError = io::Error(*refusal);
        return false;
    }
    state.lastError.reset();

    io::Cause stage = io::Cause::Unknown;  // what a lack of memory means at each step
    int width = 0;
    int height = 0;
    try {
        std::unique_ptr<PendingFrame> frame = loadFrame(info, path, data, stage);
        if (!frame) return false;
        width = frame->source.pixels.width;
        height = frame->source.pixels.height;
        // At most its palette indices (or its full colours) stay until its image data is encoded.
        if (keptBytes(state) + frame->keptBytes() > kMaxKeptFrameBytes) {
            state.lastError = io::Error(io::Cause::AnimationTooLarge);
            return false;
        }
        handOver(std::move(frame));
    } catch (const std::bad_alloc&) {
        state.lastError = io::Error(stage);
        return false;
    } catch (const std::exception&) {
        state.lastError = io::Error(io::Cause::Unknown);
        return false;
    }

    if (state.frames.size() + framesInFlight() == 1) {
        if (state.logicalWidth == 0) state.logicalWidth = static_cast<std::uint16_t>(width);
        if (state.logicalHeight == 0) state.logicalHeight = static_cast<std::uint16_t>(height);
    }
    return true;
}

// What SaveGif and WriteGif share: nothing is written without frames, the error is
// cleared first and set on failure, and running out of memory or any other exception is
// reported, not thrown. `write` returns nothing on success, else why it failed.
template <class Write>
bool writeAnimation(ComposerState& state, Write&& write) {
    if (state.frames.empty()) {
        state.lastError = io::Error(io::Cause::NoFrames);
        return false;
    }
    state.lastError.reset();
    try {
        io::Failure error = write();
        if (!error) return true;
        state.lastError = std::move(*error);
    } catch (const std::bad_alloc&) {
        state.lastError = io::Error::system(ENOMEM);
    } catch (const std::exception&) {
        state.lastError = io::Error(io::Cause::Unknown);
    }
    return false;
}

bool GifMaker::SaveGif(std::string_view path) {
    return SaveGif(path, io::LinkAtTarget::WriteThrough);
}

bool GifMaker::SaveGif(std::string_view path, io::LinkAtTarget links) {
    if (!m_state) return false;
    settle();
    ComposerState& state = *m_state;
    // The file is opened only when there is something to write.
    return writeAnimation(state, [&]() -> io::Failure {
        // The file is written on a worker while the stream is being made.
        const auto write = [this, &state](OutputSink& file) {
            WriteBehind behind(file, &sharedWorkers());
            if (!WriteGif(behind)) return false;
            if (behind.finish()) return true;
            // The stream was made but not all of it written: the writer says why.
            state.lastError = behind.error();
            return false;
        };
        PoolHelpers helpers(sharedWorkers());
        io::Failure error = io::writeFileSafely(path, write, links, &helpers);
        // No system error: WriteGif failed for a reason of its own, which it has set.
        if (error && error->cause() == io::Cause::Unknown && state.lastError) return state.lastError;
        return error;
    });
}

bool GifMaker::WriteGif(OutputSink& sink) {
    if (!m_state) return false;
    settle();
    ComposerState& state = *m_state;
    state.lastSizeSearch.reset();
    return writeAnimation(state, [&]() -> io::Failure {
        if (state.output.maxBytes > 0) {
            if (state.output.quality != Quality::High) return io::Error(io::Cause::SizeLimitNeedsHighQuality);
            Bytes file;
            try {
                state.lastSizeSearch = searchSize(state, &sharedWorkers(), file);
            } catch (const SizeSearchRefused& refused) {
                return refused.error;
            }
            if (!state.lastSizeSearch->fits) return sizeLimitMissed(state.output.maxBytes, state.lastSizeSearch->bytes);
            if (sink.write(file)) return std::nullopt;
            return sink.error();
        }
        std::optional<ComposerState> shaped;
        if (io::Failure refused = shapeForOutput(state, shaped)) return refused;
        if (writeGifStream(shaped ? *shaped : state, sink, &sharedWorkers())) return std::nullopt;
        return sink.error();
    });
}

std::optional<SizeSearch> GifMaker::lastSizeSearch() const {
    return m_state ? m_state->lastSizeSearch : std::nullopt;
}

std::optional<picture::DecodeCause> GifMaker::lastDecodeCause() const {
    return m_state ? m_state->lastDecodeCause : std::nullopt;
}

const io::Error* GifMaker::lastError() const {
    static const io::Error kNotCreatedError(io::Cause::NotCreated);
    if (!m_state) return &kNotCreatedError;
    return m_state->lastError ? &*m_state->lastError : nullptr;
}

std::string GifMaker::GetError() const {
    try {
        const io::Error* error = lastError();
        return error ? io::sourceText(*error) : std::string();
    } catch (const std::bad_alloc&) {
        return {};  // no memory even for a copy of the text
    }
}

std::size_t GifMaker::frameCount() const {
    if (!m_state) return 0;
    // A frame handed over is stored for certain: its memory was taken when it was added.
    return m_state->frames.size() + framesInFlight();
}

const ComposerState* GifMaker::state() {
    if (m_state) settle();
    return m_state.get();
}

}  // namespace vantrel::gif

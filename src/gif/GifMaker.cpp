#include "gif/GifMaker.h"

#include <cerrno>
#include <exception>
#include <new>
#include <utility>

#include "gif/FileIo.h"
#include "gif/FrameConversion.h"
#include "gif/StreamWriter.h"
#include "picture/BmpView.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"

namespace vantrel::gif {

namespace {

constexpr const char* kNotCreated = "对象还未创建";
constexpr const char* kNoSource = "没有指定载入文件路径和图片数据";
constexpr const char* kNotPictureData = "不是有效的图片数据";
constexpr const char* kReadMemoryError = "为读取文件分配内存失败";
constexpr const char* kNotAPicture = "读入图片文件失败";
constexpr const char* kBitmapMemoryError = "为位图分配内存失败";
constexpr const char* kRecordMemoryError = "为帧图片信息分配内存时出错";
constexpr const char* kNoFrames = "还没有加入任何图片";
constexpr const char* kUnknownError = "未知错误";

// Picture data shorter than this cannot even hold the headers of a BMP file.
constexpr std::size_t kMinPictureData = 54;
constexpr std::size_t kMaxCommentBytes = 255;
constexpr std::size_t kMaxErrorBytes = 255;

// Texts of the records are zero-terminated: only the bytes before a zero count.
std::string_view untilZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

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

// Decodes and converts one frame; on failure `error` says why. `stage` names what a lack
// of memory would mean at each step.
std::optional<PaletteImage> loadFrame(const FrameInfo& info, std::optional<std::string_view> path,
                                      ByteView data, std::string& error, const char*& stage) {
    const Reduction reduction = info.Dithering ? Reduction::OrderedDithering : Reduction::PopularColours;
    FileContents contents;
    ByteView bytes = data;
    if (path) {
        stage = kReadMemoryError;
        if (!readPictureFile(*path, contents, error)) return std::nullopt;
        bytes = contents.bytes();
    }
    stage = kNotAPicture;
    std::optional<PaletteImage> image;
    if (const auto view = picture::viewBmp24(bytes);
        view && picture::sniffFormat(bytes) == picture::PictureFormat::Bmp) {
        // The usual frame file, an uncompressed 24-bit BMP, is converted where its pixels
        // lie: the file's bytes are all the picture memory this frame takes.
        stage = kBitmapMemoryError;
        image = convertFrame(*view, reduction);
    } else {
        const std::optional<picture::Image> picture = picture::decodePicture(bytes);
        contents.release();  // before the palette image takes its memory
        if (!picture || picture->empty()) {
            error = kNotAPicture;
            return std::nullopt;
        }
        stage = kBitmapMemoryError;
        image = convertFrame(picture::viewOf(*picture), reduction);
    }
    if (!image) error = kBitmapMemoryError;
    return image;  // the picture and the file go here, before the frame list may grow
}

}  // namespace

GifMaker::GifMaker() = default;
GifMaker::~GifMaker() = default;
GifMaker::GifMaker(GifMaker&&) noexcept = default;
GifMaker& GifMaker::operator=(GifMaker&&) noexcept = default;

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
    m_state.reset();
}

void GifMaker::Reset() {
    if (!m_state) return;
    m_state->frames.clear();
    m_state->frames.shrink_to_fit();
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
    try {
        std::string error;
        std::optional<PaletteImage> image = loadFrame(info, path, data.value_or(ByteView{}), error, stage);
        if (!image) {
            state.lastError = std::move(error);
            return false;
        }
        stage = kRecordMemoryError;
        state.frames.push_back(Frame{makeRecord(info), std::move(*image)});
    } catch (const std::bad_alloc&) {
        state.lastError = stage;
        return false;
    } catch (const std::exception&) {
        state.lastError = kUnknownError;
        return false;
    }

    if (state.frames.size() == 1) {
        const PaletteImage& image = state.frames.front().image;
        if (state.logicalWidth == 0) state.logicalWidth = static_cast<std::uint16_t>(image.width);
        if (state.logicalHeight == 0) state.logicalHeight = static_cast<std::uint16_t>(image.height);
    }
    return true;
}

bool GifMaker::SaveGif(std::string_view path) {
    if (!m_state) return false;
    ComposerState& state = *m_state;
    if (state.frames.empty()) {
        state.lastError = kNoFrames;
        return false;
    }
    state.lastError.clear();
    try {
        std::string error;
        const auto write = [&state](OutputSink& sink) { return writeGifStream(state, sink); };
        if (!writeFileSafely(path, write, error)) {
            state.lastError = std::move(error);
            return false;
        }
    } catch (const std::bad_alloc&) {
        state.lastError = systemErrorText(ENOMEM);
        return false;
    } catch (const std::exception&) {
        state.lastError = kUnknownError;
        return false;
    }
    return true;
}

std::string GifMaker::GetError() const {
    try {
        return m_state ? m_state->lastError : std::string(kNotCreated);
    } catch (const std::bad_alloc&) {
        return {};  // no memory even for a copy of the text
    }
}

bool GifMaker::WriteGif(OutputSink& sink) {
    if (!m_state) return false;
    ComposerState& state = *m_state;
    if (state.frames.empty()) {
        state.lastError = kNoFrames;
        return false;
    }
    state.lastError.clear();
    try {
        if (writeGifStream(state, sink)) return true;
        std::string text = sink.errorText();
        state.lastError = text.empty() ? std::string(kUnknownError) : text.substr(0, kMaxErrorBytes);
    } catch (const std::bad_alloc&) {
        state.lastError = systemErrorText(ENOMEM);
    } catch (const std::exception&) {
        state.lastError = kUnknownError;
    }
    return false;
}

std::size_t GifMaker::frameCount() const {
    return m_state ? m_state->frames.size() : 0;
}

}  // namespace vantrel::gif

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gif/AnimationInfo.h"
#include "gif/ComposerState.h"
#include "gif/FrameInfo.h"
#include "gif/OutputSink.h"
#include "gif/SizeSearchResult.h"
#include "io/Bytes.h"
#include "io/Error.h"
#include "io/SafeWrite.h"
#include "picture/DecodeResult.h"

namespace vantrel::gif {

// 合成动画: collects frames and writes them as one animated GIF89a file.
//
// Empty until Create and again after Clear; on an empty GifMaker AddFrame and SaveGif
// fail, Reset and Clear do nothing and GetError gives "对象还未创建". Every frame is
// converted to a palette image when it is added, so saving does no colour work.
// Used from one thread at a time.
//
// Inside, AddFrame reads and decodes the picture and takes the palette image's memory
// at once (so every result and error text is known when it returns), then leaves the
// colour work to a worker thread while the caller goes on (gif/OrderedQueue.h gives the
// frames back in the order they were added); everything that reads the frames waits for
// them first. SaveGif and WriteGif encode the images of an animation on
// the workers too. The bytes written never depend on the timing of the threads.
class GifMaker {
public:
    GifMaker();
    ~GifMaker();
    GifMaker(GifMaker&&) noexcept;
    GifMaker& operator=(GifMaker&&) noexcept;
    GifMaker(const GifMaker&) = delete;
    GifMaker& operator=(const GifMaker&) = delete;

    // 创建: a fresh state from `info` (a created GifMaker drops its frames first).
    // Always true. The last error text is kept.
    bool Create(const AnimationInfo& info);

    // 清空: releases the state and every frame; the GifMaker is empty again.
    void Clear();

    // 重置: drops every frame; logical size 0, loop on, loop count 0, no comment. The
    // interlace flag and the last error text stay.
    void Reset();

    // 加入帧图片: adds one frame from the picture file at `path` (图片路径) or, when no path
    // is given, from `data` (图片数据). An omitted argument (std::nullopt) is distinct from an
    // empty one: an empty path is a path that cannot be opened. Error texts:
    //   "没有指定载入文件路径和图片数据"  neither given
    //   "不是有效的图片数据"              only data, shorter than 54 bytes
    //   "为读取文件分配内存失败"          the file's contents do not fit in memory
    //   "读入图片文件失败"                the picture does not decode
    //   "为位图分配内存失败"              no memory for the palette image
    //   "为帧图片信息分配内存时出错"      the frame cannot be stored
    //   the system's description           the file cannot be opened or read
    bool AddFrame(const FrameInfo& info, std::optional<std::string_view> path = std::nullopt,
                  std::optional<ByteView> data = std::nullopt);

    // 保存GIF图片: writes the animation to `path` (GIF图片路径). The stream goes to a temporary
    // file beside the target, which replaces the target only when all of it was written; on
    // failure the temporary file is removed and an existing target is left as it was.
    // "还没有加入任何图片" without frames (no file touched); otherwise the system's
    // description of a file error. Frames and settings stay for another save.
    bool SaveGif(std::string_view path);
    // Beyond the classic interface: the same, with a link (or pipe, or device) at `path`
    // handled as `links` says (io/SafeWrite.h); SaveGif(path) writes through it, as a name
    // the user chose.
    bool SaveGif(std::string_view path, io::LinkAtTarget links);

    // 取最后错误: the text of the last failure, empty after a success; "对象还未创建" when empty.
    std::string GetError() const;
    // Beyond the classic interface: the last failure itself (io/Error.h), whose text GetError
    // gives in the classic Chinese and a front end in its own language; null after a success.
    const io::Error* lastError() const;
    // Beyond the classic interface: why the picture did not decode when the last AddFrame
    // failed with "读入图片文件失败"; nothing after any other outcome.
    std::optional<picture::DecodeCause> lastDecodeCause() const;

    // Beyond the classic interface: with a size limit (OutputOptions::maxBytes), how the
    // last write's search went (the size of the file written, or the smallest reached
    // when it failed: then nothing was written and the error text says so); nothing after
    // a write without one. A limit with the classic quality fails the write at once.
    std::optional<SizeSearch> lastSizeSearch() const;

    // Beyond the classic interface: the same stream to any sink (standard output, memory),
    // with the same checks and error texts as SaveGif.
    bool WriteGif(OutputSink& sink);

    bool isCreated() const { return m_state != nullptr; }
    // The frames added, those still being converted included.
    std::size_t frameCount() const;
    // The state, for inspection, once every frame handed over is stored; null when empty.
    const ComposerState* state();

private:
    struct PendingFrame;
    struct Workers;

    Workers* workers();
    // The steps of AddFrame: the checks of its arguments (the error text, or null), the
    // loading of the picture into a frame ready for its conversion (null, with the error
    // text set, when it fails), and the handing over of that frame to a worker, or its
    // conversion at once.
    static std::optional<io::Cause> refuseSource(std::optional<std::string_view> path,
                                                 std::optional<ByteView> data);
    std::unique_ptr<PendingFrame> loadFrame(const FrameInfo& info, std::optional<std::string_view> path,
                                            std::optional<ByteView> data, io::Cause& stage);
    void handOver(std::unique_ptr<PendingFrame> frame);

    // Frames handed over and not yet stored.
    std::size_t framesInFlight() const;
    // Stores frames in the order they were added: those whose conversion is done, up to
    // the first that is not; all of them (waiting for each); the oldest until a frame of
    // `cost` fits among those in flight.
    void storeFinished();
    void settle();
    void makeRoomFor(std::size_t cost);
    void store(PendingFrame& frame);

    std::unique_ptr<ComposerState> m_state;
    std::unique_ptr<Workers> m_workers;  // made at the first frame
};

using 合成动画 = GifMaker;

}  // namespace vantrel::gif

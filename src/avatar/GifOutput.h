#pragma once

#include <string>
#include <string_view>

#include "gif/GifMaker.h"
#include "io/Error.h"
#include "io/OutputSink.h"
#include "io/SafeWrite.h"

// Where an avatar job's GIF goes (AvatarRequest::output). The job hands over the animation
// only once it is composed, so that nothing is written for an avatar that fails before.
namespace vantrel::avatar {

class GifOutput {
public:
    virtual ~GifOutput() = default;
    // Writes the animation; nothing when it is written, else why not.
    virtual io::Failure write(gif::GifMaker& animation) = 0;
};

// A file, replaced only by the whole GIF (GifMaker::SaveGif); a link at its name is written
// through or replaced as `links` says. Errors name the file.
class FileOutput final : public GifOutput {
public:
    explicit FileOutput(std::string path, io::LinkAtTarget links = io::LinkAtTarget::WriteThrough)
        : m_path(std::move(path)), m_links(links) {}
    io::Failure write(gif::GifMaker& animation) override;

private:
    std::string m_path;
    io::LinkAtTarget m_links;
};

// A sink: memory, a stream, a page's buffer (GifMaker::WriteGif). Errors name it `shown`.
class SinkOutput final : public GifOutput {
public:
    SinkOutput(io::OutputSink& sink, std::string shown) : m_sink(sink), m_shown(std::move(shown)) {}
    io::Failure write(gif::GifMaker& animation) override;

private:
    io::OutputSink& m_sink;
    std::string m_shown;
};

}  // namespace vantrel::avatar

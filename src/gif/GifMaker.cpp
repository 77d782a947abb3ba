#include "gif/GifMaker.h"

namespace vantrel::gif {

GifMaker::GifMaker() = default;
GifMaker::~GifMaker() = default;
GifMaker::GifMaker(GifMaker&&) noexcept = default;
GifMaker& GifMaker::operator=(GifMaker&&) noexcept = default;

// not written yet
bool GifMaker::Create(const AnimationInfo&) { return false; }
void GifMaker::Clear() {}
void GifMaker::Reset() {}
bool GifMaker::AddFrame(const FrameInfo&, std::optional<std::string_view>, std::optional<ByteView>) { return false; }
bool GifMaker::SaveGif(std::string_view) { return false; }
std::string GifMaker::GetError() const { return "对象还未创建"; }
bool GifMaker::WriteGif(OutputSink&) { return false; }
std::size_t GifMaker::frameCount() const { return m_state ? m_state->frames.size() : 0; }

}  // namespace vantrel::gif

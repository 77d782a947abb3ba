/*
 * Writes a composed animation to a file or a sink and, on refusal, returns the maker's last error
 * with the destination named.
 */
#include "avatar/GifOutput.h"

namespace vantrel::avatar {

namespace {

io::Error whyNotWritten(const gif::GifMaker& animation, const std::string& shown) {
    const io::Error* error = animation.lastError();
    // Copied because the maker's error is const; a default one serves when none was recorded.
    io::Error why = error ? *error : io::Error();
    return std::move(why.about(shown));
}

}  // namespace

io::Failure FileOutput::write(gif::GifMaker& animation) {
    if (animation.SaveGif(m_path, m_links)) return std::nullopt;
    return whyNotWritten(animation, m_path);
}

io::Failure SinkOutput::write(gif::GifMaker& animation) {
    if (animation.WriteGif(m_sink)) return std::nullopt;
    return whyNotWritten(animation, m_shown);
}

}  // namespace vantrel::avatar

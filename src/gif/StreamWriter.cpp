#include "gif/StreamWriter.h"

namespace vantrel::gif {

bool writeGifStream(const ComposerState&, OutputSink&) { return false; }  // not written yet

}  // namespace vantrel::gif

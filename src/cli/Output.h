#pragma once

#include <string>
#include <string_view>

#include "gif/GifMaker.h"

namespace vantrel::cli {

// The operand of -o that names standard output.
inline constexpr std::string_view kStandardOutput = "-";

// Writes the animation to `target`: a file (replaced only once the whole stream is
// written, so a failure leaves nothing new behind and an old file as it was), or standard
// output for "-". On failure `error` gets the composer's text (or the system's, when
// standard output cannot be flushed) and the result is false.
bool writeAnimation(gif::GifMaker& maker, std::string_view target, std::string& error);

}  // namespace vantrel::cli

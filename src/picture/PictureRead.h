#pragma once

#include "io/ReadFile.h"

namespace vantrel::picture {

// A stream (a pipe, a device) read as a picture that sends nothing for this long fails:
// a pipe whose writer never writes holds nobody up for longer.
inline constexpr int kPictureStreamSilenceMilliseconds = 10'000;

// How every reader of picture files reads one: its first kPictureHeadBytes are looked at
// before the rest is read, and a file whose headers refusalFromHead refuses is read no
// further (the reader gets the head alone, which decodes to the same refusal), nor is a
// stream of no known format; a stream goes silent for at most
// kPictureStreamSilenceMilliseconds.
const io::ReadChecks& pictureReadChecks();

}  // namespace vantrel::picture

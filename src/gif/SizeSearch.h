#pragma once

#include <cstdint>
#include <string>

#include "gif/ComposerState.h"
#include "gif/SizeSearchResult.h"
#include "io/Bytes.h"

// The size limit (OutputOptions::maxBytes): the best quality whose file fits.
namespace vantrel::gif {

class WorkerPool;

// Makes the animation of `state` (high quality: its frames keep their full colours) at
// the settings of its output options and, while the file is larger than
// output.maxBytes, at the settings that lose less quality for the bytes they save, in
// this order: lossy LZW in steps of 2 up to kMaxLossy (which costs the least quality per
// byte, bench/quality.sh), then fewer colours at the most loss. Four files a round, side
// by side on the pool's workers: the first round at the settings asked for and spread over
// the order, each later one where the sizes on either side of the limit say it is crossed,
// four rounds at most. Every palette is made once (each number of colours). `out` gets the
// best file found that fits; it is left empty when none does. The frames are left with the
// palette of the settings asked for, when a file was made at them. Throws std::bad_alloc, or std::runtime_error when the quantizer
// fails.
SizeSearch searchSize(ComposerState& state, WorkerPool* pool, Bytes& out);

// What the composer says when nothing fits.
std::string sizeLimitMissed(std::uint64_t limit, std::uint64_t smallest);
// What it says to a size limit with the classic quality, whose bytes are fixed.
inline constexpr const char* kSizeLimitNeedsHighQuality =
    "a size limit needs the high quality: the classic bytes are fixed";

}  // namespace vantrel::gif

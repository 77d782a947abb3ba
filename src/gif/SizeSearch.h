#pragma once

#include <cstdint>
#include <string>

#include "gif/ComposerState.h"
#include "gif/SizeSearchResult.h"
#include "io/Bytes.h"
#include "io/Error.h"

// The size limit (OutputOptions::maxBytes): the best quality whose file fits.
namespace vantrel::gif {

class WorkerPool;

// Makes the animation of `state` (high quality: its frames keep their full colours) at
// the settings of its output options and, while the file is larger than
// output.maxBytes, at settings of more loss: when the limit allows less than nine tenths
// of the first file, from fewer colours (the fewer the smaller the share), then lossy LZW
// in steps of 2 up to kMaxLossy, then fewer colours at the most loss. After the first
// file, four a round, side by side on the pool's workers: spread over that order, then
// where the sizes on either side of the limit say it is crossed; four rounds at most, and
// a file within a fiftieth of the limit ends the search. Every palette and every file is
// made once. `out` gets the best file found that fits; it is left empty when none does.
// The frames are left with the palette of the settings asked for. Throws std::bad_alloc,
// or SizeSearchRefused when the quantizer fails.
SizeSearch searchSize(ComposerState& state, WorkerPool* pool, Bytes& out);

// Why a search could not go on: the quantizer's refusal.
struct SizeSearchRefused {
    io::Error error;
};

// What the composer says when nothing fits (Cause::SizeLimitMissed with its sizes).
io::Error sizeLimitMissed(std::uint64_t limit, std::uint64_t smallest);

}  // namespace vantrel::gif

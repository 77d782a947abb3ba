#pragma once

#include <cstdint>
#include <optional>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"

namespace vantrel::picture {

// What the boxes of a HEIF or AVIF file say of the images in it, read before libheif
// decodes anything: the image size property (ispe) of an item is only what the file states,
// while the decoder allocates for the size coded in the item's own headers (the AV1
// sequence header, in av1C or in the item's data; the HEVC sequence parameter set, in hvcC
// or in the data), and libheif allocates a grid or an overlay at the size its item data
// gives.
struct HeifImages {
    // Why the file is refused before decoding: a coded image, grid or overlay larger than
    // the limits of Image.h, or larger than its item states (by more than the codecs'
    // rounding to whole blocks). Nothing when every size found is within both, or when
    // the boxes cannot be read (libheif then says why).
    std::optional<DecodeCause> refusal;
    // The largest output (a grid's, an overlay's, or a coded image's) in pixels, and what
    // the decoder's frames of all the coded images take at once at most: the largest coded
    // image's samples (after chroma subsampling) times their bytes (1, or 2 above 8 bits).
    std::int64_t outputPixels = 0;
    std::int64_t frameBytes = 0;
    bool av1 = false;  // the largest coded image is AV1 (aom keeps more frames than libde265)

    // What decoding the file takes at most, as measured of libheif 1.15 and its decoders
    // (bench/memory.sh, tests/hostile/DecodeMemoryTest.cpp): aom holds up to four frames at
    // once besides libheif's copies and our picture (8 bytes a pixel), libde265 up to two
    // besides them (4 bytes a pixel); and either decoder's own code, tables and threads, whose
    // share of the process varies by a few megabytes from run to run.
    std::int64_t decodeBytes() const {
        constexpr std::int64_t kDecoderBytes = std::int64_t{16} << 20;
        return kDecoderBytes + (av1 ? 4 * frameBytes + 8 * outputPixels : 2 * frameBytes + 4 * outputPixels);
    }
};

HeifImages readHeifImages(ByteView bytes);

}  // namespace vantrel::picture

#pragma once

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstddef>
#include <cstdint>

#include "io/SharedLibrary.h"

namespace vantrel::picture {

// The functions of libwebp and libwebpdemux the WebP decoder calls, by their own names:
// those the headers define inline are their versioned entry points, called below as the
// headers call them.
#define VANTREL_WEBP_FUNCTIONS(X)         \
    X(WebPInitDecoderConfigInternal)      \
    X(WebPGetFeaturesInternal)            \
    X(WebPDecode)                         \
    X(WebPFreeDecBuffer)                  \
    X(WebPDemuxInternal)                  \
    X(WebPDemuxDelete)                    \
    X(WebPDemuxGetChunk)                  \
    X(WebPDemuxReleaseChunkIterator)      \
    X(WebPAnimDecoderOptionsInitInternal) \
    X(WebPAnimDecoderNewInternal)         \
    X(WebPAnimDecoderGetInfo)             \
    X(WebPAnimDecoderGetNext)             \
    X(WebPAnimDecoderDelete)

struct WebpLibrary {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_WEBP_FUNCTIONS)

    int WebPInitDecoderConfig(WebPDecoderConfig* config) const {
        return WebPInitDecoderConfigInternal(config, WEBP_DECODER_ABI_VERSION);
    }
    VP8StatusCode WebPGetFeatures(const std::uint8_t* data, std::size_t size,
                                  WebPBitstreamFeatures* features) const {
        return WebPGetFeaturesInternal(data, size, features, WEBP_DECODER_ABI_VERSION);
    }
    WebPDemuxer* WebPDemux(const WebPData* data) const {
        return WebPDemuxInternal(data, 0, nullptr, WEBP_DEMUX_ABI_VERSION);
    }
    WebPDemuxer* WebPDemuxPartial(const WebPData* data, WebPDemuxState* state) const {
        return WebPDemuxInternal(data, 1, state, WEBP_DEMUX_ABI_VERSION);
    }
    int WebPAnimDecoderOptionsInit(WebPAnimDecoderOptions* options) const {
        return WebPAnimDecoderOptionsInitInternal(options, WEBP_DEMUX_ABI_VERSION);
    }
    WebPAnimDecoder* WebPAnimDecoderNew(const WebPData* data, const WebPAnimDecoderOptions* options) const {
        return WebPAnimDecoderNewInternal(data, options, WEBP_DEMUX_ABI_VERSION);
    }
};

// libwebpdemux, with the libwebp it is built on, loaded at the first WebP picture of the
// process. Null when it cannot be loaded.
const WebpLibrary* webpLibrary();

}  // namespace vantrel::picture

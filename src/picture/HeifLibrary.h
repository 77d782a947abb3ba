#pragma once

#include <libheif/heif.h>

#include "io/SharedLibrary.h"

namespace vantrel::picture {

// The functions of libheif the HEIF and AVIF decoder calls, by their own names.
#define VANTREL_HEIF_FUNCTIONS(X)                 \
    X(heif_init)                                  \
    X(heif_context_alloc)                         \
    X(heif_context_free)                          \
    X(heif_context_set_maximum_image_size_limit)  \
    X(heif_context_read_from_memory_without_copy) \
    X(heif_context_get_primary_image_handle)      \
    X(heif_image_handle_release)                  \
    X(heif_image_handle_get_width)                \
    X(heif_image_handle_get_height)               \
    X(heif_image_handle_has_alpha_channel)        \
    X(heif_decoding_options_alloc)                \
    X(heif_decoding_options_free)                 \
    X(heif_decode_image)                          \
    X(heif_image_release)                         \
    X(heif_image_get_width)                       \
    X(heif_image_get_height)                      \
    X(heif_image_get_plane_readonly)              \
    X(heif_image_get_bits_per_pixel_range)        \
    X(heif_image_is_premultiplied_alpha)

struct HeifLibrary {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_HEIF_FUNCTIONS)
};

// libheif, loaded at the first HEIF or AVIF picture of the process, with its codecs
// registered. Null when it cannot be loaded.
const HeifLibrary* heifLibrary();

}  // namespace vantrel::picture

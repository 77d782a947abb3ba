#pragma once

#include <libimagequant.h>

// Of the OpenMP run-time that libimagequant is built on, the two calls of its API that
// set the number of threads (declared here, as only the run-time, not its compiler
// support, is needed).
extern "C" {
int omp_get_max_threads();
void omp_set_num_threads(int threads);
}

#include "io/SharedLibrary.h"

namespace vantrel::gif {

// The functions of libimagequant (and of the OpenMP run-time it depends on) that the
// high-quality conversion calls, by their own names.
#define VANTREL_IMAGEQUANT_FUNCTIONS(X) \
    X(liq_attr_create)                  \
    X(liq_attr_destroy)                 \
    X(liq_set_max_colors)               \
    X(liq_set_speed)                    \
    X(liq_histogram_create)             \
    X(liq_histogram_destroy)            \
    X(liq_histogram_add_fixed_color)    \
    X(liq_histogram_add_image)          \
    X(liq_histogram_quantize)           \
    X(liq_image_create_rgba)            \
    X(liq_image_create_rgba_rows)       \
    X(liq_image_destroy)                \
    X(liq_result_destroy)               \
    X(liq_get_palette)                  \
    X(liq_set_dithering_level)          \
    X(liq_write_remapped_image)         \
    X(omp_get_max_threads)              \
    X(omp_set_num_threads)

struct ImageQuantLibrary {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_IMAGEQUANT_FUNCTIONS)
};

// libimagequant, loaded at the first animation the high-quality conversion quantizes.
// Null when it cannot be loaded.
const ImageQuantLibrary* imageQuantLibrary();

}  // namespace vantrel::gif

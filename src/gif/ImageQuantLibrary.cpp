#include "gif/ImageQuantLibrary.h"

namespace vantrel::gif {

const ImageQuantLibrary* imageQuantLibrary() {
    // The OpenMP functions are found through libimagequant, which depends on the run-time.
    return io::openedOnce<ImageQuantLibrary>(VANTREL_IMAGEQUANT_SONAME);
}

}  // namespace vantrel::gif

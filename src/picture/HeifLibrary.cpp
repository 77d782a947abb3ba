#include "picture/HeifLibrary.h"

namespace vantrel::picture {

const HeifLibrary* heifLibrary() {
    // libheif registers its codecs once per process; they stay until the process ends.
    return io::openedOnce<HeifLibrary>(VANTREL_HEIF_SONAME,
                                       [](const HeifLibrary& heif) { (void)heif.heif_init(nullptr); });
}

}  // namespace vantrel::picture

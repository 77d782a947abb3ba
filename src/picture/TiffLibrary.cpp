/*
 * Binds libtiff once per process; a null handler makes libtiff drop messages instead of printing
 * them.
 */
#include "picture/TiffLibrary.h"

namespace vantrel::picture {

const TiffLibrary* tiffLibrary() {
    return io::openedOnce<TiffLibrary>(VANTREL_TIFF_SONAME, [](const TiffLibrary& tiff) {
        tiff.TIFFSetErrorHandler(nullptr);
        tiff.TIFFSetWarningHandler(nullptr);
    });
}

}  // namespace vantrel::picture

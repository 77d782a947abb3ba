#pragma once

#include <tiffio.h>

#include "io/SharedLibrary.h"

namespace vantrel::picture {

// The functions of libtiff the TIFF decoder calls, by their own names.
#define VANTREL_TIFF_FUNCTIONS(X)           \
    X(TIFFSetErrorHandler)                  \
    X(TIFFSetWarningHandler)                \
    X(TIFFOpenOptionsAlloc)                 \
    X(TIFFOpenOptionsFree)                  \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)  \
    X(TIFFOpenOptionsSetErrorHandlerExtR)   \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFClientOpenExt)                    \
    X(TIFFClose)                            \
    X(TIFFGetField)                         \
    X(TIFFGetFieldDefaulted)                \
    X(TIFFIsTiled)                          \
    X(TIFFRGBAImageOK)                      \
    X(TIFFRGBAImageBegin)                   \
    X(TIFFRGBAImageGet)                     \
    X(TIFFRGBAImageEnd)

struct TiffLibrary {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_TIFF_FUNCTIONS)
};

// libtiff, loaded at the first TIFF picture of the process, with its global message
// handlers silenced (the messages it gives before a file is open go there; the program
// reads TIFF only through the decoder, which takes them per file). Null when it cannot be
// loaded.
const TiffLibrary* tiffLibrary();

}  // namespace vantrel::picture

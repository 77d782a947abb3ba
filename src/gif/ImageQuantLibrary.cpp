#include "gif/ImageQuantLibrary.h"

#include "io/SharedLibrary.h"

namespace vantrel::gif {

const ImageQuantLibrary* imageQuantLibrary() {
    // The OpenMP functions are found through libimagequant, which depends on the run-time.
    static const auto library = io::loadFunctions<ImageQuantLibrary>(
        VANTREL_IMAGEQUANT_SONAME, [](io::SharedLibrary& shared, ImageQuantLibrary& functions) {
#define VANTREL_IMAGEQUANT_RESOLVE(name) shared.resolve(functions.name, #name)&&
            return VANTREL_IMAGEQUANT_FUNCTIONS(VANTREL_IMAGEQUANT_RESOLVE) true;
#undef VANTREL_IMAGEQUANT_RESOLVE
        });
    return library.loaded ? &library.functions : nullptr;
}

}  // namespace vantrel::gif

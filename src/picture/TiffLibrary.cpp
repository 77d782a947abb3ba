#include "picture/TiffLibrary.h"

#include "io/SharedLibrary.h"

namespace vantrel::picture {

const TiffLibrary* tiffLibrary() {
    static const auto library = [] {
        auto loaded = io::loadFunctions<TiffLibrary>(
            VANTREL_TIFF_SONAME, [](io::SharedLibrary& shared, TiffLibrary& functions) {
#define VANTREL_TIFF_RESOLVE(name) shared.resolve(functions.name, #name)&&
                return VANTREL_TIFF_FUNCTIONS(VANTREL_TIFF_RESOLVE) true;
#undef VANTREL_TIFF_RESOLVE
            });
        if (loaded.loaded) {
            loaded.functions.TIFFSetErrorHandler(nullptr);
            loaded.functions.TIFFSetWarningHandler(nullptr);
        }
        return loaded;
    }();
    return library.loaded ? &library.functions : nullptr;
}

}  // namespace vantrel::picture

#include "picture/HeifLibrary.h"

#include "io/SharedLibrary.h"

namespace vantrel::picture {

const HeifLibrary* heifLibrary() {
    static const auto library = [] {
        auto loaded = io::loadFunctions<HeifLibrary>(
            VANTREL_HEIF_SONAME, [](io::SharedLibrary& shared, HeifLibrary& functions) {
#define VANTREL_HEIF_RESOLVE(name) shared.resolve(functions.name, #name)&&
                return VANTREL_HEIF_FUNCTIONS(VANTREL_HEIF_RESOLVE) true;
#undef VANTREL_HEIF_RESOLVE
            });
        // libheif registers its codecs once per process; they stay until the process ends.
        if (loaded.loaded) (void)loaded.functions.heif_init(nullptr);
        return loaded;
    }();
    return library.loaded ? &library.functions : nullptr;
}

}  // namespace vantrel::picture

#include "picture/WebpLibrary.h"

#include "io/SharedLibrary.h"

namespace vantrel::picture {

const WebpLibrary* webpLibrary() {
    // libwebp's functions are found through libwebpdemux, which depends on it.
    static const auto library = io::loadFunctions<WebpLibrary>(
        VANTREL_WEBPDEMUX_SONAME, [](io::SharedLibrary& shared, WebpLibrary& functions) {
#define VANTREL_WEBP_RESOLVE(name) shared.resolve(functions.name, #name)&&
            return VANTREL_WEBP_FUNCTIONS(VANTREL_WEBP_RESOLVE) true;
#undef VANTREL_WEBP_RESOLVE
        });
    return library.loaded ? &library.functions : nullptr;
}

}  // namespace vantrel::picture

#include "picture/WebpLibrary.h"

namespace vantrel::picture {

const WebpLibrary* webpLibrary() {
    // libwebp's functions are found through libwebpdemux, which depends on it.
    return io::openedOnce<WebpLibrary>(VANTREL_WEBPDEMUX_SONAME);
}

}  // namespace vantrel::picture

#include "picture/WebpLibrary.h"

namespace vantrel::picture {

// libwebp and libwebpdemux linked into the program, in a build without a dynamic loader
// (WebpLibrary.cpp opens them elsewhere).
const WebpLibrary* webpLibrary() {
    return io::linkedOnce<WebpLibrary>();
}

}  // namespace vantrel::picture

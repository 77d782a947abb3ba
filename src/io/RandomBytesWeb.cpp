#include <unistd.h>

#include "io/RandomBytes.h"

namespace vantrel::io {

// Emscripten has no getrandom; its getentropy takes the bytes from the browser's
// crypto.getRandomValues, or from Node's crypto module, and never waits.
bool randomBytes(void* buffer, std::size_t size) {
    return ::getentropy(buffer, size) == 0;
}

}  // namespace vantrel::io

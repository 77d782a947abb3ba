/*
 * Asks getrandom once without blocking; an error or short count gives false.
 */
#include <sys/random.h>
#include <sys/types.h>

#include "io/RandomBytes.h"

namespace vantrel::io {

bool randomBytes(void* buffer, std::size_t size) {
    return ::getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

}  // namespace vantrel::io

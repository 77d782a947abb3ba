/*
 * Copies strerror's text into an owned string, then cuts that copy by bytes.
 */
#include "io/SystemError.h"

#include <cstring>

namespace vantrel::io {

std::string systemErrorText(int errnum) {
    std::string text = std::strerror(errnum);
    if (text.size() > kMaxErrorBytes) text.resize(kMaxErrorBytes);
    return text;
}

}  // namespace vantrel::io

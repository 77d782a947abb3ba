#include "io/SharedLibrary.h"

#include <dlfcn.h>

namespace vantrel::io {

namespace {

std::string loaderFailure(const char* fallback) {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) {
    // Every function at once, so that a library missing one fails here and not in the
    // middle of a picture; its names stay its own, out of the way of the program's.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) m_failure = loaderFailure(soname);
}

void* SharedLibrary::symbol(const char* name) {
    if (m_handle == nullptr) return nullptr;
    ::dlerror();  // a stale text must not stand for this look-up
    void* const address = ::dlsym(m_handle, name);
    if (address == nullptr) m_failure = loaderFailure(name);
    return address;
}

}  // namespace vantrel::io

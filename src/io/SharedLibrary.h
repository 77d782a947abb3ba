#pragma once

#include <string>

namespace vantrel::io {

// A system library opened when it is first needed rather than when the program starts.
// The decoders of the rarer picture formats and the high-quality quantizer pull in large
// libraries (libheif alone brings four video codecs, one of which builds tables when it is
// loaded): linked as usual they cost every run of the program several milliseconds and
// megabytes, whatever it reads.
//
// The library is looked up by its SONAME, as the dynamic linker looks up the libraries the
// program names itself (the system's folders and the loader's cache); the program never
// loads a library from a path it is given. Once opened it stays for the process: the
// functions taken from it are used until the program ends.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool opened() const { return m_handle != nullptr; }
    // Why the library or the last function asked for could not be had: the loader's text.
    const std::string& failure() const { return m_failure; }

    // Sets `function` to the library's function `name`; false (and failure() set) when the
    // library has none.
    template <class Function>
    bool resolve(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    void* m_handle = nullptr;
    std::string m_failure;
};

// The table of functions `Functions` (a struct of function pointers) taken from a library
// by `resolveAll(library, functions)`, made once per process at the first call and kept.
// Null when the library or one of the functions cannot be had; `failure` then says why.
template <class Functions>
struct LoadedFunctions {
    bool loaded = false;
    Functions functions{};
    std::string failure;
};

template <class Functions, class ResolveAll>
LoadedFunctions<Functions> loadFunctions(const char* soname, ResolveAll&& resolveAll) {
    LoadedFunctions<Functions> result;
    SharedLibrary library(soname);
    result.loaded = library.opened() && resolveAll(library, result.functions);
    if (!result.loaded) {
        result.failure = library.failure();
        result.functions = Functions{};
    }
    return result;
}

}  // namespace vantrel::io

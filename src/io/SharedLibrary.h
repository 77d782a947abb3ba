#pragma once

#include <optional>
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

// The members of a table of functions taken from a library, from an X-macro list of the
// functions' names (LIST(X) gives X(name) for each): one pointer per function, typed as the
// library's header declares it and named as the library names it; resolve(), which takes
// them all from an opened library, and takeLinked(), which takes the functions of the
// library linked into the program (only a build that links it calls it).
#define VANTREL_LIBRARY_FUNCTIONS(LIST)                   \
    LIST(VANTREL_LIBRARY_DECLARE_)                        \
    bool resolve(::vantrel::io::SharedLibrary& library) { \
        return LIST(VANTREL_LIBRARY_RESOLVE_) true;       \
    }                                                     \
    void takeLinked() {                                   \
        LIST(VANTREL_LIBRARY_LINKED_)                     \
    }
#define VANTREL_LIBRARY_DECLARE_(name) decltype(&::name) name = nullptr;
#define VANTREL_LIBRARY_RESOLVE_(name) library.resolve(this->name, #name)&&
#define VANTREL_LIBRARY_LINKED_(name) this->name = &::name;

// The table `Functions` (declared with VANTREL_LIBRARY_FUNCTIONS) of the library `soname`,
// loaded at the first call in the process and kept; `prepare` runs once on a table just
// loaded (a library's own set-up). Null when the library or one of the functions cannot
// be had.
template <class Functions>
const Functions* openedOnce(const char* soname, void (*prepare)(const Functions&) = nullptr) {
    static const std::optional<Functions> loaded = [&]() -> std::optional<Functions> {
        SharedLibrary library(soname);
        Functions functions;
        if (!library.opened() || !functions.resolve(library)) return std::nullopt;
        if (prepare != nullptr) prepare(functions);
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

// The same table of a library linked into the program, for a build without a dynamic loader
// (the web's, where dlopen ends the module): filled at the first call, `prepare` run on it
// then. Never null.
template <class Functions>
const Functions* linkedOnce(void (*prepare)(const Functions&) = nullptr) {
    static const Functions linked = [&] {
        Functions functions;
        functions.takeLinked();
        if (prepare != nullptr) prepare(functions);
        return functions;
    }();
    return &linked;
}

}  // namespace vantrel::io

#include "platform/compat/OutsideCalls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "platform/CarriedLibraries.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "platform/ShownText.h"
#include "platform/Testing.h"
#include "platform/compat/SystemModules.h"
#include "platform/compat/Testing.h"

#if VANTREL_OUTSIDE_CALL_THUNK
// OutsideCallThunk.S: calls `function` with `count` arguments the System V way (the first
// six in registers, the rest on the stack) and stores how far the stack pointer moved
// across the call: 0 for a function that leaves the stack as it found it. `arguments` holds
// at least six readable values.
extern "C" std::int32_t vantrel_outside_call(const void* function, const std::int32_t* arguments,
                                             std::size_t count, std::int64_t* stackMoved);
#endif

namespace vantrel::platform {

namespace {

// A library handle of the dynamic loader, or one of the built-in system modules.
using Library = std::variant<void*, const SystemModule*>;

struct Resolved {
    const void* address = nullptr;
    Library library;
};

struct State {
    // By entry: the address and the library that supplied it, until the clean-up.
    std::map<const OutsideFunction*, Resolved> entries;
    std::map<std::string_view, ModuleLoadCount> moduleCounts;
    int resolutions = 0;
    // Alive as long as the clean-up step that unloads the libraries is registered.
    std::weak_ptr<void> cleanupRegistered;
};

State& state() {
    static State instance;
    // The platform's test reset knows nothing of this layer; it is told once there is
    // something to forget.
    static const bool resetRegistered = (addResetStepForTesting([] { resetOutsideCallsForTesting(); }), true);
    static_cast<void>(resetRegistered);
    return instance;
}

void unloadLibrary(const Library& library) {
    if (const auto* handle = std::get_if<void*>(&library)) {
        ::dlclose(*handle);
    } else if (const auto* module = std::get_if<const SystemModule*>(&library)) {
        ++state().moduleCounts[(*module)->name].unloads;
    }
}

// The end-of-program clean-up: every library loaded for an entry is unloaded once per
// entry that holds it, and the entries are forgotten.
void unloadAll() {
    auto entries = std::move(state().entries);
    state().entries.clear();
    for (const auto& [entry, resolved] : entries) unloadLibrary(resolved.library);
}

void registerCleanup() {
    State& s = state();
    if (!s.cleanupRegistered.expired()) return;
    // The token dies with the step, whether the clean-up runs it or a reset drops it, so
    // the step is registered again for libraries loaded after that.
    auto token = std::make_shared<int>(0);
    s.cleanupRegistered = token;
    addCleanupStep([token] { unloadAll(); });
}

[[noreturn]] void notFound(const OutsideFunction& entry) {
    raiseRuntimeError(0, outsideFunctionNotFoundText(entry.library(), entry.function()));
}

bool isOrdinal(std::string_view function) {
    return !function.empty() && function.front() == '#';
}

std::optional<Resolved> resolveInSystemModules(std::string_view function) {
    for (const SystemModule& module : systemModules()) {
        ModuleLoadCount& count = state().moduleCounts[module.name];
        ++count.loads;
        if (!isOrdinal(function)) {
            if (const void* address = findSystemFunction(module, function)) return Resolved{address, &module};
        }
        ++count.unloads;
    }
    return std::nullopt;
}

void* openLibrary(std::string_view library) {
    // The library's own dependencies are bound at once, so a missing one fails here and not
    // in the middle of a call; its symbols stay its own.
    constexpr int kMode = RTLD_NOW | RTLD_LOCAL;
    const std::string name(library);
    if (name.find('/') != std::string::npos) return ::dlopen(name.c_str(), kMode);
    const std::string besideProgram = libraryFolder() + "/" + name;
    // A library the program carries runs from its own bytes, never from what the folder
    // or the loader's search holds under its name.
    if (isCarriedLibrary(name)) {
        const std::optional<std::string> copy = carriedLibraryPath(name, besideProgram);
        return copy ? ::dlopen(copy->c_str(), kMode) : nullptr;
    }
    if (void* handle = ::dlopen(besideProgram.c_str(), kMode)) return handle;
    return ::dlopen(name.c_str(), kMode);
}

std::optional<Resolved> resolveInLibrary(std::string_view library, std::string_view function) {
    if (library.empty()) return std::nullopt;
    void* handle = openLibrary(library);
    if (!handle) return std::nullopt;
    if (!isOrdinal(function)) {
        ::dlerror();
        const std::string name(function);
        if (void* address = ::dlsym(handle, name.c_str()); address && !::dlerror())
            return Resolved{address, handle};
    }
    ::dlclose(handle);
    return std::nullopt;
}

const void* resolve(const OutsideFunction& entry) {
    State& s = state();
    if (const auto known = s.entries.find(&entry); known != s.entries.end()) return known->second.address;
    const std::optional<Resolved> found = entry.library().empty()
                                              ? resolveInSystemModules(entry.function())
                                              : resolveInLibrary(entry.library(), entry.function());
    if (!found) notFound(entry);
    s.entries.emplace(&entry, *found);
    ++s.resolutions;
    registerCleanup();
    return found->address;
}

#if !VANTREL_OUTSIDE_CALL_THUNK
// Without the thunk the call goes through a function pointer of the right arity, and the
// stack is not checked.
template <std::size_t... I>
std::int32_t callWith(const void* function, const std::int32_t* arguments, std::index_sequence<I...>) {
    using Function = std::int32_t (*)(decltype(I, std::int32_t{})...);
    return reinterpret_cast<Function>(const_cast<void*>(function))(arguments[I]...);
}

template <std::size_t... N>
std::int32_t callByCount(const void* function, const std::int32_t* arguments, std::size_t count,
                         std::index_sequence<N...>) {
    std::int32_t result = 0;
    ((count == N ? (result = callWith(function, arguments, std::make_index_sequence<N>{}), true) : false) ||
     ...);
    return result;
}
#endif

}  // namespace

std::string outsideFunctionNotFoundText(std::string_view library, std::string_view function) {
    std::string text = shownTextUtf8(library.empty() ? kSystemFunctionNotFound : kOutsideFunctionNotFound);
    const std::string_view values[] = {library, function};
    std::size_t at = 0;
    for (std::size_t i = library.empty() ? 1 : 0; i < 2; ++i) {
        at = text.find("%s", at);
        text.replace(at, 2, values[i]);
        at += values[i].size();
    }
    return text;
}

static std::string& libraryFolderSetting() {
    static std::string folder;
    return folder;
}

std::string libraryFolder() {
    return libraryFolderSetting().empty() ? RunDirectory() : libraryFolderSetting();
}

void setLibraryFolder(std::string folder) {
    libraryFolderSetting() = std::move(folder);
}

std::int32_t OutsideFunction::call(std::span<const std::int32_t> arguments) const {
    const void* address = resolve(*this);
    // Room for the six register arguments even when fewer are given.
    std::array<std::int32_t, kMaxOutsideArguments> values{};
    const std::size_t count = std::min(arguments.size(), values.size());
    std::copy_n(arguments.begin(), count, values.begin());
#if VANTREL_OUTSIDE_CALL_THUNK
    std::int64_t stackMoved = 0;
    const std::int32_t result = vantrel_outside_call(address, values.data(), count, &stackMoved);
    if (stackMoved != 0) RaiseRuntimeError(kErrorStackUnbalanced);
    return result;
#else
    return callByCount(address, values.data(), count, std::make_index_sequence<kMaxOutsideArguments + 1>{});
#endif
}

ModuleLoadCount systemModuleLoadsForTesting(std::string_view module) {
    const auto found = state().moduleCounts.find(module);
    if (found == state().moduleCounts.end()) return {};
    return found->second;
}

int outsideResolutionsForTesting() {
    return state().resolutions;
}

bool outsideFunctionResolvedForTesting(const OutsideFunction& entry) {
    return state().entries.count(&entry) != 0;
}

void resetOutsideCallsForTesting() {
    unloadAll();
    State& s = state();
    s.moduleCounts.clear();
    s.resolutions = 0;
    clearSystemCallsForTesting();
}

}  // namespace vantrel::platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "picture/Bytes.h"

// Calls of functions in outside libraries, declared by library file name and function name.
//
// Each entry is resolved on its own first call and keeps the function's address and the
// library that supplied it until the end-of-program clean-up unloads the libraries:
//   - an empty library name searches the built-in system modules (SystemModules.h) in
//     their order; each is loaded in turn and, when it lacks the function, unloaded again;
//   - a name without "/" is looked for in the library folder first (libraryFolder() + "/" +
//     name), then by the loader's own search for the bare name; a library the program
//     carries (CarriedLibraries.h) is loaded from its own bytes when its file is in the
//     library folder, and is not found otherwise;
//   - a name with "/" is a path, taken as it is.
// A function name "#n" names an export by ordinal, which shared libraries do not have, so it
// is never found. A function that cannot be found is a run-time error of code 0 whose text
// names the library and the function (kOutsideFunctionNotFound, kSystemFunctionNotFound).
//
// Every argument and the result are 32-bit integers. The stack pointer is compared before
// and after the call; a function that leaves it moved raises run-time error 6.
// Everything here runs on the GUI thread.
namespace vantrel::platform {

// Filled in with the library file name and the function name, in this order.
inline constexpr std::string_view kOutsideFunctionNotFound = "无法找到指定DLL库文件“%s”中的输出命令“%s”";
// For an empty library name, filled in with the function name.
inline constexpr std::string_view kSystemFunctionNotFound = "无法找到指定DLL库文件中的输出命令“%s”";

// The most arguments an outside function may take.
inline constexpr std::size_t kMaxOutsideArguments = 16;

class OutsideFunction {
public:
    constexpr OutsideFunction(std::string_view library, std::string_view function)
        : m_library(library), m_function(function) {}
    // Entries are told apart by their address, so they are neither copied nor moved.
    OutsideFunction(const OutsideFunction&) = delete;
    OutsideFunction& operator=(const OutsideFunction&) = delete;

    std::string_view library() const { return m_library; }
    std::string_view function() const { return m_function; }

    // Resolves the entry when needed, then calls it with the stack check.
    template <typename... Arguments>
    std::int32_t operator()(Arguments... arguments) const {
        static_assert((std::is_integral_v<Arguments> && ...), "outside functions take integers");
        static_assert(sizeof...(Arguments) <= kMaxOutsideArguments, "too many arguments");
        if constexpr (sizeof...(Arguments) == 0) {
            return call({});
        } else {
            const std::int32_t values[] = {static_cast<std::int32_t>(arguments)...};
            return call(values);
        }
    }
    std::int32_t call(std::span<const std::int32_t> arguments) const;

private:
    std::string_view m_library;
    std::string_view m_function;
};

// The run-time error text for an entry that cannot be found.
std::string outsideFunctionNotFoundText(std::string_view library, std::string_view function);

// The folder where the program writes the libraries it carries, looked in first for a bare
// library name: the program folder (RunDirectory()) until another is set, as where the
// program folder cannot be written. An empty text goes back to the program folder.
std::string libraryFolder();
void setLibraryFolder(std::string folder);

}  // namespace vantrel::platform

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The built-in system modules: what an outside function with an empty library name is
// looked for in. They stand in for the system's own libraries and act on the platform's
// windows; only User32.dll holds functions (the program's three window functions), the
// others are empty.
namespace vantrel::platform {

struct SystemFunction {
    std::string_view name;
    const void* address;
};

struct SystemModule {
    std::string_view name;
    std::span<const SystemFunction> functions;
};

// "Kernel32.dll", "Gdi32.dll", "User32.dll", "Advapi32.dll", "Mpr.dll", "Shell32.dll": the
// order in which they are searched.
std::span<const SystemModule> systemModules();
// The function's address, or null when the module has no function of that name.
const void* findSystemFunction(const SystemModule& module, std::string_view name);

// User32.dll. A window handle that names no loaded window gets 0 and changes nothing.
inline constexpr std::int32_t kExtendedStyleIndex = -20;

// The window's extended style for index -20 (0 at first); 0 for any other index.
std::int32_t GetWindowLongA(std::int32_t window, std::int32_t index);
// Sets the extended style for index -20 and returns the one before; any other index
// changes nothing and gives 0.
std::int32_t SetWindowLongA(std::int32_t window, std::int32_t index, std::int32_t value);
// Flags: 1 the colour key (0x00BBGGRR) becomes see-through, 2 the window shows at
// alpha / 255 (the low byte of alpha counts). Only for a window with the layered bit
// 0x80000 in its extended style: 1 then, else 0 and nothing changes.
std::int32_t SetLayeredWindowAttributes(std::int32_t window, std::int32_t key, std::int32_t alpha,
                                        std::int32_t flags);

// A call of a built-in function, as the tests read them back.
struct SystemCall {
    std::string function;
    std::vector<std::int32_t> arguments;
    std::int32_t result = 0;
    friend bool operator==(const SystemCall&, const SystemCall&) = default;
};

}  // namespace vantrel::platform

/*
 * Looks up system functions by name in fixed tables and carries out the three window functions
 * those tables hold. Each of the three finds its widget from the handle, reads or changes it when
 * there is one, and hands its arguments and result to one shared list that the tests read back. A
 * call that has no effect is listed too, with result 0.
 */
#include "platform/compat/SystemModules.h"

#include <array>
#include <initializer_list>

#include "platform/Registry.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "platform/compat/Testing.h"

namespace vantrel::platform {

namespace {

std::vector<SystemCall>& calls() {
    static std::vector<SystemCall> record;
    // A static is initialised once, so the reset step is registered on the first use of the list
    // and not again; the comma expression only gives the static a value to hold.
    static const bool resetRegistered = (addResetStepForTesting([] { clearSystemCallsForTesting(); }), true);
    static_cast<void>(resetRegistered);
    return record;
}

// Gives the result back unchanged, so a function can end with this call and no path through it
// goes unrecorded.
std::int32_t recorded(std::string_view function, std::initializer_list<std::int32_t> arguments,
                      std::int32_t result) {
    calls().push_back(SystemCall{std::string(function), arguments, result});
    return result;
}

// The 32-bit values travel as signed integers; the style and the key are bit patterns.
std::uint32_t bits(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}
// A pattern with the top bit set comes out negative and bits() restores it: 0x80000000 becomes
// -2147483648 and back.
std::int32_t fromBits(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

const std::array<SystemFunction, 3> kUser32{{
    {"GetWindowLongA", reinterpret_cast<const void*>(&GetWindowLongA)},
    {"SetWindowLongA", reinterpret_cast<const void*>(&SetWindowLongA)},
    {"SetLayeredWindowAttributes", reinterpret_cast<const void*>(&SetLayeredWindowAttributes)},
}};

// The order here is the search order. The spans point into static tables, so they stay valid for
// the whole run; an empty one makes every lookup in that module fail.
const std::array<SystemModule, 6> kModules{{
    {"Kernel32.dll", {}},
    {"Gdi32.dll", {}},
    {"User32.dll", kUser32},
    {"Advapi32.dll", {}},
    {"Mpr.dll", {}},
    {"Shell32.dll", {}},
}};

}  // namespace

std::span<const SystemModule> systemModules() {
    return kModules;
}

// The comparison is exact and case-sensitive; "getwindowlonga" finds nothing.
const void* findSystemFunction(const SystemModule& module, std::string_view name) {
    for (const SystemFunction& function : module.functions)
        if (function.name == name) return function.address;
    return nullptr;
}

std::int32_t GetWindowLongA(std::int32_t window, std::int32_t index) {
    const WindowWidget* widget = findWindowWidget(window);
    const std::int32_t result =
        (widget && index == kExtendedStyleIndex) ? fromBits(widget->extendedStyle()) : 0;
    return recorded("GetWindowLongA", {window, index}, result);
}

std::int32_t SetWindowLongA(std::int32_t window, std::int32_t index, std::int32_t value) {
    WindowWidget* widget = findWindowWidget(window);
    std::int32_t previous = 0;
    if (widget && index == kExtendedStyleIndex) {
        // The old style has to be read before the new one overwrites it, as it is the result.
        previous = fromBits(widget->extendedStyle());
        widget->setExtendedStyle(bits(value));
    }
    return recorded("SetWindowLongA", {window, index, value}, previous);
}

std::int32_t SetLayeredWindowAttributes(std::int32_t window, std::int32_t key, std::int32_t alpha,
                                        std::int32_t flags) {
    WindowWidget* widget = findWindowWidget(window);
    // With no widget the right side is not evaluated. An alpha of 256 is applied as 0 and 511 as
    // 255, while the record below keeps the full value.
    const bool applied = widget && widget->setLayeredAttributes(
                                       bits(key), static_cast<std::uint8_t>(bits(alpha) & 0xFF), bits(flags));
    return recorded("SetLayeredWindowAttributes", {window, key, alpha, flags}, applied ? 1 : 0);
}

const std::vector<SystemCall>& systemCallsForTesting() {
    return calls();
}

void clearSystemCallsForTesting() {
    calls().clear();
}

}  // namespace vantrel::platform

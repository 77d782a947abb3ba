#pragma once

// Hooks for the tests of the compatibility layer; the program itself calls none.

#include <string_view>
#include <vector>

#include "platform/compat/SystemModules.h"

namespace vantrel::platform {

class OutsideFunction;
// Outside calls: how often a built-in system module was loaded and unloaded again, how
// many entries have been resolved (each entry once), and whether an entry is resolved now.
struct ModuleLoadCount {
    int loads = 0;
    int unloads = 0;
};
ModuleLoadCount systemModuleLoadsForTesting(std::string_view module);
int outsideResolutionsForTesting();
bool outsideFunctionResolvedForTesting(const OutsideFunction& entry);
// Every call of a built-in system function, in order, with its arguments and result.
const std::vector<SystemCall>& systemCallsForTesting();
void clearSystemCallsForTesting();
// Unloads the libraries of outside calls, forgets every entry, call and count; part of
// resetPlatformForTesting once the outside calls have been used.
void resetOutsideCallsForTesting();

}  // namespace vantrel::platform

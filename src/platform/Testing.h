#pragma once

// Hooks for the tests of the platform and the program; the program itself calls none.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compat/SystemModules.h"

class QWidget;

namespace vantrel::platform {

// Back to the state before set-up: windows deleted, pictures released, hooks cleared.
void resetPlatformForTesting();
// The widget of a loaded window or of one of its components; null when not loaded.
QWidget* windowWidgetForTesting(std::string_view window);
QWidget* componentWidgetForTesting(std::string_view window, std::string_view component);
std::size_t loadedPictureCountForTesting();
// Points RunDirectory() at a prepared portable folder; an empty text goes back to the
// folder of the program file.
void setRunDirectoryForTesting(std::string folder);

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
// Unloads the libraries of outside calls, forgets every entry, call and count, and puts the
// program's look back to the default; part of resetPlatformForTesting.
void resetOutsideCallsForTesting();
void resetSkinForTesting();

}  // namespace vantrel::platform

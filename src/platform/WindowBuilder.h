#pragma once

// Building a window and its components from a form. Private to the platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/FileDrop.h"
#include "platform/Form.h"
#include "platform/Registry.h"
#include "platform/Runtime.h"

namespace vantrel::platform {

// What a built window reports, so that the builder needs nothing of the dispatch.
using ComponentEvent =
    std::function<void(std::string_view window, std::string_view component, int eventNumber)>;
struct WindowEvents {
    ComponentEvent component;  // a button's click is its event 0
    FileDropped fileDropped;   // none: the window takes no drops
};

// Builds the window and its components from the form (hidden), fires nothing. Null when
// the system will not give a window.
std::unique_ptr<LoadedWindow> buildWindow(const WindowDescription& description, const ProgramTables& tables,
                                          std::int32_t handle, const WindowEvents& events = {});

// Shows and activates a built window (the last step of loading it).
void showWindow(LoadedWindow& window);

}  // namespace vantrel::platform

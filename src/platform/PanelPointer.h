#pragma once

#include <functional>

#include "platform/Components.h"

// The pointer on a drawing panel, for a program that lets the user move and zoom what it
// shows there. Each handler runs as a handler does (with its own scope of loaded pictures).
namespace vantrel::platform {

struct PanelPointerHandlers {
    std::function<void(int dx, int dy)> dragged;  // the left button held, moved by (dx, dy) pixels
    std::function<void(int steps)> wheeled;       // the wheel turned; positive away from the user
};

// False when the panel is not loaded.
bool SetPanelPointerHandlers(const DrawPanelRef& panel, PanelPointerHandlers handlers);

}  // namespace vantrel::platform

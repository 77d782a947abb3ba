/*
 * Attaches a program's drag and wheel handlers to a loaded drawing panel. The handlers are moved
 * into two lambdas that the widget gets, and each call goes through runHandler.
 */
#include "platform/PanelPointer.h"

#include <utility>

#include "platform/DrawPanelWidget.h"
#include "platform/Registry.h"

namespace vantrel::platform {

namespace {

template <typename Handler, typename... Args>
void runHandler(const Handler& handler, Args... args) {
    if (!handler) return;
    // Lives until the handler has returned, so pictures loaded in it are released afterwards.
    const ScopedPictures pictures;
    handler(args...);
}

}  // namespace

bool SetPanelPointerHandlers(const DrawPanelRef& panel, PanelPointerHandlers handlers) {
    LoadedWindow* window = findWindow(panel.windowName());
    LoadedComponent* component = window ? window->component(panel.componentName()) : nullptr;
    if (!component || component->description.type != ComponentType::DrawPanel || !component->widget)
        return false;
    // The type check above is what makes this static_cast valid.
    auto* widget = static_cast<DrawPanelWidget*>(component->widget.data());
    widget->setPointerHandlers(
        [dragged = std::move(handlers.dragged)](int dx, int dy) { runHandler(dragged, dx, dy); },
        [wheeled = std::move(handlers.wheeled)](int steps) { runHandler(wheeled, steps); });
    return true;
}

}  // namespace vantrel::platform

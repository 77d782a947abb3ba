#pragma once

// The platform's inner state, shared by its own source files only.

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Canvas.h"
#include "platform/Form.h"
#include "platform/Runtime.h"

namespace vantrel::platform {

class WindowWidget;

// A component as it lives in a loaded window. The widgets belong to the window's widget
// tree; the pointers go null when it is deleted.
struct LoadedComponent {
    ComponentDescription description;
    QPointer<QWidget> widget;  // null for the file dialog, which has no widget
    // File dialog settings that change at run time.
    int dialogType = 0;
    std::string fileName;
};

struct LoadedWindow {
    WindowDescription description;
    std::int32_t handle = 0;
    QPointer<WindowWidget> widget;
    std::vector<std::unique_ptr<LoadedComponent>> components;  // in list order

    LoadedComponent* component(std::string_view name);
};

// The loaded window of that name or handle; null once it is destroyed (or never was).
LoadedWindow* findWindow(std::string_view name);
LoadedWindow* findWindowByHandle(std::int32_t handle);

// Builds the window and its components from the form (hidden), fires nothing. Null when
// the system will not give a window.
std::unique_ptr<LoadedWindow> buildWindow(const WindowDescription& description, const ProgramTables& tables,
                                          std::int32_t handle);

// Shows and activates a built window (the last step of loading it).
void showWindow(LoadedWindow& window);

// Called by the window widget when it has been closed: the window leaves the registry (so
// later operations on its components are run-time errors) and, when it was the last one and
// the message loop runs, the loop ends.
void windowClosed(WindowWidget* widget);

// Fires event `eventNumber` of a component (empty name: the window itself) by the binding
// table; unbound events and events the dispatch rules hold back do nothing.
void fireEvent(std::string_view window, std::string_view component, int eventNumber);

// Loaded pictures: numbers handed out by LoadPicture, released with the handler scope that
// loaded them. Null for a number that names no picture.
int storePicture(picture::Picture picture);
picture::Picture* findPicture(int number);

}  // namespace vantrel::platform

#pragma once

// The platform's inner state, shared by its own source files only.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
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

// Texts between the program, which keeps them in UTF-8, and Qt.
inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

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

// The loaded window of that name; null once it is destroyed (or never was).
LoadedWindow* findWindow(std::string_view name);
// The widget of the loaded window with that handle; null once the window is destroyed (or
// never was), which is all the handle's users (the skin, the system functions) ask for.
WindowWidget* findWindowWidget(std::int32_t handle);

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

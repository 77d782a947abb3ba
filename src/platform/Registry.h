#pragma once

// The registry of loaded windows and loaded pictures: what the window handles and picture
// numbers of the program name. A leaf of the platform: the run-time, the window builder, the
// component references, the widgets and the system functions all look things up here, and
// it calls none of them. Private to the platform.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Canvas.h"
#include "platform/Form.h"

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
    std::string defaultExtension;
};

struct LoadedWindow {
    WindowDescription description;
    std::int32_t handle = 0;
    QPointer<WindowWidget> widget;
    std::vector<std::unique_ptr<LoadedComponent>> components;  // in list order

    LoadedComponent* component(std::string_view name);
};

// The handle the next window gets: small integers of ours, starting well above 0 so that 0
// never names a window.
std::int32_t takeWindowHandle();
// Enters a built window; from now on findWindow finds it.
void addWindow(std::unique_ptr<LoadedWindow> window);
// The loaded window of that name; null once it is destroyed (or never was).
LoadedWindow* findWindow(std::string_view name);
// The widget of the loaded window with that handle; null once the window is destroyed (or
// never was), which is all the handle's users (the skin, the system functions) ask for.
WindowWidget* findWindowWidget(std::int32_t handle);
bool anyWindowLoaded();
// The widget of the first loaded window that is still open (the program's main window);
// null when none is.
WindowWidget* firstWindowWidget();

// What a built window's widget runs when it has been closed: the window leaves the registry (so
// later operations on its components are run-time errors), its widget is deleted later, and
// when it was the last one the hook set here runs (the message loop ends).
void windowClosed(WindowWidget* widget);
void setLastWindowClosedHook(std::function<void()> hook);

// Deletes every window, closed ones included; part of the end of the program.
void releaseWindows();

// Loaded pictures: numbers handed out by LoadPicture, released with the handler scope that
// loaded them. Null for a number that names no picture.
int storePicture(picture::Picture picture);
picture::Picture* findPicture(int number);
// A handler's scope of loaded pictures: what it loaded is released when it returns. The
// outermost scope, for pictures loaded outside any handler, lasts until releasePictures.
void openPictureScope();
void closePictureScope();
// One such scope for the lifetime of the object: what runs a handler of the program holds one.
class ScopedPictures {
public:
    ScopedPictures() { openPictureScope(); }
    ~ScopedPictures() { closePictureScope(); }
    ScopedPictures(const ScopedPictures&) = delete;
    ScopedPictures& operator=(const ScopedPictures&) = delete;
};
void releasePictures();

// Everything forgotten, windows deleted: the state before set-up.
void resetRegistry();

}  // namespace vantrel::platform

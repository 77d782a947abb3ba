#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture/Bytes.h"
#include "picture/Colour.h"
#include "platform/Commands.h"

// The program's view of its window components: small references that name a window and a
// component and find them afresh at every operation. An operation on a component whose
// window is gone (closed while a command was still running) is a run-time error:
// "指定窗口尚未载入" for a property, "指定窗口或窗口组件不存在或尚未载入" for a method.
//
// The references are cheap constants; the program declares one per component of its form.
namespace vantrel::platform {

class WindowRef {
public:
    constexpr explicit WindowRef(std::string_view window) : m_window(window) {}

    // The window's handle, an integer of the platform that maps back to the window.
    std::int32_t WindowHandle() const;

private:
    std::string_view m_window;
};

class ComponentRef {
public:
    constexpr ComponentRef(std::string_view window, std::string_view component)
        : m_window(window), m_component(component) {}

    std::string_view windowName() const { return m_window; }
    std::string_view componentName() const { return m_component; }

protected:
    std::string_view m_window;
    std::string_view m_component;
};

// A picture box.
class PicBoxRef : public ComponentRef {
public:
    using ComponentRef::ComponentRef;

    // The stored colour value, unchanged: the marker 0xFF000000 reads back as it is.
    picture::ColourValue BackColor() const;
};

// A drawing panel over a persistent surface (picture::Canvas).
class DrawPanelRef : public ComponentRef {
public:
    using ComponentRef::ComponentRef;

    // Properties. Setting BackgroundPicture keeps a copy of the bytes and at once rebuilds
    // the surface from the background alone; bytes that do not decode are dropped.
    Bytes BackgroundPicture() const;
    void SetBackgroundPicture(ByteView bytes) const;

    // Methods. Omitted left and top are 0, an omitted width or height reaches the edge.
    void Erase(std::optional<int> left = {}, std::optional<int> top = {}, std::optional<int> width = {},
               std::optional<int> height = {}) const;
    // Copy mode 1 (and an omitted mode) copies; 2 the inverted source; 3, 4, 5 XOR, OR and
    // AND with what is there; any other number draws nothing. A picture number that names
    // no loaded picture, 0 included, draws nothing.
    void DrawPicture(PictureNumber picture, int left, int top, std::optional<int> width = {},
                     std::optional<int> height = {}, std::optional<int> copyMode = {}) const;
    // A 24-bit bottom-up BMP file of the surface (62,262 bytes for 144 x 144 without
    // arguments); see picture::Canvas::snapshot for the sizes.
    Bytes Snapshot(std::optional<int> width = {}, std::optional<int> height = {}) const;
};

// A push button; the program only binds its click.
class ButtonRef : public ComponentRef {
public:
    using ComponentRef::ComponentRef;
};

// The open-file and save-file dialog.
inline constexpr int kDialogOpen = 0;
inline constexpr int kDialogSave = 1;

class CommonDlgRef : public ComponentRef {
public:
    using ComponentRef::ComponentRef;

    // 0 makes Show an open-file dialog, 1 a save-file dialog; other numbers are kept but
    // Show then shows nothing and gives false.
    int DialogType() const;
    void SetDialogType(int type) const;
    // The name the dialog proposes; after a confirmed Show the chosen file's full path.
    std::string FileName() const;
    void SetFileName(std::string_view name) const;
    // What a save dialog adds, after a dot, to a name chosen without an extension (the
    // question whether to replace a file asks about the name with it); empty adds nothing.
    // An open dialog adds nothing.
    std::string DefaultExtension() const;
    void SetDefaultExtension(std::string_view extension) const;
    // Shows the dialog modally; true when the user confirmed, false on cancel (FileName is
    // then unchanged).
    bool Show() const;
};

// Holds back the closing of a component's window while it lives: a close asked for
// meanwhile (close box, Esc, Alt+F4, the window menu, the window manager) leaves the window
// open and drawing, and is carried out when the last hold ends. A command that processes
// messages takes one, so its window cannot go from under it.
class CloseHold {
public:
    explicit CloseHold(const ComponentRef& component);
    ~CloseHold();
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

    // Whether a close was asked for while the hold lived.
    bool closeAsked() const;

private:
    std::string_view m_window;
};

// Shows on a drawing panel that the program is busy while it lives: a veil with a turning
// mark over the panel (what it holds, and its snapshot, stay as they are) and the busy
// pointer over the program's windows. Nothing is shown for a window that is gone.
class BusyPanel {
public:
    explicit BusyPanel(const DrawPanelRef& panel);
    ~BusyPanel();
    BusyPanel(const BusyPanel&) = delete;
    BusyPanel& operator=(const BusyPanel&) = delete;

private:
    std::string_view m_window;
    std::string_view m_component;
};

}  // namespace vantrel::platform

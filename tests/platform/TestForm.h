#pragma once

// A small form for the platform's tests: a window with a button, a drawing panel and a file
// dialog, its events bound to handlers that the tests plug in.

#include <functional>
#include <string_view>

#include "platform/Components.h"
#include "platform/Runtime.h"

namespace vantrel::testing {

inline constexpr std::string_view kTestForm = R"(# a test window
vantrel-form 1
window 测试窗口
    caption "测试 \"窗口\""
    size 300 200
    start-position centred
    border fixed
    control-box on
    min-box off
    max-box off
    back-color 0xFF000000
    icon ICON
    escape-closes on
    enter-moves-focus off
    event 0 Created
component 按钮 Button
    parent window
    position 10 10
    size 80 30
    visible on
    tab-stop on
    tab-order 0
    caption "按钮"
    event 0 Clicked
component 画板 DrawPanel
    parent window
    position 100 10
    size 64 48
    visible on
    tab-stop off
    tab-order 0
    border none
    back-color 0x00FF0000   # blue
    background-mode 1
    auto-redraw on
component 对话框 CommonDlg
    parent window
    position 0 0
    size 26 26
    visible off
    tab-stop off
    tab-order 0
    dialog-type 0
    title ""
    file-name ""
    filter ""
    file-must-exist on
    path-must-exist on
    overwrite-prompt on
)";

inline constexpr std::string_view kTestWindow = "测试窗口";
inline constexpr platform::WindowRef 测试窗口{kTestWindow};
inline constexpr platform::ButtonRef 按钮{kTestWindow, "按钮"};
inline constexpr platform::DrawPanelRef 画板{kTestWindow, "画板"};
inline constexpr platform::CommonDlgRef 对话框{kTestWindow, "对话框"};

// What the bound handlers do; reset by loadTestWindow.
inline std::function<void()> onCreated;
inline std::function<void()> onClicked;

inline platform::ProgramTables testTables() {
    platform::ProgramTables tables;
    tables.handlers = {
        {"Created",
         [] {
             if (onCreated) onCreated();
         }},
        {"Clicked",
         [] {
             if (onClicked) onClicked();
         }},
    };
    tables.resources = {{"ICON", ByteView()}};
    return tables;
}

}  // namespace vantrel::testing

#pragma once

// The main window's components, by the names the program's code uses. The form that
// describes them is MainWindow.form.in, embedded in the program.

#include "platform/Components.h"

namespace vantrel::app {

inline constexpr std::string_view kMainWindowName = "启动窗口";

inline constexpr platform::WindowRef 启动窗口{kMainWindowName};
inline constexpr platform::PicBoxRef 图片框1{kMainWindowName, "图片框1"};
inline constexpr platform::PicBoxRef 图片框2{kMainWindowName, "图片框2"};
inline constexpr platform::DrawPanelRef 画板1{kMainWindowName, "画板1"};
inline constexpr platform::ButtonRef 按钮_打开图片{kMainWindowName, "按钮_打开图片"};
inline constexpr platform::ButtonRef 按钮_保存{kMainWindowName, "按钮_保存"};
inline constexpr platform::CommonDlgRef 通用对话框1{kMainWindowName, "通用对话框1"};

}  // namespace vantrel::app

#pragma once

#include <string_view>

#include "platform/Components.h"

// The program's commands, bound to the buttons of the main window, and the drop of a
// picture file on it.
//
// The commands process window messages between their steps, so a click or a close can
// arrive while one runs; a close waits until the command has ended. While either command
// runs, a click on either button (and a drop) is ignored: a command started inside another
// would draw into, or overwrite, the frames the outer one is writing. The buttons stay
// enabled. A picture (the open's, the drop's, the save's) is decoded on a thread of its own
// while the panel shows that the program is busy; a close meanwhile ends the command at once.
namespace vantrel::window {

// What the commands draw on and ask from: the main window's drawing panel (画板1) and its
// file dialog (通用对话框1), handed in by the program that binds the commands.
struct CommandWindow {
    platform::DrawPanelRef panel;
    platform::CommonDlgRef dialog;
    platform::PicBoxRef card;  // 图片框2, the preview card that plays a saved animation
};

// Whether the open or the save command is running (possibly waiting in a dialog or a pause).
bool CommandRunning();

// Runs when 按钮_打开图片 is clicked: the user picks a picture and sees it on the panel,
// stretched into the avatar's place, with the first badge over it. A file that gives no
// picture is named in a message with the reason, and the picture opened before stays.
void OnOpenClicked(const CommandWindow& window);
// Runs when 按钮_保存 is clicked: asks where to save (proposing the picture's name with
// .gif), renders the thirty frames on the panel into the work folder r/ while holding its
// lock (waiting for another process's save), assembles them and says "生成成功!" or
// "生成失败!" with the reason. A picture that no longer decodes fails before the dialog.
// A close of the window meanwhile waits until the animation is written, and the message
// is left out.
void OnSaveClicked(const CommandWindow& window);
// A local file dropped on the main window: what the open command does when the user
// confirms that file in its dialog.
void OnFileDropped(const CommandWindow& window, std::string_view path);

}  // namespace vantrel::window

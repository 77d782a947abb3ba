#pragma once

#include <string_view>

// The program's commands, bound to the buttons of the main window, and the drop of a
// picture file on it.
//
// The commands process window messages between their steps, so a click can arrive while
// one runs. While either command runs, a click on either button (and a drop) is ignored:
// a command started inside another would draw into, or overwrite, the frames the outer
// one is writing. The buttons stay enabled.
namespace vantrel::avatar {

// Runs when 按钮_打开图片 is clicked: the user picks a picture and sees it on 画板1,
// stretched into the avatar's place, with the first badge over it.
void OnOpenClicked();
// Runs when 按钮_保存 is clicked: asks where to save, renders the thirty frames on 画板1
// into the work folder r/, assembles them and says "生成成功!" or "生成失败!".
void OnSaveClicked();
// A local file dropped on the main window: what the open command does when the user
// confirms that file in its dialog.
void OnFileDropped(std::string_view path);

}  // namespace vantrel::avatar

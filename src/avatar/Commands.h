#pragma once

// The program's two commands, bound to the buttons of the main window.
namespace vantrel::avatar {

// Runs when 按钮_打开图片 is clicked: the user picks a picture and sees it on 画板1.
void OnOpenClicked();
// Runs when 按钮_保存 is clicked: the frames are rendered and the animation is saved.
void OnSaveClicked();

}  // namespace vantrel::avatar

#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "picture/Bytes.h"

// The frame of the process: set-up, event dispatch, the message loop, the run-time error
// report and the end of the program. Everything here runs on the GUI thread.
//
// The process passes through these phases, in order: starting (setUpPlatform), loading
// (loadStartupWindow, the window's created event included), running (runMessageLoop) and
// ending (endProgram). A run-time error in any phase shows its report and ends the process
// with status 255.
namespace vantrel::platform {

// An event handler of the program: no arguments, no result.
using Handler = void (*)();
// The program's handler of a local file dropped on one of its windows: the file's path.
using FileDropHandler = void (*)(std::string_view path);

// What the program hands the platform along with its form: the handlers the form may bind
// and the embedded files (preview picture, icon) the form may name.
struct ProgramTables {
    std::map<std::string, Handler, std::less<>> handlers;
    std::map<std::string, ByteView, std::less<>> resources;
    // When set, the windows accept a dropped local file and hand it to this handler.
    FileDropHandler fileDropped = nullptr;
};

// Run-time error codes that the program's own code raises.
inline constexpr int kErrorIndexAboveRange = 1;
inline constexpr int kErrorIndexBelowOne = 4;
inline constexpr int kErrorStackUnbalanced = 6;

// The platform's own run-time error texts (raised with code 0).
inline constexpr std::string_view kFormDataUnreadable = "载入窗口模板数据段出错!";
inline constexpr std::string_view kStartupWindowFailed = "载入启动窗口失败";
// The set-up's error when the program's own folder cannot be found (where its artwork is
// and its skin files and frames go); the program writes and loads nothing then.
inline constexpr std::string_view kProgramFolderUnknown =
    "找不到程序所在的文件夹 (/proc/self/exe 无法读取或路径过长)";
inline constexpr std::string_view kWindowNotLoaded = "指定窗口尚未载入";
inline constexpr std::string_view kComponentNotLoaded = "指定窗口或窗口组件不存在或尚未载入";

// The status of a process that ended through a run-time error (the original's -1).
inline constexpr int kRuntimeErrorStatus = 255;

// Reports run-time error `code` with the text that belongs to it and ends the process.
[[noreturn]] void RaiseRuntimeError(int code);
// The same with an explicit text; the platform's own errors come with code 0.
[[noreturn]] void raiseRuntimeError(int code, std::string_view text);
// "分配 N 字节内存失败!" as a run-time error.
[[noreturn]] void raiseOutOfMemory(std::size_t bytes);

// The text that belongs to a program error code (empty for codes without one).
std::string_view runtimeErrorText(int code);
// The message of the report, CR LF line breaks and all:
// "运行时出错!" CR LF CR LF, then "错误代码：" code CR LF CR LF when code is not 0, then
// "错误信息：" text CR LF when text is not empty.
std::string composeRuntimeErrorReport(int code, std::string_view text);

// Set-up: a run-time error kProgramFolderUnknown when the program's folder cannot be found;
// reads the form (a run-time error "载入窗口模板数据段出错!" when it cannot be read) and makes RunDirectory()
// the current directory. Needs a QApplication.
void setUpPlatform(std::string_view formData, ProgramTables tables);
// Creates the window of the form with its components, holding back their events, fires the
// window's event 0 and shows the window. A run-time error "载入启动窗口失败" on failure.
void loadStartupWindow();
// Dispatches window messages until the last window is gone; returns at once when there is
// no window.
void runMessageLoop();
// The exit hook runs once in the clean-up of a normal end, never after a run-time error.
void setExitHook(std::function<void()> hook);
// A step of the clean-up that runs at every end, normal or not (for example unloading the
// libraries of outside calls). Steps run in the reverse order of their registration.
void addCleanupStep(std::function<void()> step);
// The end-of-program clean-up: dispatch stops, the exit hook runs, the clean-up steps run,
// windows and pictures are released. Returns `status` for main() to return.
int endProgram(int status);

// Whether a handler may run now: not while a window is being created, not after a run-time
// error was reported and not during the clean-up.
bool dispatchAllowed();
// Runs `handler` under the dispatch rules, with its own scope of loaded pictures.
void dispatchHandler(Handler handler);
// The same for the handler of a dropped file.
void dispatchFileDrop(FileDropHandler handler, std::string_view path);
// Fires event `eventNumber` of a component (empty name: the window itself) of a loaded
// window by the form's bindings; unbound events and events the dispatch rules hold back do
// nothing.
void fireEvent(std::string_view window, std::string_view component, int eventNumber);

}  // namespace vantrel::platform

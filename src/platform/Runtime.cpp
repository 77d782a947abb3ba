#include "platform/Runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/RunDirectory.h"
#include "platform/ShownText.h"
#include "platform/Testing.h"
#include "platform/WindowBuilder.h"

namespace vantrel::platform {

namespace {

enum class Phase { Starting, Loading, Running, Ending };

struct State {
    Phase phase = Phase::Starting;
    bool errorReported = false;
    int windowsBeingCreated = 0;
    std::optional<WindowDescription> form;
    ProgramTables tables;
    std::function<void()> exitHook;
    std::vector<std::function<void()>> cleanupSteps;
};

State& state() {
    static State instance;
    return instance;
}

// A handler's scope of loaded pictures: what it loaded is released when it returns.
class PictureScope {
public:
    PictureScope() { openPictureScope(); }
    ~PictureScope() { closePictureScope(); }
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;
};

// Qt breaks lines at LF; the report keeps CR LF, the box shows the same lines.
QString displayText(std::string_view message) {
    std::string shown;
    shown.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
        shown.push_back(message[i]);
    }
    return fromUtf8(shown);
}

void showRuntimeErrorBox(const std::string& message) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        return;
    }
    // No owner and not modal: the program's windows stay enabled underneath, but no
    // handler runs any more (errorReported).
    QMessageBox box(QMessageBox::Critical, shownText("错误"), displayText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
}

// What the test reset runs besides the platform's own state (see addResetStepForTesting);
// it outlives every reset.
std::vector<std::function<void()>>& resetSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

void runCleanupSteps(State& s) {
    auto steps = std::move(s.cleanupSteps);
    s.cleanupSteps.clear();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (*step) (*step)();
}

}  // namespace

std::string_view runtimeErrorText(int code) {
    switch (code) {
        case kErrorIndexAboveRange:
            return "数组成员引用下标超出定义范围";
        case kErrorIndexBelowOne:
            return "数组成员引用下标必须大于等于1";
        case kErrorStackUnbalanced:
            return "调用DLL命令后发现堆栈错误";
        default:
            return {};
    }
}

std::string composeRuntimeErrorReport(int code, std::string_view text) {
    std::string message = shownTextUtf8("运行时出错!") + "\r\n\r\n";
    if (code != 0) message += shownTextUtf8("错误代码：") + std::to_string(code) + "\r\n\r\n";
    if (!text.empty()) {
        message += shownTextUtf8("错误信息：");
        message += shownTextUtf8(text);
        message += "\r\n";
    }
    return message;
}

void RaiseRuntimeError(int code) {
    raiseRuntimeError(code, runtimeErrorText(code));
}

void raiseRuntimeError(int code, std::string_view text) {
    State& s = state();
    if (s.errorReported) {
        // A second error while the first one's box is up or its clean-up runs: the first
        // report stands, the process ends all the same.
        std::fflush(nullptr);
        std::_Exit(kRuntimeErrorStatus);
    }
    s.errorReported = true;
    showRuntimeErrorBox(composeRuntimeErrorReport(code, text));
    s.exitHook = nullptr;
    s.phase = Phase::Ending;
    runCleanupSteps(s);
    std::fflush(nullptr);
    // Straight out: the windows and the stack of the handler that failed are left as they
    // are, no destructor of theirs runs.
    std::_Exit(kRuntimeErrorStatus);
}

void raiseOutOfMemory(std::size_t bytes) {
    raiseRuntimeError(0, toUtf8(shownText("分配 %1 字节内存失败!").arg(bytes)));
}

void setUpPlatform(std::string_view formData, ProgramTables tables) {
    State& s = state();
    s.phase = Phase::Starting;
    if (!runDirectoryIfKnown()) raiseRuntimeError(0, kProgramFolderUnknown);
    FormVocabulary vocabulary;
    for (const auto& [name, handler] : tables.handlers) vocabulary.handlers.push_back(name);
    for (const auto& [name, bytes] : tables.resources) vocabulary.resources.push_back(name);
    FormParseResult parsed = parseForm(formData, vocabulary);
    if (!parsed.window) raiseRuntimeError(0, kFormDataUnreadable);
    s.form = std::move(parsed.window);
    s.tables = std::move(tables);
    setCurrentDirectoryToRunDirectory();
}

void loadStartupWindow() {
    State& s = state();
    if (!s.form) raiseRuntimeError(0, kStartupWindowFailed);
    s.phase = Phase::Loading;
    ++s.windowsBeingCreated;
    WindowEvents events;
    events.component = &fireEvent;
    if (const FileDropHandler dropped = s.tables.fileDropped)
        events.fileDropped = [dropped](std::string_view path) { dispatchFileDrop(dropped, path); };
    std::unique_ptr<LoadedWindow> window = buildWindow(*s.form, s.tables, takeWindowHandle(), events);
    --s.windowsBeingCreated;
    if (!window) raiseRuntimeError(0, kStartupWindowFailed);
    const std::string name = window->description.name;
    addWindow(std::move(window));

    fireEvent(name, {}, 0);
    // The created handler may have ended the window already (it cannot, in this program,
    // but a closed window is not shown again).
    if (LoadedWindow* loaded = findWindow(name)) showWindow(*loaded);
}

void runMessageLoop() {
    State& s = state();
    s.phase = Phase::Running;
    if (!anyWindowLoaded()) return;
    QEventLoop loop;
    setLastWindowClosedHook([&loop] { loop.exit(0); });
    loop.exec();
    setLastWindowClosedHook(nullptr);
}

void setExitHook(std::function<void()> hook) {
    state().exitHook = std::move(hook);
}

void addCleanupStep(std::function<void()> step) {
    state().cleanupSteps.push_back(std::move(step));
}

int endProgram(int status) {
    State& s = state();
    s.phase = Phase::Ending;
    if (auto hook = std::move(s.exitHook)) {
        s.exitHook = nullptr;
        hook();
    }
    runCleanupSteps(s);
    releaseWindows();
    releasePictures();
    return status;
}

bool dispatchAllowed() {
    const State& s = state();
    return !s.errorReported && s.phase != Phase::Ending && s.windowsBeingCreated == 0;
}

void dispatchHandler(Handler handler) {
    if (!handler || !dispatchAllowed()) return;
    PictureScope scope;
    handler();
}

void dispatchFileDrop(FileDropHandler handler, std::string_view path) {
    if (!handler || !dispatchAllowed()) return;
    PictureScope scope;
    handler(path);
}

void fireEvent(std::string_view window, std::string_view component, int eventNumber) {
    if (!dispatchAllowed()) return;
    LoadedWindow* loaded = findWindow(window);
    if (!loaded) return;
    const std::vector<EventBinding>* events = &loaded->description.events;
    if (!component.empty()) {
        const LoadedComponent* target = loaded->component(component);
        if (!target) return;
        events = &target->description.events;
    }
    for (const EventBinding& binding : *events) {
        if (binding.eventNumber != eventNumber) continue;
        const auto handler = state().tables.handlers.find(binding.handler);
        if (handler != state().tables.handlers.end()) dispatchHandler(handler->second);
        return;
    }
}

void addResetStepForTesting(std::function<void()> step) {
    resetSteps().push_back(std::move(step));
}

void resetPlatformForTesting() {
    resetRegistry();
    // Work set aside and no longer waited for is waited for here, with the steps that hold it.
    state() = State{};
    setDecodeHookForTesting({});
    for (const auto& step : resetSteps()) step();
    resetSkinForTesting();
    setRunDirectoryUnknownForTesting(false);
}

}  // namespace vantrel::platform

#include "platform/Runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/Commands.h"
#include "platform/PlatformState.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

enum class Phase { Starting, Loading, Running, Ending };

// Window handles are small integers of ours; they start well above 0 so that 0 never
// names a window.
constexpr std::int32_t kFirstWindowHandle = 0x10000;

struct State {
    Phase phase = Phase::Starting;
    bool errorReported = false;
    int windowsBeingCreated = 0;
    std::optional<WindowDescription> form;
    ProgramTables tables;
    std::vector<std::unique_ptr<LoadedWindow>> windows;
    // Closed windows stay here, widgetless, until the clean-up: a handler further up the
    // stack may still be inside one of their operations.
    std::vector<std::unique_ptr<LoadedWindow>> closedWindows;
    std::int32_t nextHandle = kFirstWindowHandle;
    QEventLoop* mainLoop = nullptr;
    std::function<void()> exitHook;
    std::vector<std::function<void()>> cleanupSteps;

    std::map<int, picture::Picture> pictures;
    // One list of picture numbers per running handler; the first is for pictures loaded
    // outside any handler and is released by the clean-up.
    std::vector<std::vector<int>> pictureScopes = std::vector<std::vector<int>>(1);
    int nextPicture = 1;
};

State& state() {
    static State instance;
    return instance;
}

// A handler's scope of loaded pictures: what it loaded is released when it returns.
class PictureScope {
public:
    PictureScope() { state().pictureScopes.emplace_back(); }
    ~PictureScope() {
        State& s = state();
        for (const int number : s.pictureScopes.back()) s.pictures.erase(number);
        s.pictureScopes.pop_back();
    }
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
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), displayText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
}

void releaseWindows(State& s) {
    for (auto* list : {&s.windows, &s.closedWindows}) {
        for (auto& window : *list) delete window->widget.data();
        list->clear();
    }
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
    std::string message = "运行时出错!\r\n\r\n";
    if (code != 0) message += "错误代码：" + std::to_string(code) + "\r\n\r\n";
    if (!text.empty()) {
        message += "错误信息：";
        message += text;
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
    raiseRuntimeError(0, "分配 " + std::to_string(bytes) + " 字节内存失败!");
}

void setUpPlatform(std::string_view formData, ProgramTables tables) {
    State& s = state();
    s.phase = Phase::Starting;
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
    std::unique_ptr<LoadedWindow> window = buildWindow(*s.form, s.tables, s.nextHandle++);
    --s.windowsBeingCreated;
    if (!window) raiseRuntimeError(0, kStartupWindowFailed);
    const std::string name = window->description.name;
    s.windows.push_back(std::move(window));

    fireEvent(name, {}, 0);
    // The created handler may have ended the window already (it cannot, in this program,
    // but a closed window is not shown again).
    if (LoadedWindow* loaded = findWindow(name)) showWindow(*loaded);
}

void runMessageLoop() {
    State& s = state();
    s.phase = Phase::Running;
    if (s.windows.empty()) return;
    QEventLoop loop;
    s.mainLoop = &loop;
    loop.exec();
    s.mainLoop = nullptr;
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
    releaseWindows(s);
    s.pictures.clear();
    s.pictureScopes.assign(1, {});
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

LoadedComponent* LoadedWindow::component(std::string_view name) {
    for (auto& candidate : components)
        if (candidate->description.name == name) return candidate.get();
    return nullptr;
}

LoadedWindow* findWindow(std::string_view name) {
    for (auto& window : state().windows)
        if (window->description.name == name) return window.get();
    return nullptr;
}

WindowWidget* findWindowWidget(std::int32_t handle) {
    for (auto& window : state().windows)
        if (window->handle == handle) return window->widget.data();
    return nullptr;
}

void windowClosed(WindowWidget* widget) {
    State& s = state();
    const auto found = std::find_if(s.windows.begin(), s.windows.end(),
                                    [widget](const auto& window) { return window->widget == widget; });
    if (found == s.windows.end()) return;
    std::unique_ptr<LoadedWindow> closed = std::move(*found);
    s.windows.erase(found);
    if (closed->widget) closed->widget->deleteLater();
    s.closedWindows.push_back(std::move(closed));
    if (s.windows.empty() && s.mainLoop) s.mainLoop->exit(0);
}

int storePicture(picture::Picture picture) {
    State& s = state();
    // Numbers are not reused while a picture holds them; 0 never names one.
    constexpr int kLastNumber = 0x7FFFFFFF;
    int number = s.nextPicture;
    while (number <= 0 || s.pictures.count(number)) number = number >= kLastNumber ? 1 : number + 1;
    s.nextPicture = number >= kLastNumber ? 1 : number + 1;
    s.pictures.emplace(number, std::move(picture));
    s.pictureScopes.back().push_back(number);
    return number;
}

picture::Picture* findPicture(int number) {
    auto& pictures = state().pictures;
    const auto found = pictures.find(number);
    return found == pictures.end() ? nullptr : &found->second;
}

void resetPlatformForTesting() {
    State& s = state();
    releaseWindows(s);
    s = State{};
    resetOutsideCallsForTesting();
    resetSkinForTesting();
}

QWidget* windowWidgetForTesting(std::string_view window) {
    LoadedWindow* loaded = findWindow(window);
    return loaded ? loaded->widget.data() : nullptr;
}

QWidget* componentWidgetForTesting(std::string_view window, std::string_view component) {
    LoadedWindow* loaded = findWindow(window);
    LoadedComponent* target = loaded ? loaded->component(component) : nullptr;
    return target ? target->widget.data() : nullptr;
}

std::size_t loadedPictureCountForTesting() {
    return state().pictures.size();
}

}  // namespace vantrel::platform

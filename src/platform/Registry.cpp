/*
 * Keeps the loaded windows and pictures in one process-wide State and finds them by name, handle
 * or number. A window enters through addWindow, moves to the closed list in windowClosed and is
 * destroyed by releaseWindows. A stored picture belongs to the innermost open scope and goes when
 * that scope closes, so scopes must be opened and closed in pairs. The state has no lock, so calls
 * must not overlap between threads.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <map>

#include "platform/Testing.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

constexpr std::int32_t kFirstWindowHandle = 0x10000;

struct State {
    std::vector<std::unique_ptr<LoadedWindow>> windows;
    // Closed windows stay here, widgetless, until the clean-up: a handler further up the
    // stack may still be inside one of their operations.
    std::vector<std::unique_ptr<LoadedWindow>> closedWindows;
    std::int32_t nextHandle = kFirstWindowHandle;
    std::function<void()> lastWindowClosed;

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

}  // namespace

LoadedComponent* LoadedWindow::component(std::string_view name) {
    for (auto& candidate : components)
        if (candidate->description.name == name) return candidate.get();
    return nullptr;
}

std::int32_t takeWindowHandle() {
    // The count only goes up, so a closed window's handle is not given to a later window until
    // resetRegistry starts the count again.
    return state().nextHandle++;
}

void addWindow(std::unique_ptr<LoadedWindow> window) {
    state().windows.push_back(std::move(window));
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

bool anyWindowLoaded() {
    return !state().windows.empty();
}

WindowWidget* firstWindowWidget() {
    const auto& windows = state().windows;
    return windows.empty() ? nullptr : windows.front()->widget.data();
}

void windowClosed(WindowWidget* widget) {
    State& s = state();
    const auto found = std::find_if(s.windows.begin(), s.windows.end(),
                                    [widget](const auto& window) { return window->widget == widget; });
    // A second call for the same widget ends here, since its window has already left the list; the
    // hook therefore does not run twice for one window.
    if (found == s.windows.end()) return;
    // The record is moved out first because erasing the list entry would otherwise destroy it.
    std::unique_ptr<LoadedWindow> closed = std::move(*found);
    s.windows.erase(found);
    // Deletion waits for the event loop, as the widget's own code may still be on the stack.
    if (closed->widget) closed->widget->deleteLater();
    s.closedWindows.push_back(std::move(closed));
    // The hook comes last, when the window is already off the list and anyWindowLoaded() gives
    // false.
    if (s.windows.empty() && s.lastWindowClosed) s.lastWindowClosed();
}

void setLastWindowClosedHook(std::function<void()> hook) {
    state().lastWindowClosed = std::move(hook);
}

void releaseWindows() {
    State& s = state();
    for (auto* list : {&s.windows, &s.closedWindows}) {
        // A closed window's widget may already be gone; its QPointer is then null and the delete
        // does nothing.
        for (auto& window : *list) delete window->widget.data();
        list->clear();
    }
}

int storePicture(picture::Picture picture) {
    State& s = state();
    // Numbers are not reused while a picture holds them; 0 never names one.
    constexpr int kLastNumber = 0x7FFFFFFF;
    // The search starts at the next number, skips those still held and wraps to 1 after the last.
    // With 5 next and 5 and 6 held, the picture gets 7 and the following search starts at 8.
    int number = s.nextPicture;
    while (number <= 0 || s.pictures.count(number)) number = number >= kLastNumber ? 1 : number + 1;
    s.nextPicture = number >= kLastNumber ? 1 : number + 1;
    s.pictures.emplace(number, std::move(picture));
    s.pictureScopes.back().push_back(number);
    return number;
}

// The pointer stays valid while other pictures are stored or released, as map entries do not move,
// but not beyond the release of its own picture.
picture::Picture* findPicture(int number) {
    auto& pictures = state().pictures;
    const auto found = pictures.find(number);
    return found == pictures.end() ? nullptr : &found->second;
}

void openPictureScope() {
    state().pictureScopes.emplace_back();
}

void closePictureScope() {
    State& s = state();
    // Only the innermost scope's numbers are erased; pictures of the scopes around it stay. The
    // outermost list must not be popped here, because storePicture needs one to add to.
    for (const int number : s.pictureScopes.back()) s.pictures.erase(number);
    s.pictureScopes.pop_back();
}

void releasePictures() {
    State& s = state();
    s.pictures.clear();
    // One empty outermost list remains, so pictures can be stored again. No handler scope may be
    // open at this point, since closing it later would pop that list.
    s.pictureScopes.assign(1, {});
}

void resetRegistry() {
    // Windows go first: the records hold their widgets through QPointer, which does not own them,
    // so replacing the state alone would leave the widgets undeleted.
    releaseWindows();
    state() = State{};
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

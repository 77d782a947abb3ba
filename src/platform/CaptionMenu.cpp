#include "platform/CaptionMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <utility>

#include "platform/Registry.h"
#include "platform/ShownText.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

// Where the program's entries go: before the separator above Close, after a separator of
// their own, so that Move and Close keep their places at the ends.
QAction* insertionPoint(QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i)
        if (actions[i]->isSeparator()) return actions[i];
    return nullptr;
}

QMenu* captionMenu(std::int32_t windowHandle) {
    WindowWidget* window = findWindowWidget(windowHandle);
    return window ? window->systemMenu() : nullptr;
}

// The program's handler, with a scope for the pictures it loads, as every handler has.
template <typename Handler, typename... Args>
void runHandler(const Handler& handler, Args... args) {
    if (!handler) return;
    const ScopedPictures pictures;
    handler(args...);
}

void insert(QMenu& menu, QAction* action) {
    QAction* before = insertionPoint(menu);
    // The first entry of the program's gets a separator after Move.
    if (before && menu.actions().indexOf(before) == 1) menu.insertSeparator(before);
    menu.insertAction(before, action);
}

}  // namespace

bool AddCaptionMenuChoice(std::int32_t windowHandle, std::string_view title,
                          const std::vector<std::string>& choices, int selected,
                          std::function<void(int)> chosen) {
    QMenu* menu = captionMenu(windowHandle);
    if (!menu) return false;
    auto* submenu = new QMenu(shownText(title), menu);
    auto* group = new QActionGroup(submenu);
    group->setExclusive(true);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        QAction* action = submenu->addAction(shownText(choices[i]));
        action->setCheckable(true);
        action->setChecked(static_cast<int>(i) == selected);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, submenu,
                         [chosen, i] { runHandler(chosen, static_cast<int>(i)); });
    }
    insert(*menu, submenu->menuAction());
    return true;
}

bool AddCaptionMenuSwitch(std::int32_t windowHandle, std::string_view title, bool on,
                          std::function<void(bool)> toggled) {
    QMenu* menu = captionMenu(windowHandle);
    if (!menu) return false;
    auto* action = new QAction(shownText(title), menu);
    action->setCheckable(true);
    action->setChecked(on);
    QObject::connect(action, &QAction::toggled, menu,
                     [toggled = std::move(toggled)](bool state) { runHandler(toggled, state); });
    insert(*menu, action);
    return true;
}

}  // namespace vantrel::platform

#include "platform/WindowBuilder.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "picture/Decode.h"
#include "platform/DrawPanelWidget.h"
#include "platform/IconSet.h"
#include "platform/PicBoxWidget.h"
#include "platform/PushButton.h"
#include "platform/QtImage.h"
#include "platform/QtText.h"
#include "platform/ShownText.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

QIcon windowIcon(const WindowDescription& description, const ProgramTables& tables) {
    QIcon icon;
    const auto resource = tables.resources.find(description.icon);
    if (resource == tables.resources.end()) return icon;
    for (const picture::Image& image : decodeIconImages(resource->second))
        icon.addPixmap(QPixmap::fromImage(toQImage(image)));
    return icon;
}

std::optional<picture::Image> boxPicture(const ComponentDescription& description,
                                         const ProgramTables& tables) {
    if (description.picture.empty()) return std::nullopt;
    const auto resource = tables.resources.find(description.picture);
    if (resource == tables.resources.end()) return std::nullopt;
    return picture::decodePicture(resource->second);
}

QWidget* makeWidget(LoadedWindow& window, LoadedComponent& component, const ProgramTables& tables,
                    const FrameLook& look, const ComponentEvent& clicked, QWidget* parent) {
    const ComponentDescription& description = component.description;
    switch (description.type) {
        case ComponentType::PicBox:
            return new PicBoxWidget(description, boxPicture(description, tables), look, parent);
        case ComponentType::DrawPanel:
            return new DrawPanelWidget(description, look, parent);
        case ComponentType::Button: {
            auto* button = new PushButton(shownText(description.caption), look, parent);
            // Enter clicks no button: none is a default button.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(description.tabStop == Switch::On ? Qt::StrongFocus : Qt::ClickFocus);
            QObject::connect(button, &QPushButton::clicked,
                             [clicked, windowName = window.description.name, name = description.name] {
                                 if (clicked) clicked(windowName, name, 0);
                             });
            return button;
        }
        case ComponentType::CommonDlg:
            component.dialogType = description.dialogType;
            component.fileName = description.fileName;
            return nullptr;  // never shown: it opens a dialog of its own when asked
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<LoadedWindow> buildWindow(const WindowDescription& description, const ProgramTables& tables,
                                          std::int32_t handle, const WindowEvents& events) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return nullptr;
    auto window = std::make_unique<LoadedWindow>();
    window->description = description;
    window->handle = handle;

    // 1. The window, hidden, centred on the primary screen's full area (not its work area).
    auto* widget = new WindowWidget(description, programFrameLook());
    window->widget = widget;
    const QRect screenArea = screen->geometry();
    widget->move(screenArea.x() + (screenArea.width() - description.width) / 2,
                 screenArea.y() + (screenArea.height() - description.height) / 2);
    widget->setIcons(windowIcon(description, tables));
    widget->setClosedHandler([widget] { windowClosed(widget); });
    acceptFileDrops(widget, events.fileDropped);

    // 2. The components, hidden, as children of the client area; then those with a parent
    // component move into it, keeping their numbers.
    for (const ComponentDescription& component : description.components) {
        auto loaded = std::make_unique<LoadedComponent>();
        loaded->description = component;
        QWidget* child =
            makeWidget(*window, *loaded, tables, widget->frameLook(), events.component, widget->clientArea());
        if (child) {
            child->hide();
            child->setGeometry(component.left, component.top, component.width, component.height);
            widget->watchKeys(child);
        }
        loaded->widget = child;
        window->components.push_back(std::move(loaded));
    }
    for (auto& component : window->components) {
        if (!component->widget || component->description.parent.empty()) continue;
        LoadedComponent* parent = window->component(component->description.parent);
        if (!parent || !parent->widget) {
            // The form reader lets no such form through; should one come, the half-built
            // window (which owns every component widget) goes with it.
            delete widget;
            return nullptr;
        }
        const QRect geometry = component->widget->geometry();
        component->widget->setParent(parent->widget);
        component->widget->setGeometry(geometry);
    }

    // 3. Stacking: among siblings an earlier list position lies in front, so raise from the
    // back of the list to its front.
    for (auto component = window->components.rbegin(); component != window->components.rend(); ++component)
        if ((*component)->widget) (*component)->widget->raise();

    // 4. The visible components are shown (the window itself stays hidden).
    for (auto& component : window->components)
        if (component->widget && component->description.visible == Switch::On) component->widget->show();

    // Tab stops in focus order: the lowest tab order number first, among equal numbers the
    // later list position; the first one takes the focus when the window first gets it.
    std::vector<std::pair<const LoadedComponent*, std::size_t>> stops;
    for (std::size_t i = 0; i < window->components.size(); ++i) {
        const LoadedComponent& component = *window->components[i];
        if (component.widget && component.description.tabStop == Switch::On)
            stops.emplace_back(&component, i);
    }
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) {
        if (a.first->description.tabOrder != b.first->description.tabOrder)
            return a.first->description.tabOrder < b.first->description.tabOrder;
        return a.second > b.second;
    });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].first->widget, stops[i].first->widget);
    if (!stops.empty()) stops.front().first->widget->setFocus(Qt::OtherFocusReason);
    return window;
}

void showWindow(LoadedWindow& window) {
    if (!window.widget) return;
    window.widget->show();
    window.widget->raise();
    window.widget->activateWindow();
}

}  // namespace vantrel::platform

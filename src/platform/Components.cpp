#include "platform/Components.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "picture/Decode.h"
#include "platform/FileDrop.h"
#include "platform/IconSet.h"
#include "platform/PlatformState.h"
#include "platform/QtImage.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

enum class Access { Property, Method };

// The component behind a reference, or the run-time error for one whose window is gone.
LoadedComponent& resolve(const ComponentRef& ref, ComponentType type, Access access) {
    LoadedWindow* window = findWindow(ref.windowName());
    LoadedComponent* component = window ? window->component(ref.componentName()) : nullptr;
    if (!component || component->description.type != type)
        raiseRuntimeError(0, access == Access::Property ? kWindowNotLoaded : kComponentNotLoaded);
    return *component;
}

DrawPanelWidget& resolvePanel(const DrawPanelRef& ref, Access access) {
    LoadedComponent& component = resolve(ref, ComponentType::DrawPanel, access);
    // A drawing panel component is always given a DrawPanelWidget (makeWidget).
    auto* panel = static_cast<DrawPanelWidget*>(component.widget.data());
    if (!panel) raiseRuntimeError(0, access == Access::Property ? kWindowNotLoaded : kComponentNotLoaded);
    return *panel;
}

// A filter setting lists pairs "description|patterns" joined by '|', patterns joined by ';';
// Qt's widget dialog wants "description (patterns)" lines.
QStringList filterLines(const std::string& filter) {
    QStringList parts = fromUtf8(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.push_back(parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

// Qt's own widget dialog, with the settings of a CommonDlg component. It looks the same on
// every desktop and tests can drive it.
class FileDialog : public QFileDialog {
public:
    FileDialog(const ComponentDescription& description, int dialogType, const std::string& proposed)
        // An empty title lets the dialog show its own ("Open", "Save As").
        : QFileDialog(nullptr, fromUtf8(description.title)),
          m_pathMustExist(description.pathMustExist == Switch::On) {
        setOption(QFileDialog::DontUseNativeDialog);
        setWindowModality(Qt::ApplicationModal);
        if (dialogType == kDialogSave) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            setOption(QFileDialog::DontConfirmOverwrite, description.overwritePrompt == Switch::Off);
        } else {
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(description.fileMustExist == Switch::On ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
        }
        if (const QStringList filters = filterLines(description.filter); !filters.isEmpty())
            setNameFilters(filters);
        if (!proposed.empty()) selectFile(fromUtf8(proposed));
    }

    void accept() override {
        // A name in a folder that does not exist is refused here, and the dialog stays.
        const QStringList files = selectedFiles();
        if (m_pathMustExist && !files.isEmpty()) {
            const QFileInfo chosen(files.first());
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                                     "correct directory name was given.")
                                         .arg(chosen.absolutePath()));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_pathMustExist;
};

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
                    const FrameLook& look, QWidget* parent) {
    const ComponentDescription& description = component.description;
    switch (description.type) {
        case ComponentType::PicBox:
            return new PicBoxWidget(description, boxPicture(description, tables), look, parent);
        case ComponentType::DrawPanel:
            return new DrawPanelWidget(description, look, parent);
        case ComponentType::Button: {
            auto* button = new PushButton(fromUtf8(description.caption), look, parent);
            // Enter clicks no button: none is a default button.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(description.tabStop == Switch::On ? Qt::StrongFocus : Qt::ClickFocus);
            QObject::connect(button, &QPushButton::clicked,
                             [windowName = window.description.name, name = description.name] {
                                 fireEvent(windowName, name, 0);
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
                                          std::int32_t handle) {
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
    acceptFileDrops(widget, tables.fileDropped);

    // 2. The components, hidden, as children of the client area; then those with a parent
    // component move into it, keeping their numbers.
    for (const ComponentDescription& component : description.components) {
        auto loaded = std::make_unique<LoadedComponent>();
        loaded->description = component;
        QWidget* child = makeWidget(*window, *loaded, tables, widget->frameLook(), widget->clientArea());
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

bool setFrameLook(std::int32_t windowHandle, const FrameLook& look) {
    WindowWidget* widget = findWindowWidget(windowHandle);
    if (!widget) return false;
    widget->setFrameLook(look);
    return true;
}

std::int32_t WindowRef::WindowHandle() const {
    LoadedWindow* window = findWindow(m_window);
    if (!window) raiseRuntimeError(0, kComponentNotLoaded);
    return window->handle;
}

picture::ColourValue PicBoxRef::BackColor() const {
    return resolve(*this, ComponentType::PicBox, Access::Property).description.backColor;
}

Bytes DrawPanelRef::BackgroundPicture() const {
    return resolvePanel(*this, Access::Property).canvas().backgroundPicture();
}

void DrawPanelRef::SetBackgroundPicture(ByteView bytes) const {
    DrawPanelWidget& panel = resolvePanel(*this, Access::Property);
    panel.canvas().setBackgroundPicture(bytes);
    panel.surfaceChanged();
}

void DrawPanelRef::Erase(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                         std::optional<int> height) const {
    DrawPanelWidget& panel = resolvePanel(*this, Access::Method);
    panel.canvas().erase(left, top, width, height);
    panel.surfaceChanged();
}

void DrawPanelRef::DrawPicture(PictureNumber picture, int left, int top, std::optional<int> width,
                               std::optional<int> height, std::optional<int> copyMode) const {
    DrawPanelWidget& panel = resolvePanel(*this, Access::Method);
    const std::optional<picture::CopyMode> mode =
        copyMode ? picture::copyModeFromNumber(*copyMode) : picture::CopyMode::Copy;
    picture::Picture* loaded = findPicture(picture);
    if (!mode || !loaded) return;
    panel.canvas().drawPicture(*loaded, left, top, width, height, *mode);
    panel.surfaceChanged();
}

Bytes DrawPanelRef::Snapshot(std::optional<int> width, std::optional<int> height) const {
    return resolvePanel(*this, Access::Method).canvas().snapshot(width, height);
}

int CommonDlgRef::DialogType() const {
    return resolve(*this, ComponentType::CommonDlg, Access::Property).dialogType;
}

void CommonDlgRef::SetDialogType(int type) const {
    resolve(*this, ComponentType::CommonDlg, Access::Property).dialogType = type;
}

std::string CommonDlgRef::FileName() const {
    return resolve(*this, ComponentType::CommonDlg, Access::Property).fileName;
}

void CommonDlgRef::SetFileName(std::string_view name) const {
    resolve(*this, ComponentType::CommonDlg, Access::Property).fileName = std::string(name);
}

bool CommonDlgRef::Show() const {
    const LoadedComponent& component = resolve(*this, ComponentType::CommonDlg, Access::Method);
    if (component.dialogType != kDialogOpen && component.dialogType != kDialogSave) return false;
    FileDialog dialog(component.description, component.dialogType, component.fileName);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    // Looked up again: the dialog dispatched messages while it was open.
    resolve(*this, ComponentType::CommonDlg, Access::Method).fileName =
        toUtf8(QDir::cleanPath(chosen.first()));
    return true;
}

}  // namespace vantrel::platform

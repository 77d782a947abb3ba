/*
 * Carries out the calls made on component references. A reference holds names, not pointers, so
 * its methods look up the window and component anew and raise a run-time error when they are gone
 * or of another type; the two scope guards at the end do nothing instead. Calls that draw change
 * the panel's canvas first and then tell the widget that its surface changed. The file dialog
 * dispatches messages while it is open, so its result is stored through a second lookup.
 */
#include "platform/Components.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/DrawPanelWidget.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Runtime.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

// Picks the error of a failed lookup: Property raises kWindowNotLoaded and Method raises
// kComponentNotLoaded, whichever of the window or the component is missing.
enum class Access { Property, Method };

// The component behind a reference, or the run-time error for one whose window is gone.
LoadedComponent& resolve(const ComponentRef& ref, ComponentType type, Access access) {
    // Callers use the result at once and look it up again after anything that dispatches messages,
    // since the window may close meanwhile.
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
    // The component can still be found while its widget is null; that counts as not loaded and
    // raises the same error.
    if (!panel) raiseRuntimeError(0, access == Access::Property ? kWindowNotLoaded : kComponentNotLoaded);
    return *panel;
}

// A filter setting lists pairs "description|patterns" joined by '|', patterns joined by ';';
// Qt's widget dialog wants "description (patterns)" lines.
QStringList filterLines(const std::string& filter) {
    // For example "Pictures|*.png;*.jpg|All|*.*" splits into four parts and gives "Pictures (*.png
    // *.jpg)" and "All (*.*)". A last description without patterns is dropped, and an empty filter
    // splits into one empty part, so it gives no lines and the dialog keeps its default filter.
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
    FileDialog(const ComponentDescription& description, int dialogType, const std::string& proposed,
               const std::string& defaultExtension)
        // An empty title lets the dialog show its own ("Open", "Save As").
        : QFileDialog(nullptr, fromUtf8(description.title)),
          m_pathMustExist(description.pathMustExist == Switch::On) {
        setOption(QFileDialog::DontUseNativeDialog);
        setWindowModality(Qt::ApplicationModal);
        if (dialogType == kDialogSave) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            // The option is the negative of the setting: it is set, and the question left out,
            // only when overwritePrompt is Off.
            setOption(QFileDialog::DontConfirmOverwrite, description.overwritePrompt == Switch::Off);
            if (!defaultExtension.empty()) setDefaultSuffix(fromUtf8(defaultExtension));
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
        // A folder itself passes, so that QFileDialog can open it. For /tmp/new/a.png the folder
        // /tmp/new must exist; returning without the base accept is what keeps the dialog open.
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

}  // namespace

// An unknown handle is reported by the result, not by a run-time error as in the reference
// methods.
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
    // An omitted mode means Copy, while a number that names no mode leaves this empty. Then, or
    // when the picture number is unknown, nothing is drawn and no error is raised; a missing panel
    // has already raised its own above.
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

// Any number is stored as it is; Show returns false without a dialog for one that is neither open
// nor save.
void CommonDlgRef::SetDialogType(int type) const {
    resolve(*this, ComponentType::CommonDlg, Access::Property).dialogType = type;
}

std::string CommonDlgRef::FileName() const {
    return resolve(*this, ComponentType::CommonDlg, Access::Property).fileName;
}

// The same field proposes a file to the next Show and receives the user's choice; a cancelled
// dialog leaves it unchanged.
void CommonDlgRef::SetFileName(std::string_view name) const {
    resolve(*this, ComponentType::CommonDlg, Access::Property).fileName = std::string(name);
}

std::string CommonDlgRef::DefaultExtension() const {
    return resolve(*this, ComponentType::CommonDlg, Access::Property).defaultExtension;
}

void CommonDlgRef::SetDefaultExtension(std::string_view extension) const {
    resolve(*this, ComponentType::CommonDlg, Access::Property).defaultExtension = std::string(extension);
}

bool CommonDlgRef::Show() const {
    const LoadedComponent& component = resolve(*this, ComponentType::CommonDlg, Access::Method);
    if (component.dialogType != kDialogOpen && component.dialogType != kDialogSave) return false;
    // The dialog takes what it needs from the component in its constructor and keeps no reference
    // to it, so the component may go away while exec runs.
    FileDialog dialog(component.description, component.dialogType, component.fileName,
                      component.defaultExtension);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The path is stored cleaned, so /a/b/../c.png becomes /a/c.png. If the window was closed
    // while the dialog was open, the lookup below raises its error although a file was chosen.
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    // Looked up again: the dialog dispatched messages while it was open.
    resolve(*this, ComponentType::CommonDlg, Access::Method).fileName =
        toUtf8(QDir::cleanPath(chosen.first()));
    return true;
}

// Keeps the window's name rather than a pointer, so the hold may outlast the window. A window that
// is not loaded is passed over without an error.
CloseHold::CloseHold(const ComponentRef& component) : m_window(component.windowName()) {
    if (LoadedWindow* window = findWindow(m_window); window && window->widget) window->widget->holdCloses();
}

CloseHold::~CloseHold() {
    if (LoadedWindow* window = findWindow(m_window); window && window->widget)
        window->widget->releaseCloses();
}

// False as well once the window is gone, so a caller that must stop then has to check for that
// separately.
bool CloseHold::closeAsked() const {
    const LoadedWindow* window = findWindow(m_window);
    return window && window->widget && window->widget->closeAsked();
}

namespace {

// The panel behind a reference while its window lives; null, never an error, once it is gone.
DrawPanelWidget* livePanel(std::string_view window, std::string_view component) {
    // The type is tested before the cast because static_cast checks nothing itself. The result may
    // still be null when the widget is gone.
    LoadedWindow* loaded = findWindow(window);
    LoadedComponent* found = loaded ? loaded->component(component) : nullptr;
    if (!found || found->description.type != ComponentType::DrawPanel) return nullptr;
    return static_cast<DrawPanelWidget*>(found->widget.data());
}

}  // namespace

BusyPanel::BusyPanel(const DrawPanelRef& panel)
    : m_window(panel.windowName()), m_component(panel.componentName()) {
    if (DrawPanelWidget* widget = livePanel(m_window, m_component)) widget->setBusy(true);
    // Override cursors form a stack in Qt, so each one set here needs one restore. The destructor
    // makes the same test for a GUI application to keep them paired, and nested guards show the
    // busy cursor until the outermost ends.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyPanel::~BusyPanel() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    // Looked up again, as the panel may have gone during the work; the cursor above is restored in
    // either case.
    if (DrawPanelWidget* widget = livePanel(m_window, m_component)) widget->setBusy(false);
}

}  // namespace vantrel::platform

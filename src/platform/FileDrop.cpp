#include "platform/FileDrop.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>

namespace vantrel::platform {

namespace {

// The path of the first local file of a drag, if it has one that is not a folder.
std::optional<std::string> droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (QFileInfo(path).isDir()) return std::nullopt;
        return path.toStdString();
    }
    return std::nullopt;
}

// Watches a window for drags and drops. Qt hands a drag to the window when none of the
// components under the pointer takes drops, which none of ours does.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* window, FileDropped dropped) : QObject(window), m_dropped(std::move(dropped)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                if (droppedFile(drag->mimeData())) {
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const std::optional<std::string> path = droppedFile(drop->mimeData());
                if (!path) {
                    drop->ignore();
                    return true;
                }
                drop->acceptProposedAction();
                m_dropped(*path);
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    FileDropped m_dropped;
};

}  // namespace

void acceptFileDrops(QWidget* window, FileDropped dropped) {
    if (!window || !dropped) return;
    window->setAcceptDrops(true);
    window->installEventFilter(new DropFilter(window, std::move(dropped)));
}

}  // namespace vantrel::platform

#include "platform/FileDrop.h"

#include <sys/stat.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vantrel::platform {

namespace {

// The path a local file's URL names, as the bytes the file system has: a name that is not
// UTF-8 comes percent-encoded in the URL and would be lost as a QString. With a host, as
// QUrl::toLocalFile gives it: "//host/path".
std::string localPath(const QUrl& url) {
    std::string path;
    if (!url.host().isEmpty()) path = "//" + url.host().toStdString();
    path += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    return std::filesystem::path(path).lexically_normal().string();
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The path of the first local file of a drag that is not a folder, if it has one: folders
// and remote links dragged with it are passed over.
std::optional<std::string> droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        std::string path = localPath(url);
        if (path.empty() || isFolder(path)) continue;
        return path;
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

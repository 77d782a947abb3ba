/*
 * Gives the tests a throwaway run directory holding a copy of img, and answers modal dialogs for
 * them. The folder lasts as long as its object; the driver polls on a timer, which keeps firing
 * inside a modal dialog's own event loop, logs what it meets and takes file names from a queue of
 * answers.
 */
#include "AvatarTestSupport.h"

#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include "platform/QtImage.h"
#include "platform/Testing.h"

namespace vantrel::avatartest {

PortableFolder::PortableFolder() {
    // mkdtemp replaces the six X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "vantrel-avatar-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
    fs::copy(fs::path(VANTREL_OUT_DIR) / "img", m_path / "img");
    fs::create_directory(m_path / "r");
    platform::setRunDirectoryForTesting(m_path.string());
}

PortableFolder::~PortableFolder() {
    platform::setRunDirectoryForTesting("");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

fs::path PortableFolder::frameFile(int frame) const {
    return m_path / "r" / (std::to_string(frame) + ".bmp");
}

DialogDriver::DialogDriver() {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

DialogDriver::~DialogDriver() {
    m_timer.stop();
}

void DialogDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A message box on top of a file dialog is that dialog's own question, so it is answered
        // without being logged.
        if (qobject_cast<QFileDialog*>(box->parentWidget())) {
            // "Replace the existing file?" from a save dialog.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) return yes->click();
            return box->reject();
        }
        m_messages.push_back((box->windowTitle() + u'|' + box->text()).toStdString());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return ok->click();
        return box->reject();
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible()) return;
    m_fileDialogs.push_back(
        {dialog->acceptMode() == QFileDialog::AcceptSave, dialog->selectedFiles().value(0).toStdString()});
    // An empty queue and an empty answer both cancel the dialog, but only the empty answer is used
    // up.
    if (m_answers.empty() || m_answers.front().empty()) {
        if (!m_answers.empty()) m_answers.pop_front();
        return dialog->reject();
    }
    dialog->selectFile(QString::fromStdString(m_answers.front()));
    m_answers.pop_front();
    // The dialog's own accept button, as a user would press it after typing the name.
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* button : buttons ? buttons->buttons() : QList<QAbstractButton*>{})
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return button->click();
    // Without an accept button the dialog is cancelled, so the test does not hang in it.
    dialog->reject();
}

std::optional<picture::Image> readWithQt(const fs::path& path) {
    const QImage image(QString::fromStdString(path.string()));
    if (image.isNull()) return std::nullopt;
    return platform::fromQImage(image.convertToFormat(QImage::Format_RGB888));
}

}  // namespace vantrel::avatartest

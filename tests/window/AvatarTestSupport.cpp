#include "AvatarTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/MainWindow.h"
#include "platform/QtImage.h"
#include "platform/Testing.h"

namespace vantrel::avatartest {

PortableFolder::PortableFolder() {
    fs::copy(fs::path(VANTREL_OUT_DIR) / "img", m_path / "img");
    fs::create_directory(m_path / "r");
    platform::setRunDirectoryForTesting(m_path.string());
}

PortableFolder::~PortableFolder() {
    platform::setRunDirectoryForTesting("");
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

namespace {

// Types the name into the dialog's name field and presses its accept button, as a user
// would. (selectFile would not do: it leaves a name field that has the focus alone.) The
// button may stay disabled for a moment while the dialog reads its folder.
void answerWhenReady(QPointer<QFileDialog> dialog, QString name, int attemptsLeft) {
    if (!dialog) return;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (!edit || !buttons) return dialog->reject();
    if (edit->text() != name) edit->setText(name);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole) continue;
        if (button->isEnabled()) return button->click();
        if (attemptsLeft > 0) {
            QTimer::singleShot(10, dialog, [dialog, name, attemptsLeft] {
                answerWhenReady(dialog, name, attemptsLeft - 1);
            });
            return;
        }
    }
    dialog->reject();
}

}  // namespace

void DialogDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == m_pending) return;
    // The answer runs from a timer of its own: an answer may open a nested dialog (the
    // question whether to replace a file), and this timer does not fire while its own
    // callback waits in that dialog.
    m_pending = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const bool question = qobject_cast<QFileDialog*>(box->parentWidget()) != nullptr;
        if (!question) {
            m_messages.push_back((box->windowTitle() + u'|' + box->text()).toStdString());
            m_reasons.push_back(box->informativeText().toStdString());
            QWidget* mainWindow = platform::windowWidgetForTesting(app::kMainWindowName);
            Placement placement;
            placement.ownedByMainWindow = mainWindow && box->parentWidget() == mainWindow;
            if (mainWindow)
                placement.offCentre = box->frameGeometry().center() - mainWindow->frameGeometry().center();
            m_placements.push_back(placement);
        } else {
            ++m_replaceQuestions;
        }
        QTimer::singleShot(0, box, [box, question] {
            // "Replace the existing file?" from a save dialog is answered Yes, a message OK.
            if (QAbstractButton* button = box->button(question ? QMessageBox::Yes : QMessageBox::Ok))
                return button->click();
            box->reject();
        });
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    m_fileDialogs.push_back(
        {dialog->acceptMode() == QFileDialog::AcceptSave, dialog->selectedFiles().value(0).toStdString()});
    std::string answer;
    if (!m_answers.empty()) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    QTimer::singleShot(0, dialog, [dialog, answer] {
        if (answer.empty()) return dialog->reject();
        answerWhenReady(dialog, QString::fromStdString(answer), 100);
    });
}

std::optional<picture::Image> readWithQt(const fs::path& path) {
    const QImage image(QString::fromStdString(path.string()));
    if (image.isNull()) return std::nullopt;
    return platform::fromQImage(image.convertToFormat(QImage::Format_RGB888));
}

}  // namespace vantrel::avatartest

// Times the window's save command on Qt's offscreen platform: the real form, the real
// handlers, the real dialogs (answered at once by a timer), the real artwork in a portable
// folder of its own. Prints, per run, the time the save takes beyond its thirty pauses of
// 100 ms, leaving out only the time its save dialog waits for the user.
//
//   vantrel-bench-window-save AVATAR [RUNS]
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "avatar/FrameScript.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "window/CurrentPicture.h"

namespace {

namespace fs = std::filesystem;

// The pauses of the window's save (one after each frame), which the figures leave out.
constexpr double kPausesMs =
    static_cast<double>(vantrel::avatar::kFrameCount) * vantrel::avatar::kFramePauseMilliseconds;

struct Timing {
    qint64 clickedNs = 0;
    qint64 dialogShownNs = -1;
    qint64 acceptedNs = -1;
    qint64 messageNs = -1;
};

// Notes when the save dialog and the message box show and answers them at once. An event
// filter rather than a polling timer, which would wake the event loop the save pumps.
class Answerer : public QObject {
public:
    Answerer(QElapsedTimer& clock, Timing& timing, std::string output)
        : m_clock(clock), m_timing(timing), m_output(std::move(output)) {
        qApp->installEventFilter(this);
    }
    ~Answerer() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        if (auto* dialog = qobject_cast<QFileDialog*>(watched); dialog && m_timing.acceptedNs < 0) {
            m_timing.dialogShownNs = m_clock.nsecsElapsed();
            QTimer::singleShot(0, dialog, [this, dialog] {
                dialog->selectFile(QString::fromStdString(m_output));
                auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
                m_timing.acceptedNs = m_clock.nsecsElapsed();
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            m_timing.messageNs = m_clock.nsecsElapsed();
            QTimer::singleShot(0, box, [box] {
                // The message's first line; the size of the file follows on the next.
                if (box->text().section(QLatin1Char('\n'), 0, 0) != QStringLiteral("生成成功!")) {
                    std::fprintf(stderr, "the save failed: %s\n", box->text().toStdString().c_str());
                    std::exit(1);
                }
                box->button(QMessageBox::Ok)->click();
            });
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
    Timing& m_timing;
    std::string m_output;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s AVATAR [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string avatar = fs::absolute(argv[1]).string();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::string pattern = (fs::temp_directory_path() / "vantrel-bench-save-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    fs::copy(fs::path(VANTREL_OUT_DIR) / "img", folder / "img");
    fs::create_directory(folder / "r");
    vantrel::platform::setRunDirectoryForTesting(folder.string());

    vantrel::platform::setUpPlatform(vantrel::app::mainWindowForm(), vantrel::app::programTables());
    vantrel::platform::loadStartupWindow();
    auto* save = qobject_cast<QPushButton*>(
        vantrel::platform::componentWidgetForTesting(vantrel::app::kMainWindowName, "按钮_保存"));

    std::vector<double> beyond;
    for (int run = 0; run < runs; ++run) {
        // The picture as the open command leaves it: the window's current picture, and the
        // dialog's name.
        vantrel::window::currentPicture().opened(avatar, std::nullopt);
        vantrel::app::通用对话框1.SetFileName(avatar);
        QElapsedTimer clock;
        Timing timing;
        Answerer answerer(clock, timing, (folder / ("out" + std::to_string(run) + ".gif")).string());
        clock.start();
        save->click();  // returns when the message box has been answered
        if (timing.messageNs < 0) {
            std::fprintf(stderr, "the save showed no message\n");
            return 1;
        }
        const double totalMs =
            ((timing.dialogShownNs - timing.clickedNs) + (timing.messageNs - timing.acceptedNs)) / 1e6;
        beyond.push_back(totalMs - kPausesMs);
        std::printf(
            "run %d: %.1f ms in all (%.1f ms to the dialog, %.1f ms from its answer to the "
            "message), %.1f ms beyond the pauses\n",
            run + 1, totalMs, (timing.dialogShownNs - timing.clickedNs) / 1e6,
            (timing.messageNs - timing.acceptedNs) / 1e6, totalMs - kPausesMs);
    }
    std::sort(beyond.begin(), beyond.end());
    std::printf("median beyond the pauses: %.1f ms\n", beyond[beyond.size() / 2]);
    vantrel::platform::resetPlatformForTesting();
    fs::remove_all(folder);
    return 0;
}

// vantrel: the desktop program.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Language.h"
#include "app/Program.h"
#include "app/WebAddress.h"
#include "app/WindowSystemCheck.h"
#include "platform/Runtime.h"
#include "vantrel/Version.h"

namespace {

constexpr const char* kUsage =
    "usage: vantrel [--help] [--version] [PICTURE]\n"
    "\n"
    "Opens the Vantrel window: pick a picture with Open picture (打开图片), or name it as\n"
    "PICTURE, then Save (保存) writes it as a looping 144 x 144 animated GIF avatar. The batch\n"
    "command vantrel-cli does the same work without a window.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

// The picture named on the command line (after Qt took its own options): the first word
// that is no option, or the word after "--". Made absolute, as the set-up changes the
// current folder. Empty when there is none.
std::string pictureArgument() {
    const QStringList words = QCoreApplication::arguments();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == QLatin1String("--")) {
            if (i + 1 < words.size()) return QFileInfo(words[i + 1]).absoluteFilePath().toStdString();
            break;
        }
        if (!word.startsWith(u'-')) return QFileInfo(word).absoluteFilePath().toStdString();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window system is touched.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantrel %s (%s)\n", vantrel::kVersion, vantrel::app::kWebAddress);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    vantrel::app::guardWindowSystemStart(argc, argv);
    QApplication application(argc, argv);
    vantrel::app::endWindowSystemGuard();
    // The platform ends the program itself when its last window is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    vantrel::app::useLanguageOf(vantrel::app::messagesLocale());
    const int status = vantrel::app::entryRoutine(pictureArgument());
    return vantrel::platform::endProgram(status);
}

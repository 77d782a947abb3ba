// vantrel: the desktop program.
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window system is touched.
    for (int i = 1; i < argc; ++i) {
        // The first match ends the program, so --help --version prints only the usage.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantrel %s (%s)\n", vantrel::kVersion, vantrel::app::kWebAddress);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // Reads -platform and -display while they are still in argv, because the QApplication
    // constructor takes Qt's own options out.
    vantrel::app::guardWindowSystemStart(argc, argv);
    QApplication application(argc, argv);
    vantrel::app::endWindowSystemGuard();
    // The platform ends the program itself when its last window is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    // Needs the QApplication above, without which it returns at once, and comes before
    // entryRoutine so the window loads with its translators installed.
    vantrel::app::useLanguageOf(vantrel::app::messagesLocale());
    // The path is worked out before entryRoutine changes the current folder: a.png named from /tmp
    // goes in as /tmp/a.png.
    const int status = vantrel::app::entryRoutine(vantrel::app::pictureArgument(argc, argv));
    return vantrel::platform::endProgram(status);
}

// vantrel: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/Program.h"
#include "app/WebAddress.h"
#include "platform/Runtime.h"
#include "vantrel/Version.h"

namespace {

constexpr const char* kUsage =
    "usage: vantrel [--help] [--version]\n"
    "\n"
    "Opens the Vantrel window: pick a picture with 打开图片, then 保存 writes it as a looping\n"
    "144 x 144 animated GIF avatar. The batch command vantrel-cli does the same work without\n"
    "a window.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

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
    QApplication application(argc, argv);
    // The platform ends the program itself when its last window is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    const int status = vantrel::app::entryRoutine();
    return vantrel::platform::endProgram(status);
}

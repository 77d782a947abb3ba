// vantrel: the desktop program.
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstring>

#include "vantrel/Version.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantrel %s\n", vantrel::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: vantrel [--help] [--version]\n");
            return 0;
        }
    }
    QApplication application(argc, argv);
    QLabel placeholder("Vantrel");
    placeholder.show();
    return application.exec();
}

// vantrel-cli: the batch command. Links no Qt.
#include <cstdio>
#include <cstring>

#include "vantrel/Version.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vantrel-cli %s\n", vantrel::kVersion);
        return 0;
    }
    std::fprintf(stderr, "usage: vantrel-cli assemble [options] FRAME... -o OUTPUT.gif\n");
    return 2;
}

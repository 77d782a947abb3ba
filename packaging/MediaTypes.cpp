// vantrel-media-types: prints the media types of the pictures Vantrel opens, as the decoders'
// format table gives them, each followed by ";" - the desktop entry's MimeType value. The
// build runs it, so the entry and the AppStream metadata list what the decoders read.
//
// With --readme-table it prints the same table as the README's list of the pictures Vantrel
// opens, in Markdown; a test holds the README to it.
#include <cstdio>
#include <cstring>
#include <string>

#include "picture/Formats.h"

namespace {

void printMediaTypes() {
    for (const vantrel::picture::FormatInfo& format : vantrel::picture::pictureFormats())
        for (const std::string_view type : format.mimeTypes)
            std::printf("%.*s;", static_cast<int>(type.size()), type.data());
    std::printf("\n");
}

void printReadmeTable() {
    std::printf("| format | file names | what is read |\n|---|---|---|\n");
    for (const vantrel::picture::FormatInfo& format : vantrel::picture::pictureFormats()) {
        std::string names;
        for (const std::string_view extension : format.extensions) {
            if (!names.empty()) names += ", ";
            names += "`.";
            names += extension;
            names += '`';
        }
        std::printf("| %.*s | %s | %.*s |\n", static_cast<int>(format.name.size()), format.name.data(),
                    names.c_str(), static_cast<int>(format.reads.size()), format.reads.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--readme-table") == 0) {
        printReadmeTable();
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: vantrel-media-types [--readme-table]\n");
        return 2;
    }
    printMediaTypes();
    return 0;
}

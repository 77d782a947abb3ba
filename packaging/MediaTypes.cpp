// vantrel-media-types: prints the media types of the pictures Vantrel opens, as the decoders'
// format table gives them, each followed by ";" - the desktop entry's MimeType value. The
// build runs it, so the entry and the AppStream metadata list what the decoders read.
#include <cstdio>

#include "picture/Formats.h"

int main() {
    for (const vantrel::picture::FormatInfo& format : vantrel::picture::pictureFormats())
        for (const std::string_view type : format.mimeTypes)
            std::printf("%.*s;", static_cast<int>(type.size()), type.data());
    std::printf("\n");
    return 0;
}

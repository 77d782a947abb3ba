#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gif/OutputSink.h"

namespace vantrel::cli {

bool writeAnimation(gif::GifMaker& maker, std::string_view target, std::string& error) {
    if (target != kStandardOutput) {
        if (maker.SaveGif(target)) return true;
        error = maker.GetError();
        return false;
    }
    gif::StdioSink sink(stdout);
    if (!maker.WriteGif(sink)) {
        error = maker.GetError();
        return false;
    }
    // Buffered bytes that cannot be delivered are as lost as a failed write.
    if (std::fflush(stdout) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace vantrel::cli

#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/OutputSink.h"

namespace vantrel::cli {

OptionSpec outputOption() {
    return {"output", 'o', OptionValue::Required, "FILE", "the GIF file to write; '-' is standard output"};
}

OutputOutcome outputTarget(const ParsedArgs& args) {
    OutputOutcome out;
    const std::optional<std::string_view> output = args.value("output");
    if (!output) {
        out.error = "no output given (-o OUTPUT.gif, or -o - for standard output)";
    } else if (output->empty()) {
        out.error = "the output name is empty";
    } else {
        out.target = *output;
    }
    return out;
}

bool writeAnimation(gif::GifMaker& maker, std::string_view target, std::string& error,
                    io::LinkAtTarget links) {
    if (target != kStandardOutput) {
        if (maker.SaveGif(target, links)) return true;
        error = maker.GetError();
        return false;
    }
    io::StdioSink sink(stdout);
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

std::optional<std::string_view> writeOutput(gif::GifMaker& maker, std::string_view target, Console& console) {
    const std::string_view shown = target == kStandardOutput ? "standard output" : target;
    std::string error;
    if (!writeAnimation(maker, target, error)) {
        console.error(shown, error);
        return std::nullopt;
    }
    return shown;
}

}  // namespace vantrel::cli

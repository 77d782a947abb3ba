/*
 * Carries the -o option from the parsed arguments to the finished animation. outputTarget() checks
 * the name, TargetOutput picks a file or standard output when it writes, and writeOutput() reports
 * a failure on the console. The target travels as a view, so the text behind it must live until
 * the write is over.
 */
#include "cli/Output.h"

#include <cerrno>
#include <cstdio>

#include "io/OutputSink.h"

namespace vantrel::cli {

OptionSpec outputOption() {
    return {"output", 'o', OptionValue::Required, "FILE", "the GIF file to write; '-' is standard output"};
}

// Sets either the target or the error, never both, which is what ok() relies on.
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

std::string_view shownOutput(std::string_view target) {
    return target == kStandardOutput ? "standard output" : target;
}

io::Failure TargetOutput::write(gif::GifMaker& animation) {
    const std::string shown(shownOutput(m_target));
    if (m_target != kStandardOutput)
        return avatar::FileOutput(std::string(m_target), m_links).write(animation);
    io::StdioSink sink(stdout);
    // A failed write is returned before the flush, so the first cause is the one reported.
    if (io::Failure failed = avatar::SinkOutput(sink, shown).write(animation)) return failed;
    // Buffered bytes that cannot be delivered are as lost as a failed write.
    if (std::fflush(stdout) != 0) return io::Error::system(errno).about(shown);
    return std::nullopt;
}

std::optional<std::string_view> writeOutput(gif::GifMaker& maker, std::string_view target, Console& console) {
    if (io::Failure failed = TargetOutput(target).write(maker)) {
        console.error(*failed);
        return std::nullopt;
    }
    return shownOutput(target);
}

}  // namespace vantrel::cli

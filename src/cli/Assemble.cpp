#include "cli/Assemble.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/GifOptions.h"
#include "cli/Output.h"
#include "cli/Subcommand.h"
#include "gif/GifMaker.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "assemble";

const ArgParser& parser() {
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{
            {"output", 'o', OptionValue::Required, "FILE", "the GIF file to write; '-' is standard output"},
        };
        for (OptionSpec& option : gifOptionSpecs()) options.push_back(option);
        return ArgParser(withCommonOptions(std::move(options)));
    }();
    return instance;
}

void printHelp() {
    printCommandHelp(
        "Usage: vantrel-cli assemble [options] FRAME... -o OUTPUT.gif\n"
        "\n"
        "Makes the pictures FRAME... (BMP, JPEG, PNG, GIF, icon, cursor or PCX), in the order\n"
        "given, the frames of one animated GIF. Without options the file is what Vantrel's\n"
        "save command writes: looping endlessly, 10/100 s on every frame but the last, 0 on\n"
        "the last, each frame with a palette of its own 256 most frequent colours. A frame\n"
        "that cannot be read is reported and left out.\n"
        "\n"
        "Options:\n",
        parser(),
        "\n"
        "Exit status: 0 when every frame was added and the file written; 1 when a frame was\n"
        "left out or the file could not be written; 2 for a usage error.\n");
}

int runAssemble(std::span<const std::string_view> argv) {
    const ParseOutcome parsed = parser().parse(argv);
    if (!parsed.ok()) return usageError(kName, parsed.error);
    const ParsedArgs& args = parsed.args;
    if (const std::optional<int> status = answerHelpOrVersion(args, printHelp)) return *status;

    GifSettings settings;
    if (std::string error = applyGifOptions(args, settings); !error.empty()) {
        return usageError(kName, error);
    }
    const std::vector<std::string_view>& frames = args.operands();
    if (frames.empty()) return usageError(kName, "no frames given");
    const std::optional<std::string_view> output = args.value("output");
    if (!output) return usageError(kName, "no output given (-o OUTPUT.gif, or -o - for standard output)");
    if (output->empty()) return usageError(kName, "the output name is empty");

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);

    // The same calls, in the same order, as the save command's assembly: one record for
    // all frames, its delay switched to the last delay before the last entry, so when the
    // last file fails the frame before it keeps the ordinary delay.
    gif::GifMaker maker;
    maker.Create(settings.animation);
    gif::FrameInfo frame = settings.frame;
    frame.DelayTime = static_cast<std::int16_t>(settings.delay);
    std::size_t added = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i + 1 == frames.size()) frame.DelayTime = static_cast<std::int16_t>(settings.lastDelay);
        console.progress("frame", i + 1, frames.size(), frames[i]);
        if (maker.AddFrame(frame, frames[i])) {
            ++added;
        } else {
            console.error(frames[i], maker.GetError());
        }
    }

    const std::string_view target = *output == kStandardOutput ? "standard output" : *output;
    std::string error;
    if (!writeAnimation(maker, *output, error)) {
        console.error(target, error);
        return kExitFailure;
    }
    console.finish(std::to_string(added) + (added == 1 ? " frame" : " frames") + " written to " +
                   std::string(target));
    return added == frames.size() ? kExitSuccess : kExitFailure;
}

}  // namespace

const Subcommand kAssembleCommand{kName, "make picture files the frames of one animated GIF", runAssemble};

}  // namespace vantrel::cli

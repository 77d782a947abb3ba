#include "cli/Assemble.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "avatar/Animation.h"
#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "cli/GifOptions.h"
#include "cli/Output.h"
#include "cli/Subcommand.h"
#include "gif/GifMaker.h"
#include "io/ErrorText.h"
#include "picture/Formats.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "assemble";

const ArgParser& parser() {
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{outputOption()};
        for (OptionSpec& option : gifOptionSpecs()) options.push_back(option);
        return ArgParser(withCommonOptions(std::move(options)));
    }();
    return instance;
}

CommandHelp help() {
    CommandHelp text;
    text.usage = {"assemble [options] FRAME... -o OUTPUT.gif"};
    text.paragraphs = {
        "Makes the pictures FRAME... (" + picture::formatNames(" or ") +
            "), in the order given, the frames of one animated GIF. Without options the file is what "
            "Vantrel's save command writes: looping endlessly, 10/100 s on every frame but the last, 0 on "
            "the last, each frame with a palette of its own 256 most frequent colours. A frame that cannot "
            "be read is reported and left out. FRAME '-' is standard input.",
    };
    text.exitStatus =
        "0 when every frame was added and the file written; 1 when a frame was left out or the file could "
        "not be written (no setting fitting --max-size: nothing is written); 2 for a usage error.";
    text.examples = {
        {"assemble frames/*.bmp -o animation.gif", "the frames as the save command assembles them"},
        {"assemble --delay 5 --no-loop a.png b.png c.png -o once.gif", "three frames, played once, faster"},
    };
    return text;
}

int runAssemble(std::span<const std::string_view> argv) {
    const ParseOutcome parsed = parser().parse(argv);
    if (!parsed.ok()) return usageError(kName, parsed.error);
    const ParsedArgs& args = parsed.args;
    if (const std::optional<int> status = answerHelpOrVersion(args, kAssembleCommand)) return *status;

    GifSettings settings;
    if (std::string error = applyGifOptions(args, settings); !error.empty()) {
        return usageError(kName, error);
    }
    const std::vector<std::string_view>& frames = args.operands();
    if (frames.empty()) return usageError(kName, "no frames given");
    const OutputOutcome output = outputTarget(args);
    if (!output.ok()) return usageError(kName, output.error);
    if (const std::optional<std::string> refusal = refuseTerminalOutput(output.target))
        return usageError(kName, *refusal);
    if (std::count(frames.begin(), frames.end(), kStandardInput) > 1)
        return usageError(kName, "standard input ('-') can be read once");
    for (const std::string_view frame : frames)
        if (sameFile(output.target, frame)) return usageError(kName, sameFileMessage(output.target, frame));

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);

    // The save command's assembly, entry for entry; a frame that fails is reported and
    // left out.
    gif::GifMaker maker;
    std::size_t added = 0;
    avatar::composeAnimation(maker, settings, frames.size(),
                             [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                                 const std::string_view file = shownInput(frames[i - 1]);
                                 console.progress("frame", i, frames.size(), file);
                                 if (gif.AddFrame(frame, readablePath(frames[i - 1]))) {
                                     ++added;
                                 } else {
                                     const io::Error* why = gif.lastError();
                                     console.error(file, why ? io::englishText(*why) : std::string());
                                     // The composer's text ends its line, as ever; why the
                                     // picture did not decode follows on a line of its own.
                                     if (const auto cause = gif.lastDecodeCause())
                                         console.error(file, picture::describe(*cause));
                                 }
                             });

    const std::optional<std::string_view> target = writeOutput(maker, output.target, console);
    if (!target) return kExitFailure;
    console.finish(std::to_string(added) + (added == 1 ? " frame" : " frames") + " written to " +
                   std::string(*target));
    return added == frames.size() ? kExitSuccess : kExitFailure;
}

}  // namespace

const Subcommand kAssembleCommand{kName, "make picture files the frames of one animated GIF", runAssemble,
                                  parser, help};

}  // namespace vantrel::cli

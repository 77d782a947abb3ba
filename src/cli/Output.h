#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "gif/GifMaker.h"
#include "io/SafeWrite.h"

namespace vantrel::cli {

// The -o option of the subcommands that write an animation.
OptionSpec outputOption();

// The -o target from the parsed options; a usage message when none was given or its name
// is empty.
struct OutputOutcome {
    std::string_view target;
    std::string error;
    bool ok() const { return error.empty(); }
};
OutputOutcome outputTarget(const ParsedArgs& args);

// Writes the animation to `target`: a file (replaced only once the whole stream is
// written, so a failure leaves nothing new behind and an old file as it was), or standard
// output for "-". On failure `error` gets the composer's text (or the system's, when
// standard output cannot be flushed) and the result is false. `links` says what a link (or
// pipe, or device) at the file's name means: written through for a name the user gave.
bool writeAnimation(gif::GifMaker& maker, std::string_view target, std::string& error,
                    io::LinkAtTarget links = io::LinkAtTarget::WriteThrough);

// writeAnimation() with the failure reported on `console`. When written, the name to show
// for the target ("standard output" for "-"); nothing when not.
std::optional<std::string_view> writeOutput(gif::GifMaker& maker, std::string_view target, Console& console);

}  // namespace vantrel::cli

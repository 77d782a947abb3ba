#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "avatar/GifOutput.h"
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

// How messages name the -o target: "standard output" for "-".
std::string_view shownOutput(std::string_view target);

// Where an animation goes for the subcommands: `target`, a file (replaced only once the whole
// stream is written, so a failure leaves nothing new behind and an old file as it was), or
// standard output for "-". Its errors name the target as shownOutput does: the composer's
// (its error, or the system's when standard output cannot be flushed). `links` says what a
// link (or pipe, or device) at the file's name means: written through for a name the user
// gave.
class TargetOutput final : public avatar::GifOutput {
public:
    explicit TargetOutput(std::string_view target, io::LinkAtTarget links = io::LinkAtTarget::WriteThrough)
        : m_target(target), m_links(links) {}
    io::Failure write(gif::GifMaker& animation) override;

private:
    std::string_view m_target;
    io::LinkAtTarget m_links;
};

// The animation to `target`, the failure reported on `console`. When written, the name to
// show for the target; nothing when not.
std::optional<std::string_view> writeOutput(gif::GifMaker& maker, std::string_view target, Console& console);

}  // namespace vantrel::cli

#pragma once

#include <cstddef>
#include <string_view>

#include "io/Error.h"

namespace vantrel::cli {

inline constexpr std::string_view kProgramName = "vantrel-cli";

// Process status of every subcommand.
inline constexpr int kExitSuccess = 0;  // everything asked for was done
inline constexpr int kExitFailure = 1;  // the work ran, but something was left out or not written
inline constexpr int kExitUsage = 2;    // the command line was wrong; nothing was done

enum class ProgressDisplay { Auto, Off };

// Messages on standard error. Errors always show; the progress line shows only when
// standard error is a terminal and the display is Auto (not --quiet), so pipes and log
// files get errors alone.
class Console {
public:
    explicit Console(ProgressDisplay display);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // "vantrel-cli: SUBJECT: TEXT", on a line of its own; the subject (a file name, mostly)
    // escaped (ShownText.h). Written even when memory has run out.
    void error(std::string_view subject, std::string_view text) noexcept;
    // The same for an error (io/Error.h): its subject, and its text in English.
    void error(const io::Error& error) noexcept;
    // Redraws the progress line: "vantrel-cli: WHAT N/TOTAL: NAME".
    void progress(std::string_view what, std::size_t n, std::size_t total, std::string_view name);
    // Redraws the progress line: "vantrel-cli: TEXT".
    void status(std::string_view text);
    // Replaces the progress line with a final line (shown only where progress is).
    void finish(std::string_view text);

private:
    void clearLine();

    bool m_progress = false;
    bool m_lineShown = false;
};

// Prints "vantrel-cli: MESSAGE" and the hint to the command's help; gives kExitUsage.
int usageError(std::string_view command, std::string_view message);

}  // namespace vantrel::cli

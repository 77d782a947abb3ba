/*
 * Writes the program's messages to stderr and, on a terminal, keeps one progress line that is
 * redrawn in place. m_lineShown records that such a line stands without a newline, so error(),
 * finish() and the destructor wipe it before anything else lands on it. Errors are printed in any
 * case; progress(), status() and finish() are silent when m_progress is false.
 */
#include "cli/Console.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "cli/ShownText.h"
#include "io/ErrorText.h"
#include "io/EscapedName.h"

namespace vantrel::cli {

namespace {

// Carriage return and "erase to end of line": the progress line is redrawn in place.
constexpr std::string_view kClearLine = "\r\x1b[K";

void put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

Console::Console(ProgressDisplay display)
    : m_progress(display == ProgressDisplay::Auto && isatty(STDERR_FILENO) == 1) {}

Console::~Console() {
    clearLine();
}

void Console::clearLine() {
    if (!m_lineShown) return;
    put(kClearLine);
    std::fflush(stderr);
    m_lineShown = false;
}

void Console::error(std::string_view subject, std::string_view text) noexcept {
    clearLine();
    try {
        std::string line(kProgramName);
        line += ": ";
        if (!subject.empty()) {
            line += escapedName(subject);
            line += ": ";
        }
        line += text;
        line += '\n';
        // The line is built whole and written in one call, so if memory runs out while building
        // it, nothing has been printed and the fallback does not repeat a part.
        put(line);
    } catch (const std::bad_alloc&) {
        // Out of memory, the same line in pieces; locking the stream keeps them together.
        flockfile(stderr);
        // put() locks the stream again by itself, which is allowed because a thread may take a
        // stdio lock more than once.
        put(kProgramName);
        put(": ");
        if (!subject.empty()) {
            io::escapeName(subject, io::InvalidUtf8::Kept, [](std::string_view piece) { put(piece); });
            put(": ");
        }
        put(text);
        put("\n");
        funlockfile(stderr);
    }
    std::fflush(stderr);
}

void Console::error(const io::Error& error) noexcept {
    try {
        // The called overload is noexcept, so a bad_alloc caught here comes from preparing its
        // arguments, before any output.
        this->error(error.subject(), io::englishText(error));
    } catch (const std::bad_alloc&) {
        // No memory for the text: its cause's English alone, which takes none.
        this->error(error.subject(), io::englishText(io::sourceText(error.cause())));
    }
}

void Console::progress(std::string_view what, std::size_t n, std::size_t total, std::string_view name) {
    if (!m_progress) return;
    // Starting with the erase sequence means a shorter line leaves no rest of a longer one. For n
    // 3 and total 10 the text ends in "3/10", then the name if there is one.
    std::string line(kClearLine);
    line += kProgramName;
    line += ": ";
    line += what;
    line += ' ';
    line += std::to_string(n);
    line += '/';
    line += std::to_string(total);
    if (!name.empty()) {
        line += ": ";
        line += escapedName(name);
    }
    put(line);
    std::fflush(stderr);
    m_lineShown = true;
}

void Console::status(std::string_view text) {
    if (!m_progress) return;
    std::string line(kClearLine);
    line += kProgramName;
    line += ": ";
    line += text;
    put(line);
    std::fflush(stderr);
    m_lineShown = true;
}

void Console::finish(std::string_view text) {
    if (!m_progress) return;
    // Unlike status(), this ends with a newline, so the text stays and m_lineShown remains false.
    clearLine();
    std::string line(kProgramName);
    line += ": ";
    line += text;
    line += '\n';
    put(line);
    std::fflush(stderr);
}

int usageError(std::string_view command, std::string_view message) {
    std::string text(kProgramName);
    text += ": ";
    text += message;
    text += "\nTry '";
    text += kProgramName;
    // With the command "make" the hint names "make --help"; with an empty one it points to the
    // program's own help.
    if (!command.empty()) {
        text += ' ';
        text += command;
    }
    text += " --help'.\n";
    put(text);
    return kExitUsage;
}

}  // namespace vantrel::cli

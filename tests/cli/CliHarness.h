#pragma once

// Helpers for the vantrel-cli tests: run the built binary as a child process, write small
// BMP frames, and read GIF files back through giflib (giftest::DecodedGif).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gif/GifTestSupport.h"
#include "picture/Colour.h"

namespace vantrel::clitest {

using Bytes = std::vector<std::uint8_t>;
using giftest::DecodedGif;
using picture::Rgb;

// A 24-bit bottom-up BMP of `width` x `height`, pixel (x, y) counted from the top left.
Bytes makeBmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);

enum class StderrTo { File, Terminal };
// Standard output to a file, or to a pseudo-terminal (RunResult::out then has what the
// terminal received).
enum class StdoutTo { File, Terminal };

struct RunResult {
    int status = -1;   // exit status; -1 when the child did not exit normally
    Bytes out;         // standard output
    std::string err;   // standard error
    long peakKiB = 0;  // the child's peak resident size (getrusage's ru_maxrss)
};

// Whether this machine can hand out a pseudo-terminal (StderrTo::Terminal needs one).
bool terminalsAvailable();

// The built vantrel-cli.
inline const std::filesystem::path kCliPath = VANTREL_CLI_PATH;

// Runs `program` (vantrel-cli unless told otherwise) with `args`, standard input read from
// `input` (empty by default). With StderrTo::Terminal standard error is a pseudo-terminal,
// as when a person runs the command; likewise standard output with StdoutTo::Terminal.
RunResult runCli(const std::vector<std::string>& args, StderrTo stderrTo = StderrTo::File,
                 const std::filesystem::path& program = kCliPath,
                 const std::filesystem::path& input = "/dev/null", StdoutTo stdoutTo = StdoutTo::File);

}  // namespace vantrel::clitest

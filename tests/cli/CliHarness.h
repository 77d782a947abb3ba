#pragma once

// Helpers for the vantrel-cli tests: run the built binary as a child process, write small
// BMP frames, and read GIF files back through giflib.

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::clitest {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// A 24-bit bottom-up BMP of `width` x `height`, pixel (x, y) counted from the top left.
Bytes makeBmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);

enum class StderrTo { File, Terminal };

struct RunResult {
    int status = -1;  // exit status; -1 when the child did not exit normally
    Bytes out;        // standard output
    std::string err;  // standard error
};

// Whether this machine can hand out a pseudo-terminal (StderrTo::Terminal needs one).
bool terminalsAvailable();

// Runs vantrel-cli with `args` (standard input empty). With StderrTo::Terminal standard
// error is a pseudo-terminal, as when a person runs the command.
RunResult runCli(const std::vector<std::string>& args, StderrTo stderrTo = StderrTo::File);

// A GIF read back with giflib's DGifSlurp; null `gif` when giflib refused the bytes.
struct DecodedGif {
    struct Closer {
        void operator()(GifFileType* gif) const;
    };
    std::unique_ptr<GifFileType, Closer> gif;
    int error = 0;

    int frameCount() const { return gif->ImageCount; }
    GraphicsControlBlock control(int frame) const;
    // The NETSCAPE2.0 loop count, or -1 when the file has no looping extension.
    int loopCount() const;
    // The text of every comment extension in `blocks`.
    static std::vector<std::string> comments(const ExtensionBlock* blocks, int count);
};
DecodedGif decodeGif(const Bytes& bytes);

}  // namespace vantrel::clitest

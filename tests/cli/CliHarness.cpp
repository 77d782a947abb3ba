#include "cli/CliHarness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vantrel::clitest {

namespace {

void putLe16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(Bytes& out, std::uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// Reads `fd` to its end; a pseudo-terminal master reports EIO once the child is gone.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

}  // namespace

Bytes makeBmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    putLe32(out, 54 + imageSize);  // file size
    putLe32(out, 0);               // reserved
    putLe32(out, 54);              // offset of the pixels
    putLe32(out, 40);              // BITMAPINFOHEADER
    putLe32(out, static_cast<std::uint32_t>(width));
    putLe32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
    putLe16(out, 1);                                   // planes
    putLe16(out, 24);                                  // bits per pixel
    putLe32(out, 0);                                   // no compression
    putLe32(out, imageSize);
    putLe32(out, 0);
    putLe32(out, 0);
    putLe32(out, 0);
    putLe32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        out.resize(out.size() + (stride - static_cast<std::uint32_t>(width) * 3), 0);
    }
    return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

bool terminalsAvailable() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    close(master);
    return true;
}

RunResult runCli(const std::vector<std::string>& args, StderrTo stderrTo) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vantrel-cli-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    const std::string outPath = (scratch / "stdout").string();
    const std::string errPath = (scratch / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    int master = -1;
    if (stderrTo == StderrTo::Terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(master), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }

    std::vector<std::string> argvStrings{VANTREL_CLI_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VANTREL_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start vantrel-cli: ") + std::strerror(spawned));

    RunResult result;
    // The child's progress output is small, far below the terminal's buffer, so it can be
    // read after the child is gone.
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readFile(outPath);
    if (master >= 0) {
        result.err = drain(master);
        close(master);
    } else {
        const Bytes err = readFile(errPath);
        result.err.assign(err.begin(), err.end());
    }
    std::filesystem::remove_all(scratch);
    return result;
}

void DecodedGif::Closer::operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
}

GraphicsControlBlock DecodedGif::control(int frame) const {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), frame, &gcb);
    return gcb;
}

int DecodedGif::loopCount() const {
    // DGifSlurp files the extensions before the first image with that image.
    const SavedImage& first = gif->SavedImages[0];
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& app = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
            std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
            data.ByteCount == 3 && data.Bytes[0] == 1) {
            return data.Bytes[1] | (data.Bytes[2] << 8);
        }
    }
    return -1;
}

std::vector<std::string> DecodedGif::comments(const ExtensionBlock* blocks, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        if (blocks[i].Function != COMMENT_EXT_FUNC_CODE) continue;
        std::string text(reinterpret_cast<const char*>(blocks[i].Bytes),
                         static_cast<std::size_t>(blocks[i].ByteCount));
        // Further sub-blocks of the same comment follow as continuation blocks.
        while (i + 1 < count && blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE) {
            ++i;
            text.append(reinterpret_cast<const char*>(blocks[i].Bytes),
                        static_cast<std::size_t>(blocks[i].ByteCount));
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

DecodedGif decodeGif(const Bytes& bytes) {
    struct Reader {
        const Bytes* bytes;
        std::size_t at;
    } reader{&bytes, 0};
    auto readFn = [](GifFileType* gif, GifByteType* into, int wanted) -> int {
        auto* r = static_cast<Reader*>(gif->UserData);
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(wanted), r->bytes->size() - r->at);
        std::memcpy(into, r->bytes->data() + r->at, n);
        r->at += n;
        return static_cast<int>(n);
    };
    DecodedGif decoded;
    GifFileType* gif = DGifOpen(&reader, readFn, &decoded.error);
    if (gif == nullptr) return decoded;
    decoded.gif.reset(gif);
    if (DGifSlurp(gif) != GIF_OK) {
        decoded.error = gif->Error;
        decoded.gif.reset();
    }
    return decoded;
}

}  // namespace vantrel::clitest

/*
 * Runs a program as a child process and gathers its exit status, peak memory and what it wrote to
 * its two output streams. Each stream goes either to a file in a scratch folder or to a
 * pseudo-terminal whose master end stays in this process. Once the child has been waited for, the
 * files are read whole and the masters drained. The scratch folder is named by this process's id,
 * so test processes running side by side keep apart, while runs within one process must follow one
 * another.
 */
#include "cli/CliHarness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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

// Reads `fd` to its end; a pseudo-terminal master reports EIO once the child is gone.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            // A signal arrived before any byte did; giving up here would cut the text short.
            continue;
        } else {
            // End of file and every other error end the reading alike, and what was collected so
            // far is kept.
            return text;
        }
    }
}

}  // namespace

Bytes makeBmp24(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    return giftest::makeBmp24(giftest::makeImage(width, height, pixel));
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too, since a stream that did not open stays failed through the
    // write.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives no bytes, the same as an empty one.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

bool terminalsAvailable() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    close(master);
    return true;
}

RunResult runCli(const std::vector<std::string>& args, StderrTo stderrTo,
                 const std::filesystem::path& program, const std::filesystem::path& input,
                 StdoutTo stdoutTo) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vantrel-cli-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    const std::string outPath = (scratch / "stdout").string();
    const std::string errPath = (scratch / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    int outMaster = -1;
    if (stdoutTo == StdoutTo::Terminal) {
        outMaster = posix_openpt(O_RDWR | O_NOCTTY);
        // The child can open the terminal's other end only after both grantpt and unlockpt have
        // succeeded.
        if (outMaster < 0 || grantpt(outMaster) != 0 || unlockpt(outMaster) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, ptsname(outMaster), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    int master = -1;
    if (stderrTo == StderrTo::Terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        // ptsname may reuse one static buffer for each call; the name given for standard output
        // survives because addopen keeps its own copy of the path.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ptsname(master), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }

    std::vector<std::string> argvStrings{program.string()};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argvStrings, which must neither change nor go away before the spawn.
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so strerror is given
    // `spawned`.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(spawned));

    RunResult result;
    // The child's progress output is small, far below the terminal's buffer, so it can be
    // read after the child is gone.
    int wstatus = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage would mix in earlier runs.
    while (wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peakKiB = usage.ru_maxrss;
    // A child ended by a signal has no exit code; -1 lies outside the 0 to 255 that a normal exit
    // can give.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (outMaster >= 0) {
        const std::string shown = drain(outMaster);
        result.out.assign(shown.begin(), shown.end());
        close(outMaster);
    } else {
        result.out = readFile(outPath);
    }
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

}  // namespace vantrel::clitest

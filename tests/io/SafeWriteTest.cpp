// The safe write on a machine shared with others: links and pipes at the program's own
// names are replaced, not written through; temporary files are private until complete and
// removed when a signal ends the process, however many are in progress and whenever it
// comes; a file size limit is a failed write, not the end of the process; the process's own
// streams are written as streams; a replaced file keeps its owner (as root, with a second
// user).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "io/ErrorText.h"
#include "io/SafeWrite.h"

namespace vantrel::io {
namespace {

namespace fs = std::filesystem;

// The safe write as these tests call it: true when written, else false with the error's text
// in `error`.
bool writeFileSafely(std::string_view path, ByteView bytes, std::string& error,
                     LinkAtTarget links = LinkAtTarget::Replace) {
    const Failure failed = io::writeFileSafely(path, bytes, links);
    error = failed ? englishText(*failed) : std::string();
    return !failed;
}
bool writeFileSafely(std::string_view path, const std::function<bool(OutputSink&)>& write,
                     std::string& error) {
    const Failure failed = io::writeFileSafely(path, write);
    error = failed ? englishText(*failed) : std::string();
    return !failed;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

ByteView view(const std::string& text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The temporary files left in `folder`.
int temporaries(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".vantrel-")) ++count;
    return count;
}

class SafeWriteTest : public ::testing::Test {
protected:
    const testfiles::ScratchFolder m_scratch{"vantrel-safe-write"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(SafeWriteTest, ALinkAtAProgramsOwnNameIsReplacedAndWhatItNamesIsLeftAlone) {
    // r/7.bmp made a link to the user's document, and a dangling link that would create a
    // file where it points.
    writeText(m_dir / "document.txt", "the user's document");
    fs::create_symlink(m_dir / "document.txt", m_dir / "7.bmp");
    fs::create_symlink(m_dir / "planted.txt", m_dir / "8.bmp");
    ::mkfifo((m_dir / "9.bmp").c_str(), 0600);  // a pipe nobody reads: replaced, no hang
    std::string error;
    for (const char* name : {"7.bmp", "8.bmp", "9.bmp"}) {
        ASSERT_TRUE(writeFileSafely((m_dir / name).string(), view("frame"), error)) << name << ": " << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_dir / name))) << name;
        EXPECT_EQ(readText(m_dir / name), "frame");
    }
    EXPECT_EQ(readText(m_dir / "document.txt"), "the user's document");
    EXPECT_FALSE(fs::exists(m_dir / "planted.txt"));
    // A pipe somebody holds open for reading is replaced too: nothing is written into it,
    // and the write does not wait for the reader.
    ::mkfifo((m_dir / "11.bmp").c_str(), 0600);
    const int reader = ::open((m_dir / "11.bmp").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(writeFileSafely((m_dir / "11.bmp").string(), view("frame"), error)) << error;
    EXPECT_EQ(readText(m_dir / "11.bmp"), "frame");
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);  // the pipe, now without a name, got nothing
    ::close(reader);
    // A directory at the name stays one, and the write fails.
    fs::create_directory(m_dir / "10.bmp");
    EXPECT_FALSE(writeFileSafely((m_dir / "10.bmp").string(), view("frame"), error));
    // A name the user chose keeps the classic way: the link is written through.
    ASSERT_TRUE(writeFileSafely((m_dir / "7.bmp").string(), view("x"), error)) << error;
    fs::create_symlink(m_dir / "document.txt", m_dir / "chosen.gif");
    ASSERT_TRUE(
        writeFileSafely((m_dir / "chosen.gif").string(), view("gif"), error, LinkAtTarget::WriteThrough));
    EXPECT_TRUE(fs::is_symlink(m_dir / "chosen.gif"));
    EXPECT_EQ(readText(m_dir / "document.txt"), "gif");
    EXPECT_EQ(temporaries(m_dir), 0);
}

TEST_F(SafeWriteTest, TheTemporaryFileIsPrivateUntilCompleteThenTakesItsFinalMode) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const fs::path target = m_dir / "out.gif";
    std::string error;
    const auto write = [&](OutputSink& sink) {
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            struct stat status {};
            ::lstat(entry.path().c_str(), &status);
            const std::string name = entry.path().filename().string();
            // ".vantrel-" and 16 hexadecimal digits from the kernel's random source.
            EXPECT_EQ(name.size(), std::string(".vantrel-0123456789abcdef.tmp").size()) << name;
            EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
        }
        EXPECT_EQ(temporaries(m_dir), 1);
        return sink.write(view("gif"));
    };
    ASSERT_TRUE(writeFileSafely(target.string(), write, error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);
    // A replaced file keeps its bits.
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(writeFileSafely(target.string(), view("again"), error)) << error;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(SafeWriteTest, ASignalThatEndsTheProcessRemovesTheTemporaryFileInProgress) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            writeFileSafely((m_dir / "out.gif").string(),
                            [signal](OutputSink& sink) {
                                sink.write(view("half"));
                                ::raise(signal);  // as a Ctrl-C or a kill in the middle of a save
                                return true;
                            },
                            error);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(temporaries(m_dir), 0) << "signal " << signal;
        EXPECT_FALSE(fs::exists(m_dir / "out.gif"));
    }
}

// Ends the child with `code` when `condition` fails, saying what it was.
#define CHILD_CHECK(condition, code)                                \
    do {                                                            \
        if (!(condition)) {                                         \
            std::fprintf(stderr, "child: %s failed\n", #condition); \
            ::_exit(code);                                          \
        }                                                           \
    } while (false)

int waitForChild(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST_F(SafeWriteTest, ManyTemporaryFilesInProgressAreAllRemovedBySignal) {
    // Forty at once, more than a fixed table of the temporary files would hold.
    constexpr int kWriters = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::latch allWriting(kWriters + 1);
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i)
            writers.emplace_back([&, i] {
                std::string error;
                writeFileSafely((m_dir / (std::to_string(i) + ".gif")).string(),
                                [&](OutputSink& sink) {
                                    sink.write(view("half"));
                                    allWriting.count_down();
                                    for (;;) ::pause();  // still writing when the signal comes
                                    return true;
                                },
                                error);
            });
        allWriting.arrive_and_wait();
        ::raise(SIGTERM);
        ::_exit(0);
    }
    const int status = waitForChild(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(temporaries(m_dir), 0);
}

TEST_F(SafeWriteTest, ASignalAtAnyMomentOfManyWritesLeavesNoTemporaryFile) {
    // Writers that make files one after the other, as a batch's do, ended by SIGTERM at
    // moments of their work that differ from round to round: a temporary file is entered
    // for removal before it exists, and none is made once the removal began.
    constexpr int kRounds = 12;
    constexpr int kWriters = 8;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = m_dir / std::to_string(round);
        fs::create_directory(folder);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            std::atomic<int> written{0};
            std::vector<std::thread> writers;
            for (int i = 0; i < kWriters; ++i)
                writers.emplace_back([&, i] {
                    const std::string frame(2000, 'f');
                    std::string error;
                    for (int n = 0;; ++n) {
                        writeFileSafely(
                            (m_dir / (std::to_string(i) + "-" + std::to_string(n % 30) + ".bmp")).string(),
                            view(frame), error);
                        if (written.fetch_add(1) == kWriters) (void)!::write(ready[1], "r", 1);
                    }
                });
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(round * 700));
        ::kill(child, SIGTERM);
        const int status = waitForChild(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        EXPECT_EQ(temporaries(folder), 0) << "round " << round;
    }
}

TEST_F(SafeWriteTest, AFileSizeLimitIsAFailedWriteThatLeavesNothingBehind) {
    // Under `ulimit -f` a write past the limit fails with EFBIG; the process goes on, says
    // why and removes its temporary file, and an older file stays as it was.
    writeText(m_dir / "old.gif", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{4096, 4096};
        CHILD_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0, 2);
        const std::string large(10000, 'g');
        for (const char* name : {"new.gif", "old.gif"}) {
            std::string error;
            CHILD_CHECK(!writeFileSafely((m_dir / name).string(), view(large), error), 3);
            CHILD_CHECK(error == std::strerror(EFBIG), 4);
        }
        std::string error;
        CHILD_CHECK(writeFileSafely((m_dir / "small.gif").string(), view("small"), error), 5);
        ::_exit(0);
    }
    const int status = waitForChild(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(temporaries(m_dir), 0);
    EXPECT_FALSE(fs::exists(m_dir / "new.gif"));
    EXPECT_EQ(readText(m_dir / "old.gif"), "old");
    EXPECT_EQ(readText(m_dir / "small.gif"), "small");
}

TEST_F(SafeWriteTest, TheProcesssOwnStreamsAreWrittenAsStreams) {
    // A shell's ">> log": the descriptor appends, and the log stays the same file.
    const fs::path log = m_dir / "log";
    writeText(log, "earlier lines\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    std::string error;
    for (const std::string name : {"/proc/self/fd/", "/dev/fd/"})
        ASSERT_TRUE(writeFileSafely(name + std::to_string(appending), view("gif\n"), error)) << name << error;
    // Standard output the same way, in a child whose output is the log.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(appending, STDOUT_FILENO);
        std::string childError;
        ::_exit(writeFileSafely("/dev/stdout", view("out\n"), childError) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(appending);
    EXPECT_EQ(readText(log), "earlier lines\ngif\ngif\nout\n");
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(temporaries(m_dir), 0);
    // A descriptor that is not open is an error, not a file of that name.
    EXPECT_FALSE(writeFileSafely("/proc/self/fd/987654", view("x"), error));
}

TEST_F(SafeWriteTest, AReplacedFileOfAnotherUserKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root may give a file to another user, which is the case tested";
    // Root saving over a user's GIF: the user's file stays the user's.
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65533;
    const fs::path target = m_dir / "users.gif";
    writeText(target, "old");
    ASSERT_EQ(::chown(target.c_str(), kUser, kGroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    std::string error;
    ASSERT_TRUE(writeFileSafely(target.string(), view("new"), error, LinkAtTarget::WriteThrough)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kUser);
    EXPECT_EQ(status.st_gid, kGroup);
    EXPECT_EQ(status.st_mode & 0777, 0604u);
    EXPECT_EQ(readText(target), "new");

    // And a second user, in a child with two unprivileged ids, cannot be made to write
    // through a link the first planted in a folder both may write.
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    writeText(m_dir / "victim.txt", "second user's file");
    ASSERT_EQ(::chown((m_dir / "victim.txt").c_str(), kUser - 1, kUser - 1), 0);
    ::chmod(m_dir.c_str(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first user plants the link, then the second user writes the fixed name.
        if (::setresgid(kUser, kUser, 0) != 0 || ::setresuid(kUser, kUser, 0) != 0) ::_exit(2);
        ::symlink((m_dir / "victim.txt").c_str(), (shared / "1.bmp").c_str());
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(kUser - 1, kUser - 1, 0) != 0 ||
            ::setresuid(kUser - 1, kUser - 1, kUser - 1) != 0)
            ::_exit(2);
        std::string childError;
        // The link belongs to the other user in a sticky folder: it cannot be replaced,
        // and it must not be written through either.
        writeFileSafely((shared / "1.bmp").string(), view("frame"), childError);
        ::_exit(0);
    }
    int childStatus = 0;
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << "status " << childStatus;
    EXPECT_EQ(readText(m_dir / "victim.txt"), "second user's file");
}

}  // namespace
}  // namespace vantrel::io

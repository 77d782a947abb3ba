// Reading whole files: a block kept from an earlier read serves again only when it fits,
// a large file read in pieces side by side gives the bytes of one read, and the cap and
// the kinds of file are kept to.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "gif/Parallel.h"
#include "io/ErrorText.h"
#include "io/ReadFile.h"
#include "io/SystemError.h"
#include "picture/Decode.h"
#include "picture/PictureRead.h"

namespace vantrel::io {
namespace {

namespace fs = std::filesystem;

// The picture reader as the composer reads its frames (a stream to its end, the pool's
// helpers when given): true when read, else false with the error's text in `error`.
bool readPictureFile(std::string_view path, FileContents& contents, std::string& error,
                     gif::WorkerPool* pool = nullptr) {
    std::optional<gif::PoolHelpers> helpers;
    if (pool != nullptr) helpers.emplace(*pool);
    const Failure failed =
        picture::readPictureFile(path, contents, Streams::ReadToEnd, helpers ? &*helpers : nullptr);
    error = failed ? englishText(*failed) : std::string();
    return !failed;
}

class ReadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantrel-readfile-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // A file of `size` bytes that differ from place to place.
    std::pair<fs::path, Bytes> file(const std::string& name, std::size_t size) {
        Bytes bytes(size);
        std::mt19937 random(static_cast<std::uint32_t>(size));
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        const fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return {path, bytes};
    }

    static Bytes contentsOf(const FileContents& contents) {
        return Bytes(contents.bytes().begin(), contents.bytes().end());
    }

    fs::path m_dir;
};

TEST_F(ReadFileTest, ABlockReadIntoAgainHoldsExactlyTheNewFile) {
    const auto [large, largeBytes] = file("large", 100000);
    const auto [small, smallBytes] = file("small", 60000);
    const auto [tiny, tinyBytes] = file("tiny", 10);
    const auto [empty, emptyBytes] = file("empty", 0);
    const auto [larger, largerBytes] = file("larger", 150000);
    FileContents contents;
    std::string error;
    for (const auto& [path, bytes] : {std::pair{large, largeBytes},
                                      {small, smallBytes},
                                      {tiny, tinyBytes},
                                      {empty, emptyBytes},
                                      {larger, largerBytes},
                                      {small, smallBytes}}) {
        SCOPED_TRACE(path.filename().string());
        ASSERT_TRUE(readPictureFile(path.string(), contents, error)) << error;
        EXPECT_TRUE(contentsOf(contents) == bytes);
    }
    EXPECT_FALSE(readPictureFile((m_dir / "missing").string(), contents, error));
    EXPECT_TRUE(contents.bytes().empty()) << "a failed read leaves nothing";
}

TEST_F(ReadFileTest, ALargeFileReadInPiecesIsReadWhole) {
    gif::WorkerPool pool(3);
    // Pieces are 1 MiB: a file of a few pieces and a part, and one of exactly two.
    for (const std::size_t size : {std::size_t{3} * 1048576 + 12345, std::size_t{2} * 1048576}) {
        SCOPED_TRACE(size);
        const auto [path, bytes] = file("large" + std::to_string(size), size);
        FileContents contents;
        std::string error;
        ASSERT_TRUE(readPictureFile(path.string(), contents, error, &pool)) << error;
        EXPECT_TRUE(contentsOf(contents) == bytes);
    }
    FileContents contents;
    std::string error;
    EXPECT_FALSE(readPictureFile(m_dir.string(), contents, error, &pool));
    EXPECT_EQ(error, systemErrorText(EISDIR));
}

// A pipe holding `bytes`, whose writer ends once they are written, as a path to open.
class PipeFeed {
public:
    explicit PipeFeed(Bytes bytes) {
        if (::pipe(m_fds) != 0) return;
        m_writer = std::thread([this, bytes = std::move(bytes)] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t wrote = ::write(m_fds[1], bytes.data() + done, bytes.size() - done);
                if (wrote <= 0) break;
                done += static_cast<std::size_t>(wrote);
            }
            ::close(m_fds[1]);
        });
    }
    ~PipeFeed() {
        if (m_writer.joinable()) m_writer.join();
        ::close(m_fds[0]);
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fds[0]); }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_writer;
};

TEST_F(ReadFileTest, TheCapAndTheKindsOfFileAreKeptTo) {
    constexpr std::uint64_t kCap = 100000;
    const auto [atCap, atCapBytes] = file("at-cap", kCap);
    const auto [overCap, overCapBytes] = file("over-cap", kCap + 1);
    Bytes contents{1, 2, 3};
    Failure error;
    ASSERT_FALSE(error = readWholeFile(atCap.string(), kCap, Streams::Refuse, contents));
    EXPECT_TRUE(contents == atCapBytes);
    EXPECT_TRUE(error = readWholeFile(overCap.string(), kCap, Streams::Refuse, contents));
    EXPECT_EQ(error->cause(), Cause::FileTooLarge);
    EXPECT_TRUE(contents.empty()) << "a failed read leaves nothing";

    // A stream is read to its end within the cap, and refused past it as it comes.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{70000}, std::size_t{kCap}, std::size_t{kCap + 1}}) {
        SCOPED_TRACE(size);
        Bytes sent(size);
        for (std::size_t i = 0; i < size; ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
        const PipeFeed feed(sent);
        error = readWholeFile(feed.path(), kCap, Streams::ReadToEnd, contents);
        const bool read = !error;
        if (size <= kCap) {
            ASSERT_TRUE(read);
            EXPECT_TRUE(contents == sent);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error->cause(), Cause::FileTooLarge);
        }
    }
    {
        const PipeFeed feed(Bytes{1, 2});
        EXPECT_TRUE(error = readWholeFile(feed.path(), kCap, Streams::Refuse, contents));
        EXPECT_EQ(error->cause(), Cause::NotRegularFile);
    }
    EXPECT_TRUE(error = readWholeFile("/dev/zero", kCap, Streams::Refuse, contents));
    EXPECT_EQ(error->cause(), Cause::NotRegularFile);
    EXPECT_TRUE(error = readWholeFile(m_dir.string(), kCap, Streams::ReadToEnd, contents));
    EXPECT_EQ(error->cause(), Cause::System);
    EXPECT_EQ(error->errnum(), EISDIR);
    EXPECT_TRUE(error = readWholeFile((m_dir / "missing").string(), kCap, Streams::Refuse, contents));
    EXPECT_EQ(error->errnum(), ENOENT);

    // A pipe that nobody writes to reads as empty at once, instead of waiting.
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_FALSE(error = readWholeFile(fifo.string(), kCap, Streams::ReadToEnd, contents));
    EXPECT_TRUE(contents.empty());
}

TEST_F(ReadFileTest, APictureFileTooLargeOrUnreadableGetsTheComposersTexts) {
    FileContents contents;
    std::string error;
    // A device that never ends, of no picture format, is read no further than its head
    // (not to the cap of 1 GiB), and that head is no picture.
    ASSERT_TRUE(readPictureFile("/dev/zero", contents, error)) << error;
    EXPECT_EQ(contents.bytes().size(), picture::kPictureHeadBytes);
    EXPECT_EQ(picture::decodePictureWithReason(contents.bytes()).cause(),
              picture::DecodeCause::UnknownSignature);
    EXPECT_FALSE(readPictureFile((m_dir / "missing").string(), contents, error));
    EXPECT_EQ(error, systemErrorText(ENOENT));
}

}  // namespace
}  // namespace vantrel::io

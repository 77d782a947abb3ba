// Reading picture files: a block kept from an earlier read serves again only when it
// fits, and a large file read in pieces side by side gives the bytes of one read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "gif/FileIo.h"
#include "gif/Parallel.h"

namespace vantrel::gif {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-fileio-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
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

TEST_F(FileIoTest, ABlockReadIntoAgainHoldsExactlyTheNewFile) {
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

TEST_F(FileIoTest, ALargeFileReadInPiecesIsReadWhole) {
    WorkerPool pool(3);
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

}  // namespace
}  // namespace vantrel::gif

// Picture files read within bounds, whatever their size or kind: an enormous BMP refused
// after its head, a never-ending device, a pipe that stays silent, artwork that is a pipe.
// The memory bounds are checked in a child whose address space is capped (or, in sanitizer
// builds, whose allocations are seen), as the hostile table does.

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ProcessMemory.h"
#include "TestFiles.h"
#include "cli/CliHarness.h"
#include "gif/GifMaker.h"
#include "gif/Texts.h"
#include "io/ErrorText.h"
#include "io/FileDescriptor.h"
#include "io/ReadFile.h"
#include "picture/Decode.h"
#include "picture/DecodeResult.h"
#include "picture/PictureRead.h"

namespace vantrel::hostile {
namespace {

namespace fs = std::filesystem;

// Far below what reading any of these files whole would take (805 MB, 1 GiB).
constexpr std::uint64_t kReadAllowance = std::uint64_t{64} << 20;
constexpr std::uint64_t kAddressSlack = std::uint64_t{256} << 20;

// The headers of a 24-bit BMP of 16384 x 16384 pixels, with the file made as long as its
// pixels (805 MB) without writing them: a sparse file.
void writeEnormousBmp(const fs::path& path) {
    constexpr std::uint32_t kSide = 16384;
    constexpr std::uint64_t kPixels = std::uint64_t{kSide} * kSide * 3;
    std::uint8_t header[54] = {'B', 'M'};
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put32(2, static_cast<std::uint32_t>(54 + kPixels));
    put32(10, 54);
    put32(14, 40);
    put32(18, kSide);
    put32(22, kSide);
    header[26] = 1;
    header[28] = 24;
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    ASSERT_GE(file.get(), 0);
    ASSERT_EQ(writeAll(file.get(), ByteView(header, sizeof header)), 0);
    ASSERT_EQ(::ftruncate(file.get(), static_cast<off_t>(54 + kPixels)), 0);
}

// What the child that read a file as the composer does reports.
struct ReadReport {
    bool added = false;
    char error[128] = {};
    picture::DecodeCause cause{};
    bool hasCause = false;
    std::uint64_t peakResident = 0;
    AllocationPeaks allocations;
};

// Adds `path` as a frame in a child with its memory capped at kReadAllowance (plus slack).
::testing::AssertionResult addInChild(const std::string& path, ReadReport& report) {
    int fds[2];
    if (::pipe(fds) != 0) return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        ReadReport child;
        gif::GifMaker maker;
        maker.Create({});
        const std::uint64_t startResident = resetPeakResident();
        capAddressSpace(kReadAllowance + kAddressSlack);
        startAllocationTracking();
        child.added = maker.AddFrame(gif::FrameInfo{}, path);
        child.allocations = allocationPeaks();
        const std::uint64_t peak = peakResident();
        child.peakResident = peak - std::min(peak, startResident);
        std::snprintf(child.error, sizeof child.error, "%s", maker.GetError().c_str());
        if (const auto cause = maker.lastDecodeCause()) {
            child.cause = *cause;
            child.hasCause = true;
        }
        const bool written = ::write(fds[1], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    const ssize_t got = ::read(fds[0], &report, sizeof report);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != static_cast<ssize_t>(sizeof report))
        return ::testing::AssertionFailure() << "the reading child did not finish: status " << status;
    return ::testing::AssertionSuccess();
}

// A PNG of one grey, `side` x `side` pixels: a few kilobytes that decode to `side`² pixels.
void writeLargeFlatPng(const fs::path& path, int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_GRAY;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0x80);
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0)
        << image.message;
}

class ReadBoundsTest : public ::testing::Test {
protected:
    const testfiles::ScratchFolder m_scratch{"vantrel-read-bounds"};
    const fs::path m_dir = m_scratch.path();
};

TEST_F(ReadBoundsTest, AFrameRefusedByItsHeadOrNeverEndingCostsOnlyItsHead) {
    const fs::path enormous = m_dir / "enormous.bmp";
    writeEnormousBmp(enormous);
    const struct {
        std::string path;
        picture::DecodeCause cause;
    } cases[] = {
        {enormous.string(), picture::DecodeCause::TooManyPixels},
        {"/dev/zero", picture::DecodeCause::UnknownSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ReadReport report;
        ASSERT_TRUE(addInChild(c.path, report));
        EXPECT_FALSE(report.added);
        EXPECT_STREQ(report.error, gif::kNotAPicture.c_str());
        ASSERT_TRUE(report.hasCause);
        EXPECT_EQ(picture::describe(report.cause), picture::describe(c.cause));
        EXPECT_LE(report.peakResident, kReadAllowance);
        EXPECT_LE(report.allocations.largestBlock, kReadAllowance);
        EXPECT_LE(report.allocations.peakLive, kReadAllowance);
    }
}

TEST_F(ReadBoundsTest, ManyLargeFramesKeepOnlyTheirCodeStreamsUntilTheSave) {
    // Forty frames of 4096 x 4096 pixels would keep 640 MiB of palette indices until the
    // save; their encoded streams are a few kilobytes each.
    constexpr int kFrames = 40;
    constexpr int kSide = 4096;
    const fs::path png = m_dir / "flat.png";
    writeLargeFlatPng(png, kSide);
    ASSERT_LT(fs::file_size(png), std::uintmax_t{1} << 20);
    const fs::path gif = m_dir / "out.gif";
    // One decoded frame and its conversion at a time, with room to spare.
    constexpr std::uint64_t kAllowance = std::uint64_t{320} << 20;

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        gif::GifMaker maker;
        maker.Create({});
        capAddressSpace(kAllowance + kAddressSlack);
        startAllocationTracking();
        for (int i = 0; i < kFrames; ++i) {
            if (!maker.AddFrame(gif::FrameInfo{}, png.string())) {
                std::fprintf(stderr, "frame %d: %s\n", i, maker.GetError().c_str());
                ::_exit(2);
            }
        }
        if (!maker.SaveGif(gif.string())) ::_exit(3);
        ::_exit(allocationPeaks().peakLive > kAllowance ? 4 : 0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a frame refused, 3: the save failed, 4: above the allowance";
    // Read back by giflib image by image, without keeping the images: every frame is there
    // at its size.
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    int images = 0;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(file, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            ASSERT_EQ(DGifGetImageDesc(file), GIF_OK);
            EXPECT_EQ(file->Image.Width, kSide);
            EXPECT_EQ(file->Image.Height, kSide);
            ++images;
            ASSERT_EQ(DGifGetCode(file, &code, &block), GIF_OK);
            while (block != nullptr) ASSERT_EQ(DGifGetCodeNext(file, &block), GIF_OK);
        } else if (record == EXTENSION_RECORD_TYPE) {
            ASSERT_EQ(DGifGetExtension(file, &code, &block), GIF_OK);
            while (block != nullptr) ASSERT_EQ(DGifGetExtensionNext(file, &block), GIF_OK);
        }
    }
    EXPECT_EQ(record, TERMINATE_RECORD_TYPE);
    DGifCloseFile(file, &error);
    EXPECT_EQ(images, kFrames);
}

TEST_F(ReadBoundsTest, TheBatchCommandRefusesTheEnormousPictureForItsSize) {
    const fs::path enormous = m_dir / "enormous.bmp";
    writeEnormousBmp(enormous);
    const std::string gif = (m_dir / "out.gif").string();
    for (const char* command : {"assemble", "make"}) {
        SCOPED_TRACE(command);
        const clitest::RunResult run = clitest::runCli({command, "--quiet", enormous.string(), "-o", gif});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string(picture::describe(picture::DecodeCause::TooManyPixels))),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(gif));
    }
}

TEST_F(ReadBoundsTest, APipeWhoseWriterNeverWritesFailsAfterTheSilence) {
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer that holds the pipe open and never writes.
    FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    FileDescriptor writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_GE(writer.get(), 0);
    io::ReadChecks checks;
    checks.streamSilenceMilliseconds = 100;
    io::FileContents contents;
    const io::Failure error = io::readWholeFile(fifo.string(), picture::kMaxPictureFileBytes,
                                                io::Streams::ReadToEnd, contents, nullptr, &checks);
    EXPECT_TRUE(error);
    EXPECT_EQ(error->cause(), io::Cause::StreamSilent);
    // The composer's reading of pictures has such a limit, and its own text for it.
    EXPECT_GT(picture::pictureReadChecks().streamSilenceMilliseconds, 0);
}

TEST_F(ReadBoundsTest, PipesAreNoPictureOrArtworkWhereOnlyFilesAreRead) {
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    FileDescriptor writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_GE(writer.get(), 0);
    io::FileContents contents;
    const io::Failure failed = picture::readPictureFile(fifo.string(), contents, io::Streams::Refuse);
    const std::string error = failed ? io::sourceText(*failed) : std::string();
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, gif::kNotRegularFile);
    // The batch command's avatar, as the window's picture, is a file.
    const std::string gif = (m_dir / "out.gif").string();
    const clitest::RunResult run = clitest::runCli({"make", "--quiet", fifo.string(), "-o", gif});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(fifo.string() + ": not a regular file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vantrel::hostile

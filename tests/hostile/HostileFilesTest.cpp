// Every hostile file of the table through every reader of pictures: the decoder, in a
// child process whose memory is bounded and measured; GifMaker from data and from a file;
// vantrel-cli assemble and make. A hang shows as the test's timeout.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "HostileFiles.h"
#include "ProcessMemory.h"
#include "TestFiles.h"
#include "cli/CliHarness.h"
#include "gif/GifMaker.h"
#include "picture/Decode.h"
#include "picture/Sniff.h"

namespace vantrel::hostile {
namespace {

namespace fs = std::filesystem;

const std::string kNotPictureData = "不是有效的图片数据";
const std::string kNotAPicture = "读入图片文件失败";
const std::string kNoFrames = "还没有加入任何图片";
constexpr std::size_t kMinPictureData = 54;

// The most one decoding may take beyond what the process held before: the largest
// picture the limits allow, at three bytes a pixel, and room for its decoder's state.
constexpr std::uint64_t kMemoryAllowance =
    static_cast<std::uint64_t>(picture::kMaxPixels) * 3 + (std::uint64_t{64} << 20);

// What the child that decoded a file reports.
struct DecodeReport {
    bool picture = false;
    int width = 0;
    int height = 0;
    bool matchesExpected = true;
    picture::DecodeCause cause{};    // when there is no picture
    std::uint64_t peakResident = 0;  // bytes above the resident size when it started
    AllocationPeaks allocations;     // sanitizer builds only, else zero
};

// Room in the child's address space beyond the allowance: its stack, the libraries'
// first allocations, the report.
constexpr std::uint64_t kAddressSlack = std::uint64_t{256} << 20;

// Decodes `file` in a child process: a crash or sanitizer report there fails this test
// without taking the table with it, and the child's memory is its own to bound and to
// measure. Without the sanitizers the child's address space is capped, so even a decoder
// that forgot a limit cannot take the machine's memory; with them the allocator's hooks
// see every block, so one beyond the allowance shows even when nothing touches its pages.
::testing::AssertionResult decodeInChild(const HostileFile& file, DecodeReport& report) {
    int fds[2];
    if (pipe(fds) != 0) return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        close(fds[0]);
        DecodeReport child;
        const std::uint64_t startResident = resetPeakResident();
        capAddressSpace(kMemoryAllowance + kAddressSlack);
        startAllocationTracking();
        const picture::Decoded image = picture::decodePictureWithReason(file.bytes);
        child.allocations = allocationPeaks();
        const std::uint64_t peak = peakResident();
        child.peakResident = peak - std::min(peak, startResident);
        if (image) {
            child.picture = true;
            child.width = image->width();
            child.height = image->height();
            child.matchesExpected = !file.expected || *image == *file.expected;
        } else {
            child.cause = image.cause();
        }
        const bool written = write(fds[1], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
        _exit(written ? 0 : 3);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &report, sizeof report);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != static_cast<ssize_t>(sizeof report)) {
        return ::testing::AssertionFailure()
               << "the decoding child did not finish: "
               << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                       : "status " + std::to_string(WEXITSTATUS(status)));
    }
    return ::testing::AssertionSuccess();
}

class HostileFileTest : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        m_path = (m_dir / "picture").string();
        clitest::writeFile(m_path, file().bytes);
    }

    const HostileFile& file() const { return hostileFiles()[GetParam()]; }
    std::string out(const char* name) const { return (m_dir / name).string(); }

    const testfiles::ScratchFolder m_scratch{"vantrel-hostile"};
    const fs::path m_dir = m_scratch.path();
    std::string m_path;  // the file itself, for the readers that take a path
};

TEST_P(HostileFileTest, GivesItsOutcomeThroughEveryReader) {
    const HostileFile& hostile = file();
    const bool picture = hostile.outcome == Outcome::Picture;

    {
        SCOPED_TRACE("decodePicture");
        DecodeReport report;
        ASSERT_TRUE(decodeInChild(hostile, report));
        EXPECT_EQ(report.picture, picture);
        if (picture) {
            EXPECT_EQ(report.width, hostile.width);
            EXPECT_EQ(report.height, hostile.height);
            EXPECT_TRUE(report.matchesExpected);
        } else {
            EXPECT_EQ(picture::describe(report.cause), picture::describe(hostile.cause));
        }
        EXPECT_LE(report.peakResident, kMemoryAllowance);
        EXPECT_LE(report.allocations.largestBlock, kMemoryAllowance);
        EXPECT_LE(report.allocations.peakLive, kMemoryAllowance);
    }

    {
        SCOPED_TRACE("GifMaker");
        gif::GifMaker maker;
        maker.Create({});
        const gif::FrameInfo frame;
        const bool fromData = maker.AddFrame(frame, std::nullopt, ByteView(hostile.bytes));
        const std::string dataError = maker.GetError();
        const bool fromFile = maker.AddFrame(frame, m_path);
        const std::string fileError = maker.GetError();
        const std::string gif = out("maker.gif");
        const bool saved = maker.SaveGif(gif);
        if (picture) {
            EXPECT_TRUE(fromData && fromFile && saved) << dataError << " / " << fileError;
            ASSERT_EQ(maker.frameCount(), 2u);
            EXPECT_EQ(maker.state()->frames[0].image.width, hostile.width);
            EXPECT_EQ(maker.state()->frames[0].image.height, hostile.height);
            const clitest::DecodedGif decoded(clitest::readFile(gif));
            ASSERT_TRUE(decoded.ok());
            EXPECT_EQ(decoded.frameCount(), 2);
        } else {
            EXPECT_FALSE(fromData);
            EXPECT_EQ(dataError, hostile.bytes.size() < kMinPictureData ? kNotPictureData : kNotAPicture);
            EXPECT_FALSE(fromFile);
            EXPECT_EQ(fileError, kNotAPicture);
            EXPECT_EQ(maker.lastDecodeCause(), hostile.cause);
            EXPECT_EQ(maker.frameCount(), 0u);
            EXPECT_FALSE(saved);
            EXPECT_EQ(maker.GetError(), kNoFrames);
            EXPECT_FALSE(fs::exists(gif));
        }
    }

    {
        SCOPED_TRACE("vantrel-cli assemble");
        const std::string gif = out("assemble.gif");
        const clitest::RunResult run = clitest::runCli({"assemble", "--quiet", m_path, "-o", gif});
        if (picture) {
            EXPECT_EQ(run.status, 0) << run.err;
            const clitest::DecodedGif decoded(clitest::readFile(gif));
            ASSERT_TRUE(decoded.ok());
            EXPECT_EQ(decoded.frameCount(), 1);
            EXPECT_EQ(decoded->SWidth, hostile.width);
            EXPECT_EQ(decoded->SHeight, hostile.height);
        } else {
            EXPECT_EQ(run.status, 1);
            const std::string subject = "vantrel-cli: " + m_path + ": ";
            EXPECT_NE(run.err.find(subject + "not a picture that can be read\n" + subject +
                                   std::string(picture::describe(hostile.cause)) + "\n"),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(gif));
        }
    }

    {
        // The window's whole save without the window, with the file as the avatar.
        SCOPED_TRACE("vantrel-cli make");
        const std::string gif = out("make.gif");
        const clitest::RunResult run = clitest::runCli({"make", "--quiet", m_path, "-o", gif});
        if (picture) {
            EXPECT_EQ(run.status, 0) << run.err;
            const clitest::DecodedGif decoded(clitest::readFile(gif));
            ASSERT_TRUE(decoded.ok());
            EXPECT_EQ(decoded.frameCount(), 30);
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("vantrel-cli: " + m_path + ": "), std::string::npos) << run.err;
            // The avatar's reading is the window's: a large JPEG at a reduced scale, which
            // refuses a damaged file for the same cause.
            EXPECT_NE(run.err.find(": not a picture that can be read (BMP, JPEG, PNG, WebP, HEIF, AVIF, GIF, "
                                   "icon, cursor, PCX, TIFF): " +
                                   std::string(picture::describe(hostile.cause)) + "\n"),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(gif));
        }
    }
}

TEST_P(HostileFileTest, AHeadRefusesOnlyWhatTheWholeFileIsRefusedFor) {
    // A reader stops after the head when it refuses: every head shorter than the file must
    // then name the whole file's cause, or say nothing.
    const HostileFile& hostile = file();
    for (std::size_t length = 0; length < hostile.bytes.size(); ++length) {
        const std::optional<picture::DecodeCause> refused =
            picture::refusalFromHead(ByteView(hostile.bytes).first(length));
        if (!refused) continue;
        ASSERT_EQ(hostile.outcome, Outcome::NoPicture)
            << "a head of " << length << " bytes refused a picture: " << picture::describe(*refused);
        ASSERT_EQ(picture::describe(*refused), picture::describe(hostile.cause)) << "head of " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFileTest, ::testing::Range<std::size_t>(0, hostileFiles().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return hostileFiles()[info.param].name;
                         });

TEST(HostileFiles, EveryFileReachesTheDecoderOfItsFormat) {
    // A file whose damage no longer sniffs as its format would test nothing but the sniffing;
    // only the files without images and the one too short to be a picture are meant so.
    const std::pair<std::string, picture::PictureFormat> prefixes[] = {
        {"bmp_", picture::PictureFormat::Bmp},       {"icon_", picture::PictureFormat::Icon},
        {"cursor_", picture::PictureFormat::Cursor}, {"pcx_", picture::PictureFormat::Pcx},
        {"gif_", picture::PictureFormat::Gif},       {"jpeg_", picture::PictureFormat::Jpeg},
        {"png_", picture::PictureFormat::Png},       {"tiff_", picture::PictureFormat::Tiff},
        {"webp_", picture::PictureFormat::Webp},     {"heif_", picture::PictureFormat::Heif},
        {"avif_", picture::PictureFormat::Avif},
    };
    std::set<std::string> names;
    for (const HostileFile& file : hostileFiles()) {
        EXPECT_TRUE(names.insert(file.name).second) << "two files named " << file.name;
        picture::PictureFormat expected = picture::PictureFormat::Unknown;
        for (const auto& [prefix, format] : prefixes) {
            if (file.name.starts_with(prefix)) expected = format;
        }
        if (file.name.ends_with("_without_images") || file.name == "fewer_than_six_bytes")
            expected = picture::PictureFormat::Unknown;
        EXPECT_EQ(picture::sniffFormat(file.bytes), expected) << file.name;
    }
}

}  // namespace
}  // namespace vantrel::hostile

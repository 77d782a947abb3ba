// Memory follows what a picture file really holds. A HEIF or AVIF file whose coded image is
// larger than its image size property states (or than the limits) is refused before it is
// decoded, at the cost of its boxes; and what picture::decodeCost says a file takes, which the batch's memory budget admits it
// by, bounds what decoding it for an avatar takes. Each decoding runs in a child process
// whose peak (the resident size's high-water mark, or in sanitizer builds the allocator's
// live blocks) is measured there. (An AVIF refused for want of memory: LimitsTest.cpp.)

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "ProcessMemory.h"
#include "picture/Decode.h"
#include "picture/DecodeCost.h"
#include "picture/HeifLibrary.h"
#include "picture/Picture.h"
#include "picture/TiffLibrary.h"
#include "picture/WebpLibrary.h"
#include "picture/decoders/HeifWriter.h"
#include "picture/decoders/JpegWriter.h"
#include "picture/decoders/PngWriter.h"
#include "picture/decoders/TiffWriter.h"
#include "picture/decoders/WebpWriter.h"

namespace vantrel::hostile {
namespace {

namespace pt = picture::testing;
using picture::DecodeCause;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct DecodeReport {
    bool picture = false;
    DecodeCause cause{};
    std::uint64_t peak = 0;  // bytes: above the resident size at the start, or the allocator's live peak
};

// Decodes `bytes` for an avatar (as `make` does) in a child.
::testing::AssertionResult decodeInChild(const Bytes& bytes, DecodeReport& report) {
    int fds[2];
    if (::pipe(fds) != 0) return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        DecodeReport child;
        // The libraries are loaded first: their code is no part of a decoding's memory.
        (void)picture::heifLibrary();
        (void)picture::tiffLibrary();
        (void)picture::webpLibrary();
        releaseFreeMemory();
        const std::uint64_t start = resetPeakResident();
        startAllocationTracking();
        {
            const picture::DecodeResult<picture::Picture> decoded =
                picture::Picture::forDrawing(bytes, {}, 142, 142);
            child.picture = decoded.has_value();
            if (!decoded) child.cause = decoded.cause();
        }
        const std::uint64_t live = allocationPeaks().peakLive;
        const std::uint64_t peak = peakResident();
        child.peak = addressSpaceCapWorks() ? peak - std::min(peak, start) : live;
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
        return ::testing::AssertionFailure() << "the decoding child did not finish: status " << status;
    return ::testing::AssertionSuccess();
}

#define VANTREL_SKIP_WITHOUT_ENCODER(codec) \
    if (const std::string missing = pt::heifEncoderMissing(codec); !missing.empty()) GTEST_SKIP() << missing

TEST(DecodeMemory, AHeifCodedLargerThanItStatesIsRefusedAtTheCostOfItsBoxes) {
    const struct {
        const char* name;
        pt::HeifCodec codec;
    } codecs[] = {{"AVIF", pt::HeifCodec::Av1}, {"HEIC", pt::HeifCodec::Hevc}};
    for (const auto& codec : codecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        // A picture of 2048 x 2048 that says it is 64 x 64, and one 16400 pixels wide (past
        // the side limit) that says it is 64: a few kilobytes each.
        const Bytes honest = pt::writeHeif({.codec = codec.codec, .width = 2048, .height = 2048});
        const Bytes wide = pt::writeHeif({.codec = codec.codec, .width = 16400, .height = 16});
        const struct {
            const char* name;
            Bytes bytes;
            DecodeCause cause;
        } cases[] = {
            {"coded 2048 x 2048, stated 64 x 64", pt::withHeifSize(honest, 64, 64), DecodeCause::HeifCodedSizeLarger},
            {"coded 16400 x 16, stated 64 x 16", pt::withHeifSize(wide, 64, 16), DecodeCause::SideTooLong},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            DecodeReport report;
            ASSERT_TRUE(decodeInChild(c.bytes, report));
            EXPECT_FALSE(report.picture);
            EXPECT_EQ(picture::describe(report.cause), picture::describe(c.cause));
            // Its decoder would have taken tens of megabytes for the frame alone.
            EXPECT_LT(report.peak, 4 * kMiB);
        }
        // The honest file reads, and costs what its coded size does.
        DecodeReport report;
        ASSERT_TRUE(decodeInChild(honest, report));
        EXPECT_TRUE(report.picture) << picture::describe(report.cause);
        EXPECT_GT(report.peak, 8 * kMiB);
    }
}

// What the budget admits a picture by is at least what decoding it takes, for the formats
// whose decoders hold more than the picture: a progressive JPEG's coefficients, an
// interlaced PNG's rows, a TIFF's strips, libwebp's planes, libheif's frames.
TEST(DecodeMemory, TheCostOfAFileBoundsWhatDecodingItTakes) {
    constexpr int kSide = 2048;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"progressive JPEG", pt::writeJpeg({.coding = pt::JpegCoding::Progressive, .width = kSide, .height = kSide})},
        {"interlaced 16-bit PNG with alpha",
         pt::writePng({.model = pt::PngModel::Rgba, .bitDepth = 16, .interlaced = true, .width = kSide, .height = kSide})},
        {"TIFF with alpha", pt::writeTiff({.compression = COMPRESSION_ADOBE_DEFLATE, .alpha = true, .width = kSide, .height = kSide})},
        {"lossless WebP with alpha", pt::writeWebp({.coding = pt::WebpCoding::Lossless, .alpha = true, .width = kSide, .height = kSide})},
        {"lossy WebP with alpha", pt::writeWebp({.coding = pt::WebpCoding::Lossy, .alpha = true, .width = kSide, .height = kSide})},
        {"AVIF", pt::heifEncoderMissing(pt::HeifCodec::Av1).empty()
                     ? pt::writeHeif({.codec = pt::HeifCodec::Av1, .width = kSide, .height = kSide})
                     : Bytes{}},
        {"HEIC", pt::heifEncoderMissing(pt::HeifCodec::Hevc).empty()
                     ? pt::writeHeif({.codec = pt::HeifCodec::Hevc, .width = kSide, .height = kSide})
                     : Bytes{}},
    };
    for (const auto& c : cases) {
        if (c.bytes.empty()) continue;  // no encoder for it here
        SCOPED_TRACE(c.name);
        DecodeReport report;
        ASSERT_TRUE(decodeInChild(c.bytes, report));
        EXPECT_TRUE(report.picture) << picture::describe(report.cause);
        EXPECT_LE(report.peak, picture::decodeCost(c.bytes, false));
    }
}

}  // namespace
}  // namespace vantrel::hostile

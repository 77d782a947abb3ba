/*
 * Checks the JPEG path by a round trip: writeJpeg builds a file in memory from the fixture
 * picture, a decoder reads it back, and pixels, size or the cause of a refusal are compared. Tests
 * that go through decodePicture cover the format sniffing too, while the grey and largest-picture
 * tests call the JPEG functions directly. Refusal cases include cuts and patches of one good file,
 * at offsets found from its frame header. One test bypasses the decoder and reads its fixture with
 * plain libjpeg.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "JpegWriter.h"
#include "picture/Decode.h"
#include "picture/JpegDecoder.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// Quality 100 without subsampling: a few levels of rounding at the red and blue edges.
constexpr int kTolerance = 8;

struct JpegVariant {
    const char* name;
    JpegOptions options;
};

TEST(JpegDecoder, DecodesColourModelsWithinTolerance) {
    // Fields left out keep the JpegOptions defaults. The last row's 37 x 21 spans 5 by 3 blocks of
    // 8, with the right and bottom ones only partly filled.
    const JpegVariant variants[] = {
        {"YCbCr baseline", {}},
        {"YCbCr progressive", {.coding = JpegCoding::Progressive}},
        {"RGB", {.model = JpegModel::Rgb}},
        {"CMYK with the Adobe marker (inverted)", {.model = JpegModel::CmykAdobe}},
        {"CMYK without the Adobe marker", {.model = JpegModel::CmykPlain}},
        {"YCCK", {.model = JpegModel::Ycck}},
        {"YCCK progressive", {.model = JpegModel::Ycck, .coding = JpegCoding::Progressive}},
        {"larger than one block row", {.width = 37, .height = 21}},
    };
    for (const JpegVariant& v : variants) {
        SCOPED_TRACE(v.name);
        const auto image = decodePicture(writeJpeg(v.options));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(matchesPicture(*image, kTolerance, Colours::Three, v.options.width, v.options.height));
        // The fourth component of CMYK and YCCK is ink and must not come back as alpha.
        EXPECT_FALSE(image->hasCoverage());
    }
}

TEST(JpegDecoder, SpreadsGreyOverTheThreeChannels) {
    const auto image = decodeJpeg(writeJpeg({.model = JpegModel::Grey}));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width(), kPictureWidth);
    ASSERT_EQ(image->height(), kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const Colour got = colourAt(*image, x, y);
            // Equality between the channels is exact; only the distance from the computed luma
            // gets the tolerance.
            EXPECT_EQ(got.red, got.green);
            EXPECT_EQ(got.red, got.blue);
            EXPECT_NEAR(got.red, greyOf(pictureColour(x, y)), kTolerance) << x << "," << y;
        }
    }
}

TEST(JpegDecoder, RefusesDamagedAndHostileFiles) {
    const Bytes good = writeJpeg({});
    const std::size_t frameEnd = afterFrameHeader(good);
    // afterFrameHeader returns 0 when it finds no SOF0 or SOF2. frameHeightOffset looks for the
    // same markers, so this check also covers the offsets patched below.
    ASSERT_GT(frameEnd, 0u);

    Bytes absurd = good;  // 65000 x 65000: libjpeg would take it, our limits do not
    absurd[frameHeightOffset(good) + 0] = 0xFD;
    absurd[frameHeightOffset(good) + 1] = 0xE8;
    absurd[frameHeightOffset(good) + 2] = 0xFD;
    absurd[frameHeightOffset(good) + 3] = 0xE8;

    Bytes zeroHeight = good;
    zeroHeight[frameHeightOffset(good) + 0] = 0;
    zeroHeight[frameHeightOffset(good) + 1] = 0;

    Bytes garbage{0xFF, 0xD8};
    for (int i = 0; i < 4000; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 7 + 1));

    // The cut at size - 40 loses the two-byte end marker and 38 bytes before it, so scan data is
    // missing. Losing the marker alone is accepted, as the next test shows.
    const struct {
        const char* name;
        Bytes bytes;
        DecodeCause cause;  // why the file is refused
    } cases[] = {
        {"cut after the frame header", truncated(good, frameEnd), DecodeCause::JpegHeaderCut},
        {"cut inside the pixel data", truncated(good, good.size() - 40), DecodeCause::JpegScanCut},
        {"progressive, cut inside its scans",
         truncated(writeJpeg({.coding = JpegCoding::Progressive}), good.size() / 2 + 200),
         DecodeCause::JpegScanCut},
        {"absurd dimensions", absurd, DecodeCause::SideTooLong},
        {"zero height", zeroHeight, DecodeCause::EmptyPicture},
        {"garbage after the start marker", garbage, DecodeCause::JpegHeaderDamaged},
        {"start marker only", {0xFF, 0xD8, 0xFF, 0xD9, 0, 0}, DecodeCause::JpegNoImage},
        {"more scans than we read", writeJpeg({.coding = JpegCoding::ManyScans}),
         DecodeCause::JpegTooManyScans},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decodePicture(c.bytes).has_value()) << c.name;
        EXPECT_EQ(describe(decodePictureWithReason(c.bytes).cause()), describe(c.cause)) << c.name;
    }
}

TEST(JpegDecoder, TakesACompleteFileWithoutItsEndMarker) {
    for (const JpegCoding coding : {JpegCoding::Baseline, JpegCoding::Progressive}) {
        Bytes file = writeJpeg({.coding = coding});
        // These must be the end marker, or the resize below would remove picture data instead.
        ASSERT_EQ(file[file.size() - 2], 0xFF);
        ASSERT_EQ(file[file.size() - 1], 0xD9);
        const auto whole = decodePicture(file);
        file.resize(file.size() - 2);
        const auto withoutMarker = decodePicture(file);
        ASSERT_TRUE(whole.has_value());
        ASSERT_TRUE(withoutMarker.has_value());
        EXPECT_TRUE(*whole == *withoutMarker);
    }
}

TEST(JpegDecoder, ManyScansFixtureIsItselfAValidFile) {
    // The scan limit refuses it, not damage in the fixture: libjpeg alone reads all of it.
    const Bytes file = writeJpeg({.coding = JpegCoding::ManyScans});
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // libjpeg needs err set before jpeg_create_decompress. The standard handler exits the process
    // on a fatal error, so a broken fixture would end the test program here.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    EXPECT_TRUE(jpeg_has_multiple_scans(&info));
    // Outside buffered-image mode this reads every scan of a multi-scan file into coefficient
    // memory before the first row comes out.
    jpeg_start_decompress(&info);
    EXPECT_GT(info.input_scan_number, 0);
    std::vector<JSAMPLE> row(info.output_width * info.output_components);
    // Each call advances output_scanline. All rows must be read, because jpeg_finish_decompress
    // raises an error when some are left.
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
    }
    jpeg_finish_decompress(&info);
    // Two passes over 64 coefficients in three components make 384 scans.
    EXPECT_EQ(info.input_scan_number, 2 * 64 * 3);
    jpeg_destroy_decompress(&info);
}

// The largest picture the limits allow, progressive in four components at full resolution:
// libjpeg's coefficients alone take 512 MiB, all its memory cap used to allow, so it was
// refused as damaged. It reads, at the scale an avatar takes it.
TEST(JpegDecoder, TheLargestProgressiveCmykPictureReads) {
    const Bytes file = testing::writeJpeg({.model = testing::JpegModel::CmykAdobe,
                                           .coding = testing::JpegCoding::Progressive,
                                           .width = kMaxSide,
                                           .height = static_cast<int>(kMaxPixels / kMaxSide)});
    const DecodeResult<ReducedJpeg> reduced = decodeJpegReduced(file, 300);
    ASSERT_TRUE(reduced.has_value()) << describe(reduced.cause());
    // The 16384 x 4096 picture becomes 2048 x 512, still above the requested 300 on both sides.
    EXPECT_EQ(reduced->scale, 8);
    EXPECT_EQ(reduced->image.width(), kMaxSide / 8);
    EXPECT_EQ(reduced->image.height(), static_cast<int>(kMaxPixels / kMaxSide / 8));
    const std::optional<JpegFacts> facts = jpegFacts(file);
    ASSERT_TRUE(facts.has_value());
    // One two-byte coefficient per pixel in each of four components. Both sides divide by 8, so no
    // padding blocks add to the figure.
    EXPECT_EQ(facts->coefficientBytes, std::int64_t{4} * 2 * kMaxPixels);
    // Keeps at least 32 MiB under the cap for what libjpeg allocates besides coefficients.
    EXPECT_LE(facts->coefficientBytes + (32L << 20), kMaxJpegDecoderMemory);
}

}  // namespace
}  // namespace vantrel::picture

/*
 * Encodes a small known picture with libheif at run time and compares what the HEIF and AVIF
 * decoder gives back. The tests walk both entries of kCodecs and skip when libheif lacks an
 * encoder. writeHeif makes a good file; the refusal test then damages copies of it at offsets
 * found with findBox, by cutting them, or by rewriting their declared size. Good pictures are
 * compared through matchesPicture or near with kTolerance, and refused files by their cause, so a
 * file turned away for the wrong reason fails too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ExifWriter.h"
#include "HeifWriter.h"
#include "picture/Decode.h"
#include "picture/HeifDecoder.h"
#include "picture/Sniff.h"

namespace vantrel::picture {
namespace {

using namespace vantrel::picture::testing;

// Lossless HEVC and AV1 through libheif's colour conversion come back within a step.
constexpr int kTolerance = 2;

// One round of a test: the name labels failures, the codec selects the encoder, and the format is
// what sniffFormat must answer for the written file.
struct Codec {
    const char* name;
    HeifCodec codec;
    PictureFormat format;
};
constexpr Codec kCodecs[] = {{"HEIF", HeifCodec::Hevc, PictureFormat::Heif},
                             {"AVIF", HeifCodec::Av1, PictureFormat::Avif}};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body, not
// in a helper.
#define VANTREL_SKIP_WITHOUT_ENCODER(codec) \
    if (const std::string missing = heifEncoderMissing(codec); !missing.empty()) GTEST_SKIP() << missing

::testing::AssertionResult near(const Image& got, const Image& want, int tolerance) {
    // The sizes must agree before the loops run: these take their bounds from want and would read
    // outside a smaller got.
    if (got.width() != want.width() || got.height() != want.height())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", expected "
                                             << want.width() << "x" << want.height();
    // Only the three colour channels are compared, not coverage. The first differing pixel ends
    // the search, so a wrong picture gives one message instead of one per pixel.
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(got.pixel(x, y)[c] - want.pixel(x, y)[c]) > tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

// The bit depth of the primary image as stored, read through libheif; 0 when unreadable.
int storedBitDepth(const Bytes& bytes) {
    heif_context* context = heif_context_alloc();
    // Stays null when either call below fails; bits then keeps its 0, and the cleanup runs on both
    // paths.
    heif_image_handle* handle = nullptr;
    int bits = 0;
    // libheif reads the caller's buffer in place, so the context must not outlive bytes; it is
    // freed before this function returns. The && keeps the primary image from being asked for
    // before the file has been read.
    if (heif_context_read_from_memory_without_copy(context, bytes.data(), bytes.size(), nullptr).code ==
            heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok)
        bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return bits;
}

TEST(HeifDecoder, DecodesTheRightWayUpWithTheRightColours) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        for (const int bitDepth : {8, 10}) {
            SCOPED_TRACE(bitDepth);
            // aom's encoder asserts on 10-bit RGB 4:4:4 (the identity matrix) in Debian 12's 3.6.
            if (bitDepth > 8 && codec.codec == HeifCodec::Av1) continue;
            // The writer scales samples to ten bits in whole numbers: 128 becomes 128 * 1023 / 255
            // = 513, and 255 becomes 1023.
            const Bytes bytes = writeHeif({.codec = codec.codec, .bitDepth = bitDepth});
            EXPECT_EQ(sniffFormat(bytes), codec.format);
            // Reads the depth back without the decoder under test, so the 10-bit round cannot pass
            // on a file that was stored with 8 bits.
            EXPECT_EQ(storedBitDepth(bytes), bitDepth);
            const auto image = decodePictureWithReason(bytes);
            ASSERT_TRUE(image.has_value()) << describe(image.cause());
            EXPECT_TRUE(matchesPicture(*image, kTolerance));
            // A file written without alpha must not gain coverage, not even one that is opaque
            // throughout.
            EXPECT_FALSE(image->hasCoverage());
        }
        // A few bytes after the last box, as some writers pad files, are no box cut short.
        Bytes padded = writeHeif({.codec = codec.codec});
        // Three bytes cannot fill even a box's four-byte size field, so they declare no length
        // that the file could fall short of.
        padded.insert(padded.end(), {1, 2, 3});
        EXPECT_TRUE(decodeHeif(padded).has_value());
    }
}

TEST(HeifDecoder, AppliesTheContainersRotationAndMirroringButNotExifOnTop) {
    // EXIF, little-endian: one entry, tag 0x0112 (orientation), type 3 (short), value 6.
    const Bytes exifTurned{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                           0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    const Image fixture = fixturePicture();
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        // heif_orientation uses the EXIF numbers, so one integer serves both the writer and
        // uprightPicture. Value 1 is upright, which the first test covers; 5 to 8 swap width and
        // height.
        for (const int orientation : {2, 3, 4, 5, 6, 7, 8}) {
            SCOPED_TRACE(orientation);
            const auto image =
                decodeHeif(writeHeif({.codec = codec.codec, .orientation = heif_orientation(orientation)}));
            ASSERT_TRUE(image.has_value()) << describe(image.cause());
            EXPECT_TRUE(near(*image, uprightPicture(fixture, orientation), kTolerance));
        }
        // The writer says the same in both places; the boxes alone are followed.
        const auto both = decodeHeif(writeHeif(
            {.codec = codec.codec, .orientation = heif_orientation_rotate_90_cw, .exif = exifTurned}));
        ASSERT_TRUE(both.has_value()) << describe(both.cause());
        // Orientation 6 is a quarter turn clockwise. Following the EXIF tag as well would turn the
        // picture twice, to 180 degrees, and fail here.
        EXPECT_TRUE(near(*both, uprightPicture(fixture, 6), kTolerance));
        const auto exifOnly = decodeHeif(writeHeif({.codec = codec.codec, .exif = exifTurned}));
        ASSERT_TRUE(exifOnly.has_value()) << describe(exifOnly.cause());
        EXPECT_TRUE(matchesPicture(*exifOnly, kTolerance));
    }
}

TEST(HeifDecoder, AlphaBecomesCoverage) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        const auto image = decodeHeif(writeHeif({.codec = codec.codec, .alpha = true}));
        ASSERT_TRUE(image.has_value()) << describe(image.cause());
        ASSERT_TRUE(image->hasCoverage());
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                EXPECT_NEAR(image->coverageRow(y)[x], heifAlpha(x), kTolerance) << x << "," << y;
                // Colours are compared only where the pixel is visible enough. In a 40 pixel wide
                // picture, column 38 has alpha 255 - 255 * 38 / 39 = 7 and is passed over.
                if (heifAlpha(x) > 8) {
                    const Colour want = pictureColour(x, y);
                    const Colour got = colourAt(*image, x, y);
                    EXPECT_NEAR(got.red, want.red, kTolerance) << x << "," << y;
                    EXPECT_NEAR(got.blue, want.blue, kTolerance) << x << "," << y;
                }
            }
        }
    }
}

// A reader stops after a head that refuses the file (a stream of no known format, too):
// no head of a good file may.
TEST(HeifDecoder, NoHeadOfAGoodFileRefusesIt) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        const Bytes file = writeHeif({.codec = codec.codec, .alpha = true});
        // The bound is inclusive: the rounds run from the empty head to the whole file, so a cut
        // falls at every byte of every box. ASSERT stops at the first refusal.
        for (std::size_t length = 0; length <= file.size(); ++length) {
            const auto refused = refusalFromHead(ByteView(file).first(length));
            ASSERT_FALSE(refused.has_value()) << "head of " << length << ": " << describe(*refused);
        }
    }
}

TEST(HeifDecoder, RefusesDamagedCutAndOversizedFiles) {
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.name);
        VANTREL_SKIP_WITHOUT_ENCODER(codec.codec);
        const Bytes good = writeHeif({.codec = codec.codec});
        Bytes noPrimary = good;
        // findBox gives the offset of the box's size field, so the four type letters are at +4 to
        // +7. The ASSERT must come before that offset is used, as npos would index far outside the
        // file.
        const std::size_t pitm = findBox(good, "pitm");
        ASSERT_NE(pitm, std::string::npos);
        noPrimary[pitm + 7] = 'x';  // "pitx": no box names the primary item

        Bytes codedDataZeroed = good;
        const std::size_t mdat = findBox(good, "mdat");
        ASSERT_NE(mdat, std::string::npos);
        // Skips the eight bytes of size and type, so the box structure stays whole and the fault
        // is left for the codec to find.
        std::fill(codedDataZeroed.begin() + mdat + 8, codedDataZeroed.end(), 0);

        // Cutting at 14 lands in the minor version, bytes 12 to 15 of the file type box. 16384 x
        // 4097 is 67125248 pixels, one row more than 2^26, while neither side exceeds 16384; that
        // separates the pixel count check from the side limit.
        const struct {
            const char* name;
            Bytes bytes;
            DecodeCause cause;
        } cases[] = {
            {"coded data zeroed", codedDataZeroed, DecodeCause::HeifDataDamaged},
            {"cut inside the file type box", truncated(good, 14), DecodeCause::HeifCut},
            {"cut inside the meta box", truncated(good, 60), DecodeCause::HeifCut},
            {"cut inside the coded data", truncated(good, good.size() - 10), DecodeCause::HeifCut},
            {"primary item missing", noPrimary, DecodeCause::HeifNoPrimaryImage},
            // libheif's own limit, set to the side limit, refuses it while reading the boxes.
            {"wider than the limit", withHeifSize(good, 16385, 7), DecodeCause::HeifSecurityLimit},
            {"as wide as the limit, too many pixels", withHeifSize(good, 16384, 4097),
             DecodeCause::TooManyPixels},
            {"width 0", withHeifSize(good, 0, 7), DecodeCause::EmptyPicture},
        };
        for (const auto& c : cases) {
            const auto image = decodePictureWithReason(c.bytes);
            EXPECT_FALSE(image.has_value()) << c.name;
            // Compared as descriptions, so a mismatch prints both reasons in words.
            EXPECT_EQ(describe(image.cause()), describe(c.cause)) << c.name;
        }
    }
}

}  // namespace
}  // namespace vantrel::picture

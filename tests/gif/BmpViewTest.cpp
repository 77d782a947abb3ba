// The zero-copy path for 24-bit BMP frames: viewBmp24 takes exactly the files that
// decodeBmp decodes at 24 bits, shows the same pixels, and a frame converted through it
// is the frame converted from the decoded picture.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "GifTestSupport.h"
#include "gif/FrameConversion.h"
#include "gif/GifMaker.h"
#include "picture/BmpDecoder.h"
#include "picture/BmpView.h"
#include "picture/decoders/TestPicture.h"

namespace vantrel::gif {
namespace {

using giftest::makeImage;
using giftest::Rgb;
using picture::Image;
using picture::PixelView;

// A picture whose every pixel differs from its neighbours and its mirror images.
Image fixture(int width, int height) {
    // The casts keep only the low eight bits, so larger pictures wrap round: at x = 36, y = 20 the
    // first value is 672, stored as 160, and the second is -20, stored as 236.
    return makeImage(width, height, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(17 * x + 3 * y), static_cast<std::uint8_t>(200 - 11 * y),
                   static_cast<std::uint8_t>(x * y + 40)};
    });
}

using picture::testing::patchU32;
using picture::testing::putU16;
using picture::testing::putU32;

// The defaults describe a plain 24-bit, bottom-up file with a 40-byte info header, so an empty {}
// in the case tables means exactly that. Use topDown only with the longer headers: the 12-byte one
// is written without a sign for the height.
struct BmpShape {
    int bits = 24;            // 24 or 32
    bool topDown = false;     // negative height
    std::uint32_t info = 40;  // info header size: 12, 40 or 124
    std::size_t gap = 0;      // bytes between the headers and the rows, named by the offset
};

// Builds the info header first, because its length decides the pixel offset, then the 14-byte file
// header, the gap and the rows.
Bytes writeBmp(const Image& image, const BmpShape& shape) {
    const int width = image.width();
    const int height = image.height();
    const std::size_t bytesPerPixel = static_cast<std::size_t>(shape.bits / 8);
    // Rows are rounded up to a multiple of four bytes: 7 pixels at 24 bits take 21 bytes and
    // become 24, while 4 pixels take 12 and stay 12.
    const std::size_t stride = (width * bytesPerPixel + 3) & ~std::size_t{3};
    Bytes info;
    putU32(info, shape.info);
    if (shape.info == 12) {
        putU16(info, static_cast<std::uint32_t>(width));
        putU16(info, static_cast<std::uint32_t>(height));
        putU16(info, 1);
        putU16(info, static_cast<std::uint32_t>(shape.bits));
    } else {
        // Behind the 14-byte file header the width lands at byte 18, the height at 22, the depth
        // at 28 and the compression at 30. The damage cases below patch these offsets, so the
        // order of the writes must stay.
        putU32(info, static_cast<std::uint32_t>(width));
        putU32(info, static_cast<std::uint32_t>(shape.topDown ? -height : height));
        putU16(info, 1);
        putU16(info, static_cast<std::uint32_t>(shape.bits));
        putU32(info, 0);
        putU32(info, static_cast<std::uint32_t>(stride * height));
        while (info.size() < shape.info) info.push_back(0);
    }
    // 54 for the default shape; 14 + 124 + 10 = 148 for the long header with a gap.
    const std::size_t offset = 14 + info.size() + shape.gap;
    Bytes file{'B', 'M'};
    putU32(file, static_cast<std::uint32_t>(offset + stride * height));
    putU32(file, 0);
    putU32(file, static_cast<std::uint32_t>(offset));
    file.insert(file.end(), info.begin(), info.end());
    // Fills the gap with a value that is not zero, so rows read from right behind the headers
    // instead of from the offset would not match the picture.
    file.resize(offset, 0xEE);
    for (int stored = 0; stored < height; ++stored) {
        // In a bottom-up file of height 5 the first stored row is y = 4 and the last is y = 0.
        const int y = shape.topDown ? stored : height - 1 - stored;
        const std::size_t at = file.size();
        // Growing by the whole stride with zeros also writes the padding behind the row's pixels.
        file.resize(at + stride, 0);
        for (int x = 0; x < width; ++x) {
            std::memcpy(&file[at + x * bytesPerPixel], image.pixel(x, y), 3);
            // The fourth byte is set to something other than zero; the stream test below expects
            // it to have no effect on the frame.
            if (bytesPerPixel == 4) file[at + x * 4 + 3] = 0x5A;
        }
    }
    return file;
}

// The view shows pixel for pixel what decodeBmp gives.
::testing::AssertionResult sameAsDecoded(const PixelView& view, const Image& decoded) {
    // Sizes must agree before the rows are compared, since the loop runs to the view's height and
    // reads the decoded picture at the same rows.
    if (view.width != decoded.width() || view.height != decoded.height())
        return ::testing::AssertionFailure() << "size " << view.width << "x" << view.height;
    for (int y = 0; y < view.height; ++y) {
        if (std::memcmp(view.row(y), decoded.row(y), decoded.rowBytes()) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    }
    return ::testing::AssertionSuccess();
}

TEST(BmpView, ShowsWhatTheDecoderGivesForEveryShapeOf24BitFile) {
    struct Case {
        const char* name;
        int width;
        int height;
        BmpShape shape;
    };
    const Case cases[] = {
        {"bottom-up, rows padded", 7, 5, {}},
        {"top-down", 7, 5, {.topDown = true}},
        {"no padding", 4, 3, {}},
        {"one pixel", 1, 1, {}},
        {"core header", 5, 6, {.info = 12}},
        {"V5 header, gap before the rows", 9, 2, {.info = 124, .gap = 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view points into these bytes, so they need a named variable that lives as long as
        // the view.
        const Bytes file = writeBmp(fixture(c.width, c.height), c.shape);
        const picture::Decoded decoded = picture::decodeBmp(file);
        const std::optional<PixelView> view = picture::viewBmp24(file);
        ASSERT_TRUE(decoded && view);
        EXPECT_TRUE(sameAsDecoded(*view, *decoded));
        EXPECT_FALSE(view->hasCoverage());
        // The first check covers where the pixels start, the second where the colour bytes of the
        // row at height - 1 end, without its padding.
        EXPECT_GE(view->pixels, file.data());
        EXPECT_LE(view->pixels + view->stride * (view->height - 1) + view->width * 3,
                  file.data() + file.size())
            << "the view lies inside the file";
    }
}

// Every file the decoder refuses is refused here, and so is every depth but 24 (which
// the decoder reads into a picture instead).
TEST(BmpView, TakesNoFileThatTheDecoderRefusesNorOtherDepths) {
    // A null apply leaves the file as written. Whether a view is expected is not stored: it
    // follows from decodes and the depth.
    struct Damage {
        const char* name;
        BmpShape shape;
        void (*apply)(Bytes&);
        bool decodes;  // decodeBmp still makes a picture of it
    };
    // The undamaged 7 by 5 file has rows of 24 bytes from offset 54 and is 174 bytes long. Offset
    // 0xFFFFFFF0 plus the 120 bytes of rows would wrap to 104 in 32 bits, which looks like a place
    // inside the file. The single byte cut off the end is row padding, and even that must be
    // refused: the last row has to be there at its full stride.
    const Damage cases[] = {
        {"32 bits", {.bits = 32}, nullptr, true},
        {"zero pixel offset: rows right after the headers", {}, [](Bytes& b) { patchU32(b, 10, 0); }, true},
        {"height -2^31", {}, [](Bytes& b) { patchU32(b, 22, 0x80000000u); }, false},
        {"width 0", {}, [](Bytes& b) { patchU32(b, 18, 0); }, false},
        {"negative width", {}, [](Bytes& b) { patchU32(b, 18, 0xFFFFFFF9u); }, false},
        {"wider than the limit", {}, [](Bytes& b) { patchU32(b, 18, 16385); }, false},
        {"more pixels than the limit",
         {},
         [](Bytes& b) {
             // 16384 * 4097 is 67125248 pixels, one row more than 2^26.
             patchU32(b, 18, 16384);
             patchU32(b, 22, 4097);
         },
         false},
        {"pixel offset past the end",
         {},
         [](Bytes& b) { patchU32(b, 10, static_cast<std::uint32_t>(b.size())); },
         false},
        {"pixel offset wrapping", {}, [](Bytes& b) { patchU32(b, 10, 0xFFFFFFF0u); }, false},
        {"pixel offset inside the info header", {}, [](Bytes& b) { patchU32(b, 10, 20); }, false},
        {"one byte of pixels missing", {}, [](Bytes& b) { b.pop_back(); }, false},
        {"run-length compression", {}, [](Bytes& b) { patchU32(b, 30, 1); }, false},
        {"bitfields at 24 bits", {}, [](Bytes& b) { patchU32(b, 30, 3); }, false},
        {"2 bits per pixel", {}, [](Bytes& b) { b[28] = 2; }, false},
        {"header size 20", {}, [](Bytes& b) { patchU32(b, 14, 20); }, false},
        {"headers only", {}, [](Bytes& b) { b.resize(54); }, false},
        {"file header only", {}, [](Bytes& b) { b.resize(14); }, false},
        {"no signature", {}, [](Bytes& b) { b[0] = 'X'; }, false},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = writeBmp(fixture(7, 5), c.shape);
        if (c.apply) c.apply(file);
        const picture::Decoded decoded = picture::decodeBmp(file);
        EXPECT_EQ(decoded.has_value(), c.decodes);
        const std::optional<PixelView> view = picture::viewBmp24(file);
        // A view is due exactly when the depth is 24 and the decoder accepts the file, so the
        // 32-bit case decodes but must give no view.
        if (c.shape.bits == 24 && decoded) {
            ASSERT_TRUE(view);
            EXPECT_TRUE(sameAsDecoded(*view, *decoded));
        } else {
            EXPECT_FALSE(view);
        }
    }
}

// A frame file read in place and the same picture read through a decoder (a 32-bit BMP,
// a 24-bit one given as data) end in the same stream.
TEST(BmpView, AFrameConvertedInPlaceIsTheFrameOfTheDecodedPicture) {
    const Image picture = fixture(37, 21);
    // The flag selects the conversion, so both convertPopular and convertDithered are compared
    // with the maker's output.
    for (const bool dithering : {false, true}) {
        SCOPED_TRACE(dithering ? "dithering" : "popular colours");
        FrameInfo frame;
        frame.Dithering = dithering;
        Bytes streams[3];
        const BmpShape shapes[] = {{}, {.topDown = true}, {.bits = 32}};
        for (int i = 0; i < 3; ++i) {
            // A new maker for each shape keeps the streams independent; the same picture goes in
            // twice, so a frame that follows an equal one is compared too.
            GifMaker maker;
            ASSERT_TRUE(maker.Create(AnimationInfo{}));
            ASSERT_TRUE(maker.AddFrame(frame, std::nullopt, writeBmp(picture, shapes[i])));
            ASSERT_TRUE(maker.AddFrame(frame, std::nullopt, writeBmp(picture, shapes[i])));
            MemorySink sink;
            ASSERT_TRUE(maker.WriteGif(sink));
            streams[i] = sink.take();
        }
        // The 32-bit file is the reference, because viewBmp24 refuses it and its frame has to come
        // from the decoded picture.
        EXPECT_EQ(streams[0], streams[2]);
        EXPECT_EQ(streams[1], streams[2]);
        // Equal streams could still all be wrong, so the first frame's colour indices are also
        // checked against a conversion made straight from the picture, without any BMP between.
        const std::optional<PaletteImage> expected =
            dithering ? convertDithered(picture) : convertPopular(picture);
        giftest::DecodedGif gif(streams[0]);
        ASSERT_TRUE(gif.ok());
        EXPECT_EQ(std::memcmp(gif.image(0).RasterBits, expected->indices.data(), expected->indices.size()),
                  0);
    }
}

}  // namespace
}  // namespace vantrel::gif

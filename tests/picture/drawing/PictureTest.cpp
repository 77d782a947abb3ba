// Pictures made from file bytes: a large JPEG drawn small scales from a copy decoded at a
// fraction of its size, and looks as it would from the whole picture; drawn large, it is
// the whole picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "picture/Canvas.h"
#include "picture/Decode.h"
#include "picture/Scale.h"
#include "picture/decoders/JpegWriter.h"

namespace vantrel::picture {
namespace {

using testing::JpegOptions;
using testing::writeJpeg;

// The surface after drawing `picture` into (1, 1, 142, 142), as the avatar is drawn.
Image drawnAsAvatar(Picture& picture) {
    Canvas canvas(144, 144);
    canvas.drawPicture(picture, 1, 1, 142, 142);
    return canvas.surface();
}

TEST(Picture, ALargeJpegDrawnSmallLooksAsItWouldFromTheWholePicture) {
    const Bytes file = writeJpeg(JpegOptions{.width = 2400, .height = 1800});
    std::optional<Picture> fromFile = Picture::fromFile(file);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->width(), 2400);
    EXPECT_EQ(fromFile->height(), 1800);
    Picture whole(*decodePicture(file));

    const Image reduced = drawnAsAvatar(*fromFile);
    const Image full = drawnAsAvatar(whole);
    long long total = 0;
    int largest = 0;
    const std::size_t bytes = static_cast<std::size_t>(full.width()) * full.height() * 3;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int difference = std::abs(int{reduced.data()[i]} - int{full.data()[i]});
        total += difference;
        largest = std::max(largest, difference);
    }
    EXPECT_LE(largest, 12);  // at the red lines' edges, which the reduced copy blurs a little
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(bytes), 0.5);
}

TEST(Picture, ALargeJpegDrawnAtItsOwnSizeIsTheWholePicture) {
    const Bytes file = writeJpeg(JpegOptions{.width = 700, .height = 650});
    std::optional<Picture> fromFile = Picture::fromFile(file);
    ASSERT_TRUE(fromFile);
    Canvas fromBytes(700, 650);
    fromBytes.drawPicture(*fromFile, 0, 0);
    Canvas fromImage(700, 650);
    fromImage.drawPicture(*decodePicture(file), 0, 0);
    EXPECT_TRUE(fromBytes.surface() == fromImage.surface());
}

// A square of a large JPEG (the avatar's fit crop) keeps to the reduced copy for small draws,
// a square off the copy's pixel grid included, and looks as the square cut out of the whole
// picture would; drawn at its own size it is exactly that square.
TEST(Picture, ASquareOfALargeJpegIsTheSquareOfTheWholePicture) {
    JpegOptions options{.width = 2400, .height = 1800};
    options.colour = [](int x, int y) {
        return testing::Colour{static_cast<std::uint8_t>(x * 255 / 2399),
                               static_cast<std::uint8_t>(y * 255 / 1799),
                               static_cast<std::uint8_t>((x + y) % 256 < 128 ? 60 : 200)};
    };
    const Bytes file = writeJpeg(options);
    const std::optional<Picture> fromFile = Picture::fromFile(file);
    ASSERT_TRUE(fromFile);
    const Image whole = *decodePicture(file);
    for (const Rect square : {Rect{0, 0, 1800, 1800}, Rect{603, 297, 1501, 1501}, Rect{2399, 1799, 1, 1}}) {
        SCOPED_TRACE(square.left);
        std::optional<Picture> part = fromFile->cropped(square);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->width(), square.width);
        EXPECT_EQ(part->height(), square.height);
        Picture byHand(*cropImage(whole, square));
        const Image reduced = drawnAsAvatar(*part);
        const Image full = drawnAsAvatar(byHand);
        long long total = 0;
        const std::size_t bytes = full.rowBytes() * full.height();
        for (std::size_t i = 0; i < bytes; ++i)
            total += std::abs(int{reduced.data()[i]} - int{full.data()[i]});
        // The blue stripes' edges move by up to three pixels of the whole picture.
        EXPECT_LE(static_cast<double>(total) / static_cast<double>(bytes), 3.0);
    }
    std::optional<Picture> part = fromFile->cropped(Rect{603, 297, 700, 700});
    ASSERT_TRUE(part);
    Canvas atOwnSize(700, 700);
    atOwnSize.drawPicture(*part, 0, 0);
    EXPECT_TRUE(atOwnSize.surface() == *cropImage(whole, Rect{603, 297, 700, 700}));
    // Squares that do not lie inside.
    EXPECT_FALSE(fromFile->cropped(Rect{2000, 0, 401, 401}));
    EXPECT_FALSE(fromFile->cropped(Rect{-1, 0, 10, 10}));
    EXPECT_FALSE(fromFile->cropped(Rect{0, 0, 0, 0}));
}

TEST(Picture, FromFileRefusesWhatDoesNotDecode) {
    Bytes cut = writeJpeg(JpegOptions{.width = 2400, .height = 1800});
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(Picture::fromFile(cut));
    EXPECT_FALSE(Picture::fromFile(Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vantrel::picture

// The BMP files we write, read back by an independent decoder: Qt's image reader.

#include <gtest/gtest.h>

#include <QImage>

#include "picture/BmpEncoder.h"
#include "picture/Canvas.h"
#include "picture/drawing/DrawingFixtures.h"

namespace vantrel::picture {
namespace {

using testing::patternImage;
using testing::rgbAt;

::testing::AssertionResult qtReadsTheSamePixels(const Bytes& file, const Image& expected) {
    QImage read;
    if (!read.loadFromData(file.data(), static_cast<int>(file.size()), "BMP"))
        return ::testing::AssertionFailure() << "Qt could not read the file";
    // The sizes are compared first because the loop below runs over the expected picture and would
    // otherwise ask Qt for pixels outside a smaller one.
    if (read.width() != expected.width() || read.height() != expected.height())
        return ::testing::AssertionFailure() << "size " << read.width() << " x " << read.height();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb pixel = read.pixel(x, y);
            const Rgb want = rgbAt(expected, x, y);
            if (qRed(pixel) != want.red || qGreen(pixel) != want.green || qBlue(pixel) != want.blue)
                return ::testing::AssertionFailure() << "at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

TEST(QtReader, ReadsOddSizedPicturesAsWritten) {
    // BMP rows are padded to a multiple of four bytes, and these widths need each non-zero amount:
    // 13 pixels take 39 bytes plus 1, 2 take 6 plus 2, 31 take 93 plus 3.
    for (const auto& [w, h] : {std::pair{13, 7}, std::pair{1, 1}, std::pair{2, 5}, std::pair{31, 3}}) {
        const Image image = patternImage(w, h);
        EXPECT_TRUE(qtReadsTheSamePixels(encodeBmp24(image), image));
    }
}

TEST(QtReader, ReadsTheSnapshotOfAFrame) {
    Canvas canvas(144, 144);
    // Each picture has its own seed, so the background and the two drawn pictures differ in their
    // pixels.
    canvas.setBackgroundPicture(encodeBmp24(patternImage(144, 144, 2)));
    canvas.drawPicture(patternImage(200, 100, 7), 1, 1, 142, 142);
    canvas.drawPicture(patternImage(40, 20, 9), 111, 9, 27, 15);
    const Bytes file = canvas.snapshot();
    // 54 bytes of headers, then 144 rows of 144 * 3 = 432 bytes, which need no padding: 54 +
    // 62208.
    ASSERT_EQ(file.size(), 62262u);
    EXPECT_TRUE(qtReadsTheSamePixels(file, canvas.surface()));
}

}  // namespace
}  // namespace vantrel::picture

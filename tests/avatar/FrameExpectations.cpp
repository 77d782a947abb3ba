/*
 * Builds source pictures and the frames expected from them. A frame is painted in layers on a 144
 * x 144 canvas, background first, then avatar, then badge, so a later layer overwrites an earlier
 * one. The places are literal numbers, so a shift in the layout under test shows up as differing
 * pixels.
 */
#include "avatar/FrameExpectations.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "picture/Colour.h"
#include "picture/Decode.h"
#include "picture/Scale.h"

namespace vantrel::avatartest {

picture::Image markedPicture(int width, int height) {
    picture::Image image = *picture::Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);  // blue, green, red
            // For 170 x 90 the mark covers columns 0 to 41 and rows 0 to 29.
            const bool mark = x < width / 4 && y < height / 3;
            // The quotient stays below 255, so the cast cannot wrap: column 169 of 170 gives 253.
            p[0] = mark ? 20 : static_cast<std::uint8_t>(255 * x / width);
            p[1] = mark ? 10 : static_cast<std::uint8_t>(255 * y / height);
            p[2] = mark ? 230 : 30;
        }
    return image;
}

namespace {

// Nothing is clipped here, so the source must fit inside the target at that offset.
void paste(picture::Image& target, const picture::Image& source, int left, int top) {
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            std::copy_n(source.pixel(x, y), 3, target.pixel(left + x, top + y));
}

}  // namespace

picture::Image composedFrame(const std::optional<picture::Image>& background,
                             const std::optional<picture::Image>& avatar,
                             const std::optional<picture::Image>& badge) {
    picture::Image frame = *picture::Image::create(144, 144);
    if (background) {
        paste(frame, *background, 0, 0);
    } else {
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 144; ++x) {
                std::uint8_t* p = frame.pixel(x, y);
                p[0] = picture::kButtonFace.blue;
                p[1] = picture::kButtonFace.green;
                p[2] = picture::kButtonFace.red;
            }
    }
    // Columns and rows 1 to 142 are covered, which leaves a one pixel border of the background
    // visible.
    if (avatar) paste(frame, *picture::scaleImage(*avatar, 142, 142, picture::ScaleFilter::Halftone), 1, 1);
    if (badge) paste(frame, *picture::scaleImage(*badge, 27, 15, picture::ScaleFilter::Halftone), 111, 9);
    return frame;
}

Bytes readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives empty bytes, not an error.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::optional<picture::Image> readPicture(const fs::path& path) {
    return picture::decodePicture(readBytes(path));
}

}  // namespace vantrel::avatartest

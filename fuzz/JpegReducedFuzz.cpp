// libFuzzer target: the reduced-scale JPEG decoding that every JPEG avatar takes, and the
// avatar's draw from it. Input: one byte choosing the shorter side to keep (1 to 256, so
// that small files are reduced by 2, 4 and 8 too), then a JPEG file.
//
// Beyond the sanitizers: the reduced decoding succeeds exactly when the full one does (every
// coefficient is read either way), at the scale its contract names and the size that
// scale gives; the picture made for the avatar (Picture::fromFile) agrees with both.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "avatar/FrameScript.h"
#include "picture/Canvas.h"
#include "picture/JpegDecoder.h"
#include "picture/Sniff.h"

namespace {

using namespace vantrel;

int reducedSide(int side, int scale) {
    return (side + scale - 1) / scale;
}

void checkReduced(const picture::DecodeResult<picture::ReducedJpeg>& reduced, const picture::Decoded& full,
                  int shortSide) {
    VANTREL_FUZZ_CHECK(reduced.has_value() == full.has_value());
    if (!reduced) return;
    const int scale = reduced->scale;
    VANTREL_FUZZ_CHECK(scale == 1 || scale == 2 || scale == 4 || scale == 8);
    VANTREL_FUZZ_CHECK(reduced->width == full->width() && reduced->height == full->height());
    VANTREL_FUZZ_CHECK(reduced->image.width() == reducedSide(reduced->width, scale));
    VANTREL_FUZZ_CHECK(reduced->image.height() == reducedSide(reduced->height, scale));
    // The smallest reduction whose shorter side keeps shortSide pixels, or 1/8.
    const int shorter = std::min(reduced->width, reduced->height);
    VANTREL_FUZZ_CHECK(scale == 1 || reducedSide(shorter, scale) >= shortSide);
    VANTREL_FUZZ_CHECK(scale == 8 || reducedSide(shorter, scale * 2) < shortSide);
    vantrel::fuzz::checkPicture(&reduced->image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int shortSide = 1 + data[0];
    const ByteView file(data + 1, size - 1);

    const picture::Decoded full = picture::decodeJpeg(file);
    vantrel::fuzz::checkPicture(full);
    checkReduced(picture::decodeJpegReduced(file, shortSide), full, shortSide);

    // The avatar: the picture as the save command makes it, stretched over the panel. Bytes
    // that mutation turned into another format's are that format's decoder's target.
    if (picture::sniffFormat(file) != picture::PictureFormat::Jpeg) return 0;
    std::optional<picture::Picture> avatar = picture::Picture::fromFile(file);
    VANTREL_FUZZ_CHECK(avatar.has_value() == full.has_value());
    if (!avatar) return 0;
    VANTREL_FUZZ_CHECK(avatar->width() == full->width() && avatar->height() == full->height());
    picture::Canvas canvas(avatar::kPanelSize, avatar::kPanelSize);
    const picture::Rect place = avatar::kAvatarPlace;
    canvas.drawPicture(*avatar, place.left, place.top, place.width, place.height, picture::CopyMode::Copy);
    vantrel::fuzz::checkPicture(&canvas.surface());
    return 0;
}

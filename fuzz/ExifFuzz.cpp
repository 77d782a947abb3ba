// libFuzzer target: the EXIF orientation reader. Input: the contents of a JPEG APP1 segment
// ("Exif\0\0" and a TIFF structure), as the JPEG decoder hands them over.
//
// Beyond the sanitizers: the answer is one of the eight orientations, Normal whenever the
// block is refused, and its turn applied to a small picture gives the sides it should.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "picture/ExifOrientation.h"
#include "picture/Orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::picture;
    const ExifOrientation exif = readExifOrientation(vantrel::ByteView(data, size));
    const auto number = static_cast<unsigned>(exif.orientation);
    VANTREL_FUZZ_CHECK(number >= 1 && number <= 8);
    VANTREL_FUZZ_CHECK(!exif.refusal || exif.orientation == Orientation::Normal);
    if (exif.refusal) VANTREL_FUZZ_CHECK(!describe(*exif.refusal).empty());

    Image image = *Image::create(3, 2, Coverage::Present);
    const Decoded shown = orientImage(image, exif.orientation);
    VANTREL_FUZZ_CHECK(shown.has_value());
    VANTREL_FUZZ_CHECK(shown->width() == (swapsSides(exif.orientation) ? 2 : 3));
    VANTREL_FUZZ_CHECK(shown->hasCoverage());
    return 0;
}

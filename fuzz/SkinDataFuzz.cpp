// libFuzzer target: the reader of the skin data file, which the skin component reads from
// the program's folder at every start.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "skin/SkinData.h"

namespace {

// Both ends count as inside: within(1, 0, 1) holds and within(2, 0, 1) does not. The value is
// signed, so a negative metric fails a lower bound of 0 instead of passing as a huge number.
bool within(std::int32_t value, int low, int high) {
    return value >= low && value <= high;
}

// What the reader promises of a look it accepts: the metrics within the ranges of
// SkinHost.h, colours without a top byte.
void checkLook(const VantrelSkinLook& look) {
    // The size field has to match the struct this target was compiled with. It also takes part in
    // the byte comparison after the round trip.
    VANTREL_FUZZ_CHECK(look.size == sizeof look);
    VANTREL_FUZZ_CHECK(
        within(look.captionHeight, VANTREL_SKIN_CAPTION_HEIGHT_MIN, VANTREL_SKIN_CAPTION_HEIGHT_MAX));
    VANTREL_FUZZ_CHECK(within(look.iconSize, 0, VANTREL_SKIN_ICON_SIZE_MAX));
    VANTREL_FUZZ_CHECK(within(look.iconLeft, 0, VANTREL_SKIN_ICON_LEFT_MAX));
    VANTREL_FUZZ_CHECK(within(look.textGap, 0, VANTREL_SKIN_TEXT_GAP_MAX));
    // The two gradient constants serve as the ends of a range, so this relies on the vertical one
    // not being the greater.
    VANTREL_FUZZ_CHECK(
        within(look.captionGradient, VANTREL_SKIN_GRADIENT_VERTICAL, VANTREL_SKIN_GRADIENT_HORIZONTAL));
    VANTREL_FUZZ_CHECK(within(look.captionBold, 0, 1));
    VANTREL_FUZZ_CHECK(
        within(look.borderWidth, VANTREL_SKIN_BORDER_WIDTH_MIN, VANTREL_SKIN_BORDER_WIDTH_MAX));
    VANTREL_FUZZ_CHECK(
        within(look.closeBoxWidth, VANTREL_SKIN_CLOSE_WIDTH_MIN, VANTREL_SKIN_CLOSE_WIDTH_MAX));
    VANTREL_FUZZ_CHECK(
        within(look.closeGlyphSize, VANTREL_SKIN_CLOSE_GLYPH_MIN, VANTREL_SKIN_CLOSE_GLYPH_MAX));
    VANTREL_FUZZ_CHECK(within(look.buttonRadius, 0, VANTREL_SKIN_BUTTON_RADIUS_MAX));
    // The list is kept by hand: a colour field added to the look must be added here too, or its
    // top byte goes unchecked. 0x00FFFFFF passes, 0x01000000 fails.
    for (const std::uint32_t colour : {look.captionStart,
                                       look.captionMiddle,
                                       look.captionEnd,
                                       look.captionText,
                                       look.inactiveCaptionStart,
                                       look.inactiveCaptionMiddle,
                                       look.inactiveCaptionEnd,
                                       look.inactiveCaptionText,
                                       look.border,
                                       look.borderInner,
                                       look.inactiveBorder,
                                       look.inactiveBorderInner,
                                       look.closeHover,
                                       look.closePressed,
                                       look.closeGlyph,
                                       look.inactiveCloseGlyph,
                                       look.buttonFaceTop,
                                       look.buttonFaceBottom,
                                       look.buttonBorder,
                                       look.buttonText,
                                       look.buttonHoverFaceTop,
                                       look.buttonHoverFaceBottom,
                                       look.buttonHoverBorder,
                                       look.buttonPressedFace,
                                       look.buttonFocusRing,
                                       look.buttonDisabledFace,
                                       look.buttonDisabledText,
                                       look.pictureFrame,
                                       look.glow,
                                       look.sheen})
        VANTREL_FUZZ_CHECK(colour <= 0x00FFFFFFu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::skin;
    // The span only borrows libFuzzer's buffer. A size of 0 gives an empty span, so the empty file
    // is tried as well.
    const SkinParseResult parsed = parseSkinData(std::span<const std::uint8_t>(data, size));
    // Exactly one of look and error text may be present. A look with an error compares true with
    // false, and neither of them compares false with true; both fail.
    VANTREL_FUZZ_CHECK(parsed.look.has_value() == parsed.error.empty());
    // A refusal is a valid outcome, and everything below dereferences the look.
    if (!parsed.look) return 0;
    checkLook(*parsed.look);
    // Whatever the reader accepts, the writer writes back as a file that reads as the same look
    // (the look is all 32-bit fields, so it has no padding to compare).
    const std::vector<std::uint8_t> written = encodeSkinData(*parsed.look);
    const SkinParseResult again = parseSkinData(written);
    // This has to come before the comparison, since dereferencing an empty optional is undefined.
    VANTREL_FUZZ_CHECK(again.look.has_value());
    // The looks are compared, not the files, so the written bytes may differ from the input. A new
    // 32-bit field is covered without a change here.
    VANTREL_FUZZ_CHECK(std::memcmp(&*again.look, &*parsed.look, sizeof(VantrelSkinLook)) == 0);
    return 0;
}

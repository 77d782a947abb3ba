#include "gif/FrameConversion.h"

namespace vantrel::gif {

std::optional<PaletteImage> convertPopular(const picture::Image&) { return std::nullopt; }  // not written yet
std::optional<PaletteImage> convertDithered(const picture::Image&) { return std::nullopt; }  // not written yet

}  // namespace vantrel::gif

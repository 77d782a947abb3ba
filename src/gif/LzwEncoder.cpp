#include "gif/LzwEncoder.h"

namespace vantrel::gif {

bool writeImageData(std::span<const std::uint8_t>, OutputSink&) { return false; }  // not written yet

}  // namespace vantrel::gif

#pragma once

// The drawing panel's persistent surface. Being written; see Canvas.cpp.

namespace vantrel::picture {
class Canvas;
}  // namespace vantrel::picture

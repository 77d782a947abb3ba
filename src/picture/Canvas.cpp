/*
 * Keeps a 24-bit drawing surface and changes it through backgrounds, erasing and picture draws.
 * Rectangles are clipped in 64-bit arithmetic first, so the pixel loops do no bounds checks of
 * their own. The background is painted into a cached layer that setters mark stale and
 * backgroundLayer() rebuilds when next asked; erasing and setting a background picture copy from
 * it. Draws scale just the visible part and reuse a Picture's cached copy when its key matches.
 * Changed areas merge into one rectangle until takeChangedArea() collects it, and m_memoryFailed,
 * once set, stays set.
 */
#include "picture/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "picture/BmpEncoder.h"
#include "picture/Decode.h"

namespace vantrel::picture {

namespace {

// The least percentage a negative snapshot size may ask for.
constexpr std::int64_t kMinSnapshotPercent = 10;

// A rectangle given with 64-bit edges, so left + width cannot overflow, cut to the surface.
Rect clipToSurface(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                   const Image& surface) {
    if (width <= 0 || height <= 0) return {};
    // For left -5 and width 20 on a surface 144 wide, x0 is 0 and x1 is 15, leaving a width of 15.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + width, surface.width());
    const std::int64_t y1 = std::min<std::int64_t>(top + height, surface.height());
    // A rectangle wholly outside the surface ends up with crossed or equal edges; an empty surface
    // always does.
    if (x0 >= x1 || y0 >= y1) return {};
    // The casts cannot lose anything, since all four edges now lie between 0 and the surface's int
    // size.
    return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0)};
}

void fill(Image& image, Rgb colour) {
    // Pixels are stored blue first, the same byte order as in a 24-bit BMP.
    const std::uint8_t pixel[3] = {colour.blue, colour.green, colour.red};
    std::uint8_t* at = image.data();
    // One run over the whole buffer relies on rows lying back to back, with no padding between
    // them.
    const std::size_t count = static_cast<std::size_t>(image.width()) * image.height();
    for (std::size_t i = 0; i < count; ++i, at += 3) std::memcpy(at, pixel, 3);
}

std::uint8_t combineByte(std::uint8_t source, std::uint8_t destination, CopyMode mode) {
    switch (mode) {
        case CopyMode::Copy:
            return source;
        case CopyMode::InvertSource:
            return static_cast<std::uint8_t>(~source);
        case CopyMode::Xor:
            return source ^ destination;
        case CopyMode::Or:
            return source | destination;
        case CopyMode::And:
            return source & destination;
    }
    // Reached only by a mode value that names no enumerator; it then acts as Copy.
    return source;
}

// Puts `from` of `source` onto `destination` with its top-left corner at (x, y); the
// caller has clipped, so every pixel lands inside. Coverage, when the source has it, blends
// the combined pixel over the destination: 0 keeps it, 255 replaces it.
void composite(Image& destination, int x, int y, const Image& source, const Rect& from, CopyMode mode) {
    for (int row = 0; row < from.height; ++row) {
        const std::uint8_t* in = source.pixel(from.left, from.top + row);
        std::uint8_t* to = destination.pixel(x, y + row);
        const std::size_t bytes = static_cast<std::size_t>(from.width) * 3;
        if (!source.hasCoverage()) {
            if (mode == CopyMode::Copy) {
                std::memcpy(to, in, bytes);
            } else {
                // The modes work on bytes, so the three channels need no separate handling here.
                for (std::size_t i = 0; i < bytes; ++i) to[i] = combineByte(in[i], to[i], mode);
            }
            continue;
        }
        const std::uint8_t* coverage = source.coverageRow(from.top + row) + from.left;
        for (int column = 0; column < from.width; ++column) {
            const unsigned c = coverage[column];
            // Skipping at 0 leaves the destination alone whatever the mode, so Xor or InvertSource
            // does not touch uncovered pixels.
            if (c == 0) continue;
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t i = static_cast<std::size_t>(column) * 3 + ch;
                const unsigned result = combineByte(in[i], to[i], mode);
                // The old destination byte is read both in the combination and in the blend before
                // it is overwritten. Adding 127 rounds to nearest: result 200 over 100 at coverage
                // 128 is (25600 + 12700 + 127) / 255 = 150.
                to[i] = c == 255 ? static_cast<std::uint8_t>(result)
                                 : static_cast<std::uint8_t>((result * c + to[i] * (255 - c) + 127) / 255);
            }
        }
    }
}

// `source` placed whole with its top-left corner at (x, y), whatever falls outside cut off.
void compositeClipped(Image& destination, std::int64_t x, std::int64_t y, const Image& source,
                      CopyMode mode) {
    const Rect visible = clipToSurface(x, y, source.width(), source.height(), destination);
    if (visible.empty()) return;
    // The part cut off at the left or top is skipped in the source: at x = -5 the visible area
    // starts at 0, so reading starts at source column 5.
    const Rect from{static_cast<int>(visible.left - x), static_cast<int>(visible.top - y), visible.width,
                    visible.height};
    composite(destination, visible.left, visible.top, source, from, mode);
}

// The size a picture larger than the surface in either direction is reduced to, keeping its
// aspect ratio (rounded to the nearest pixel, at least one).
std::pair<int, int> reducedToFit(int width, int height, int surfaceWidth, int surfaceHeight) {
    // A picture that fits is never enlarged.
    if (width <= surfaceWidth && height <= surfaceHeight) return {width, height};
    const std::int64_t w = width, h = height, sw = surfaceWidth, sh = surfaceHeight;
    // Cross-multiplying compares the aspect ratios without division. For 1000 x 333 on 144 x 144,
    // 144000 >= 47952, so the width becomes 144 and the height (95904 + 1000) / 2000 = 48, rounded
    // from 47.95.
    if (w * sh >= h * sw) {  // relatively wider: the width decides
        return {surfaceWidth, static_cast<int>(std::max<std::int64_t>(1, (h * sw * 2 + w) / (2 * w)))};
    }
    return {static_cast<int>(std::max<std::int64_t>(1, (w * sh * 2 + h) / (2 * h))), surfaceHeight};
}

// One axis of a snapshot size: omitted or 0 is the surface's own, positive is itself, -p is
// p percent of the surface's (at least kMinSnapshotPercent, at least one pixel).
std::int64_t snapshotSide(std::optional<int> requested, int own) {
    if (!requested || *requested == 0) return own;
    if (*requested > 0) return *requested;
    // Widening before the negation keeps the lowest int from overflowing. A request of -5 is
    // raised to 10 percent, which on a side of 144 gives 14 pixels.
    const std::int64_t percent = std::max(-std::int64_t{*requested}, kMinSnapshotPercent);
    return std::max<std::int64_t>(1, own * percent / 100);
}

}  // namespace

std::optional<BackgroundMode> backgroundModeFromNumber(int number) {
    switch (number) {
        case 0:
            return BackgroundMode::TopLeft;
        case 1:
            return BackgroundMode::Tiled;
        case 2:
            return BackgroundMode::Centred;
        default:
            return std::nullopt;
    }
}

std::optional<CopyMode> copyModeFromNumber(int number) {
    if (number < 1 || number > 5) return std::nullopt;
    // The cast depends on CopyMode numbering its modes 1 to 5 without gaps; a new mode needs the
    // range check above changed with it.
    return static_cast<CopyMode>(number);
}

Canvas::Canvas(int width, int height) {
    if (auto surface = Image::create(width, height)) {
        m_surface = std::move(*surface);
        fill(m_surface, paintedColour(m_backColor));
        // The first takeChangedArea() therefore reports the whole surface, so a window paints it
        // once before anything is drawn.
        markChanged(Rect{0, 0, width, height});
    }
}

std::optional<Rect> Canvas::takeChangedArea() {
    return std::exchange(m_changed, std::nullopt);
}

void Canvas::setBackColor(ColourValue colour) {
    m_backColor = colour;
    m_layerStale = true;
}

void Canvas::setBackgroundMode(BackgroundMode mode) {
    m_backgroundMode = mode;
    m_layerStale = true;
}

void Canvas::setBackgroundPicture(ByteView bytes) {
    Decoded decoded = bytes.empty() ? Decoded(DecodeCause::TooShort) : decodePictureWithReason(bytes);
    // The cause has to be read before take() moves the result out on the next line.
    if (!decoded && decoded.cause() == DecodeCause::OutOfMemory) m_memoryFailed = true;
    m_backgroundPicture = std::move(decoded).take();
    m_backgroundBytes = {};
    if (m_backgroundPicture) {
        try {
            m_backgroundBytes.assign(bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            m_memoryFailed = true;
        }
    }
    m_layerStale = true;
    // The picture and its bytes are stored even without a surface to paint.
    if (m_surface.empty()) return;
    const Image& layer = backgroundLayer();
    if (layer.empty()) {  // no memory for the layer: the surface stays as it was
        m_memoryFailed = true;
        return;
    }
    // A copy, not a move: the layer must stay intact for later erases.
    m_surface = layer;
    markChanged(Rect{0, 0, width(), height()});
}

// The background as it paints the whole surface: the back colour, then the picture laid out
// by the mode. Painted again only when a setting changed, so Erase is a copy.
const Image& Canvas::backgroundLayer() {
    if (!m_layerStale) return m_backgroundLayer;
    // Dropping the old layer first avoids holding two at once, and leaves an empty image as the
    // sign of failure if the new one cannot be made.
    m_backgroundLayer = {};
    auto layer = Image::create(width(), height());
    // The layer remains stale here, so the next call tries again.
    if (!layer) {
        m_memoryFailed = true;
        return m_backgroundLayer;
    }
    fill(*layer, paintedColour(m_backColor));
    if (m_backgroundPicture) {  // a decoded picture is never empty
        const Image& picture = *m_backgroundPicture;
        switch (m_backgroundMode) {
            case BackgroundMode::TopLeft:
                compositeClipped(*layer, 0, 0, picture, CopyMode::Copy);
                break;
            case BackgroundMode::Tiled:
                // Tiles start at the top-left corner and the last ones are clipped: a picture 100
                // wide on a surface of 144 lands at x = 0 and x = 100, the second showing 44
                // columns.
                for (int y = 0; y < height(); y += picture.height())
                    for (int x = 0; x < width(); x += picture.width())
                        compositeClipped(*layer, x, y, picture, CopyMode::Copy);
                break;
            case BackgroundMode::Centred: {
                // A 300 x 200 picture on 144 x 144 becomes 144 x 96 and is placed at (0, 24).
                const auto [w, h] = reducedToFit(picture.width(), picture.height(), width(), height());
                std::optional<Image> reduced;
                if (w != picture.width() || h != picture.height())
                    reduced = scaleImage(picture, w, h, m_filter);
                const Image& shown = reduced ? *reduced : picture;
                if (shown.width() == w && shown.height() == h)
                    compositeClipped(*layer, (width() - w) / 2, (height() - h) / 2, shown, CopyMode::Copy);
                break;
            }
        }
    }
    m_backgroundLayer = std::move(*layer);
    // Cleared only once the finished layer is in place, so an early return cannot pass off an
    // unfinished one as current.
    m_layerStale = false;
    return m_backgroundLayer;
}

void Canvas::erase(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height) {
    const std::int64_t x = left.value_or(0);
    const std::int64_t y = top.value_or(0);
    // Subtracting x makes an omitted width end at the right edge even for a negative left: x = -10
    // on 144 gives 154.
    const std::int64_t w = width ? *width : this->width() - x;
    const std::int64_t h = height ? *height : this->height() - y;
    const Rect area = clipToSurface(x, y, w, h, m_surface);
    if (area.empty()) return;
    const Image& layer = backgroundLayer();
    if (layer.empty()) {
        m_memoryFailed = true;
        return;
    }
    // The layer has the surface's size, so the same rectangle serves as source and destination.
    composite(m_surface, area.left, area.top, layer, area, CopyMode::Copy);
    markChanged(area);
}

bool Canvas::drawPicture(Picture& picture, int left, int top, std::optional<int> width,
                         std::optional<int> height, CopyMode mode) {
    if (picture.empty() || m_surface.empty()) return true;
    const int w = width.value_or(picture.width());
    const int h = height.value_or(picture.height());
    // Checked before sourceFor(), so a draw that would show nothing does not ask for a source.
    if (w <= 0 || h <= 0) return true;
    const Image* source = picture.sourceFor(w, h);
    if (!source) return false;
    // The cached copy lives in the Picture, so it outlasts this call; the comparison records
    // whether the reduced image was the source, as the two sources scale to different pixels.
    return draw(*source, &picture.m_scaled, source == &picture.m_reduced, left, top, w, h, mode);
}

bool Canvas::drawPicture(const Image& image, int left, int top, std::optional<int> width,
                         std::optional<int> height, CopyMode mode) {
    if (image.empty() || m_surface.empty()) return true;
    return draw(image, nullptr, false, left, top, width.value_or(image.width()),
                height.value_or(image.height()), mode);
}

bool Canvas::draw(const Image& image, Picture::ScaledCopy* cache, bool fromReduced, int left, int top, int w,
                  int h, CopyMode mode) {
    const Rect visible = clipToSurface(left, top, w, h, m_surface);
    if (visible.empty()) return true;  // also a width or height of 0 or less
    // The visible part in the coordinates of the scaled picture.
    const Rect part{static_cast<int>(std::int64_t{visible.left} - left),
                    static_cast<int>(std::int64_t{visible.top} - top), visible.width, visible.height};

    // At natural size the pixels are taken straight from the image, and an existing cached copy is
    // left as it is.
    if (w == image.width() && h == image.height()) {
        composite(m_surface, visible.left, visible.top, image, part, mode);
        markChanged(visible);
        return true;
    }

    const Image* source = nullptr;
    std::optional<Image> scaled;
    // The position is not part of the key: moving a picture reuses the copy as long as the same
    // part of it stays visible.
    if (cache && !cache->image.empty() && cache->width == w && cache->height == h && cache->part == part &&
        cache->filter == m_filter && cache->fromReduced == fromReduced) {
        source = &cache->image;
    } else {
        // Cost follows the visible part, not the requested size: 5000 x 5000 on a 144 x 144
        // surface produces at most 144 x 144 pixels.
        scaled = scaleImagePart(image, w, h, part, m_filter);
        if (!scaled) {  // no memory: nothing drawn
            m_memoryFailed = true;
            return false;
        }
        if (cache) {
            *cache = Picture::ScaledCopy{w, h, part, m_filter, fromReduced, std::move(*scaled)};
            // The pixels were moved into the cache, so `scaled` must not be used from here on.
            source = &cache->image;
        } else {
            source = &*scaled;
        }
    }
    // The scaled image holds just the visible part, so reading starts at its own (0, 0) and not at
    // part's offset.
    composite(m_surface, visible.left, visible.top, *source, Rect{0, 0, part.width, part.height}, mode);
    markChanged(visible);
    return true;
}

Bytes Canvas::snapshot(std::optional<int> width, std::optional<int> height) const {
    if (m_surface.empty()) return {};
    const std::int64_t w = snapshotSide(width, this->width());
    const std::int64_t h = snapshotSide(height, this->height());
    // Must precede the casts to int below. A refused size is not a memory failure and leaves the
    // flag alone.
    if (!withinLimits(w, h)) return {};
    Bytes bytes;
    if (w == this->width() && h == this->height()) {
        bytes = encodeBmp24(m_surface);
    } else if (const auto scaled = scaleImage(m_surface, static_cast<int>(w), static_cast<int>(h), m_filter)) {
        bytes = encodeBmp24(*scaled);
    }
    // With the size already accepted, an empty result here means that scaling or encoding ran out
    // of memory.
    if (bytes.empty()) m_memoryFailed = true;
    return bytes;
}

void Canvas::markChanged(const Rect& area) {
    if (area.empty()) return;
    if (!m_changed) {
        m_changed = area;
        return;
    }
    const int x0 = std::min(m_changed->left, area.left);
    const int y0 = std::min(m_changed->top, area.top);
    const int x1 = std::max(m_changed->left + m_changed->width, area.left + area.width);
    const int y1 = std::max(m_changed->top + m_changed->height, area.top + area.height);
    // The bounding box may take in untouched pixels: 10 x 10 at (0, 0) and 5 x 5 at (20, 20) merge
    // into 25 x 25 at (0, 0).
    m_changed = Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace vantrel::picture

/*
 * Draws large pictures from a reduced copy where that is enough, and fetches full pixels only when
 * it is not. A picture made from file bytes holds either the full image or a reduced copy, with
 * its size counted in full pixels either way. Cropping hands on the shared file bytes and whole
 * picture, with the part's place in them. fullPicture then looks in the picture's own image, next
 * in the shared whole picture, and last decodes the file.
 */
#include "picture/Picture.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "picture/Decode.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

namespace {

// The size is compared with the room left after the offset, because left + width could overflow
// for a huge part. The offsets must be known not to be negative before that subtraction.
bool inside(const Rect& part, int width, int height) {
    return !part.empty() && part.left >= 0 && part.top >= 0 && part.width <= width - part.left &&
           part.height <= height - part.top;
}

// The pixels of a reduced copy (reducedWidth x reducedHeight, at 1/scale) that cover `part`
// of the full picture: reduced pixel i stands for pixels i * scale .. (i + 1) * scale - 1.
Rect reducedCover(const Rect& part, int scale, int reducedWidth, int reducedHeight) {
    // The start rounds down and the end rounds up, so partly covered reduced pixels are taken
    // whole. At scale 4, a part from 5 to 10 takes reduced pixels 1 and 2, which stand for 4 to
    // 11.
    const int left = part.left / scale;
    const int top = part.top / scale;
    const int right = std::min(reducedWidth, reducedSide(part.left + part.width, scale));
    const int bottom = std::min(reducedHeight, reducedSide(part.top + part.height, scale));
    return Rect{left, top, right - left, bottom - top};
}

bool serves(int reducedWidth, int reducedHeight, int width, int height) {
    // Doubling in 64 bits keeps a very large draw size from overflowing. A copy 300 wide serves
    // draws up to 150 wide.
    return std::int64_t{width} * 2 <= reducedWidth && std::int64_t{height} * 2 <= reducedHeight;
}

}  // namespace

DecodeResult<Picture> Picture::fromFileWithReason(ByteView bytes) {
    DecodeResult<ScaledPicture> decoded = decodePictureScaled(
        bytes, [](int width, int height) { return reductionFor(width, height, kReducedShortSide); });
    if (!decoded) return decoded.cause();
    if (decoded->scale == 1) return Picture(std::move(decoded->image));
    Picture picture;
    try {
        // The view does not own its bytes, so a copy must outlive this call for fullPicture to
        // decode later. It is shared, so parts cropped from this picture add no further copy.
        picture.m_file = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    picture.m_reduced = std::move(decoded->image);
    picture.m_scale = decoded->scale;
    picture.m_width = decoded->width;
    picture.m_height = decoded->height;
    return picture;
}

DecodeResult<Picture> Picture::forDrawing(ByteView bytes, const PartChoice& choose, int drawWidth,
                                          int drawHeight) {
    // Set by the callback below while decodePictureScaled runs, and read again after it returns to
    // make the cut.
    std::optional<Rect> part;
    const ScaleChoice scaleFor = [&](int width, int height) {
        const std::optional<Rect> wanted = choose ? choose(width, height) : std::nullopt;
        part = wanted && inside(*wanted, width, height) ? wanted : std::nullopt;
        // What fromFileWithReason would keep, and whether its copy cut to the part serves.
        int scale = reductionFor(width, height, kReducedShortSide);
        if (scale > 1) {
            const int reducedWidth = reducedSide(width, scale);
            const int reducedHeight = reducedSide(height, scale);
            const Rect cover =
                part ? reducedCover(*part, scale, reducedWidth, reducedHeight) : Rect{0, 0, reducedWidth, reducedHeight};
            // What counts is the reduced copy of the part, not of the whole picture. At scale 8, a
            // part 800 wide from the left edge has 100 reduced pixels and serves a draw up to 50
            // wide; a wider one needs scale 1.
            if (!serves(cover.width, cover.height, drawWidth, drawHeight)) scale = 1;
        }
        return scale;
    };
    DecodeResult<ScaledPicture> decoded = decodePictureScaled(bytes, scaleFor);
    if (!decoded) return decoded.cause();
    Picture picture;
    if (decoded->scale == 1) {
        picture = Picture(std::move(decoded->image));
    } else {
        picture.m_reduced = std::move(decoded->image);
        picture.m_scale = decoded->scale;
        picture.m_width = decoded->width;
        picture.m_height = decoded->height;
    }
    if (!part) return picture;
    std::optional<Picture> cut = picture.cropped(*part);
    // The part has already passed inside(), so a failed cut is reported as lack of memory.
    if (!cut) return DecodeCause::OutOfMemory;
    return std::move(*cut);
}

std::optional<Picture> Picture::cropped(const Rect& part) const {
    if (!inside(part, m_width, m_height)) return std::nullopt;
    Picture out;
    out.m_width = part.width;
    out.m_height = part.height;
    // Without a reduced copy the cut pixels are complete in themselves, so the new picture needs
    // neither file nor place in it.
    if (m_reduced.empty()) {
        if (m_image.empty()) return std::nullopt;  // an empty picture has no parts
        std::optional<Image> image = cropImage(m_image, part);
        if (!image) return std::nullopt;
        out.m_image = std::move(*image);
        return out;
    }
    std::optional<Image> reduced =
        cropImage(m_reduced, reducedCover(part, m_scale, m_reduced.width(), m_reduced.height()));
    if (!reduced) return std::nullopt;
    out.m_reduced = std::move(*reduced);
    out.m_scale = m_scale;
    out.m_file = m_file;
    out.m_whole = m_whole;
    // Parts of parts are kept in the coordinates of the file's picture: a crop at (100, 50)
    // cropped again at (10, 20) lies at (110, 70).
    const Rect base = m_part.empty() ? Rect{0, 0, m_width, m_height} : m_part;
    out.m_part = Rect{base.left + part.left, base.top + part.top, part.width, part.height};
    return out;
}

bool Picture::reducedServes(int width, int height) const {
    return !m_reduced.empty() && serves(m_reduced.width(), m_reduced.height(), width, height);
}

// The pointer leads into this picture or into the whole picture it shares, so it must not outlive
// them, nor be used after keepWholePicture has moved m_image away.
DecodeResult<const Image*> Picture::fullPicture() {
    if (!m_image.empty()) return &m_image;
    if (m_whole) {
        if (m_part.empty()) return m_whole.get();
        std::optional<Image> part = cropImage(*m_whole, m_part);
        if (!part) return DecodeCause::OutOfMemory;
        m_image = std::move(*part);
        return &m_image;
    }
    if (!m_file) return DecodeCause::WholePictureNotKept;
    Decoded whole = decodePictureWithReason(*m_file);
    if (!whole) return whole.cause();
    if (m_part.empty()) {
        m_image = std::move(*whole);
    } else {
        // Just the part is kept; the rest of the decoded picture is freed on return.
        std::optional<Image> part = cropImage(*whole, m_part);
        if (!part) return DecodeCause::OutOfMemory;
        m_image = std::move(*part);
    }
    return &m_image;
}

const Image* Picture::sourceFor(int width, int height) {
    if (reducedServes(width, height)) return &m_reduced;
    DecodeResult<const Image*> full = fullPicture();
    return full ? *full : nullptr;
}

std::optional<DecodeCause> Picture::prepare(int width, int height) {
    // An empty picture has nothing to draw, and must leave here before fullPicture reports a
    // missing file as a failure.
    if (empty() || reducedServes(width, height)) return std::nullopt;
    DecodeResult<const Image*> full = fullPicture();
    if (!full) return full.cause();
    return std::nullopt;
}

std::optional<DecodeCause> Picture::keepWholePicture() {
    if (m_reduced.empty() || m_whole) return std::nullopt;
    if (!m_part.empty()) {
        // A part keeps its own pixels.
        DecodeResult<const Image*> full = fullPicture();
        if (!full) return full.cause();
        return std::nullopt;
    }
    try {
        if (m_image.empty()) {
            if (!m_file) return DecodeCause::WholePictureNotKept;
            Decoded whole = decodePictureWithReason(*m_file);
            if (!whole) return whole.cause();
            m_whole = std::make_shared<const Image>(std::move(*whole));
        } else {
            // An earlier draw may have decoded the full picture already, so it is moved into
            // shared ownership instead of being decoded again.
            m_whole = std::make_shared<const Image>(std::move(m_image));
            // m_image must be truly empty after the move, since fullPicture tests it before
            // m_whole.
            m_image = {};
        }
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    return std::nullopt;
}

}  // namespace vantrel::picture

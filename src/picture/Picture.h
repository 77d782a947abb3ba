#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"
#include "picture/Scale.h"

namespace vantrel::picture {

// A decoded picture ready for drawing. It keeps its last scaled copy, so drawing the same
// picture into the same rectangle again (the save command draws the avatar thirty times)
// scales it once. The copy is exactly what scaling afresh would give.
//
// A large picture made from file bytes is decoded at a reduced scale first, where its
// format's decoder can reduce as it decodes (JPEG by libjpeg's DCT scaling, PNG and TIFF row
// by row, still WebP by libwebp's scaling; decodePictureScaled): a draw into a rectangle at
// most half the reduced copy's size each way scales from that copy, which is what a photo
// drawn as an avatar needs, in a fraction of the time and memory of a whole decoding. A
// draw that needs more takes the whole picture: decoded then from the bytes the picture
// keeps, or beforehand by prepare() or keepWholePicture().
//
// Threads: a picture is used by one thread at a time (drawing updates its caches, hence the
// non-const reference DrawPicture takes), and may be handed from one thread to another.
// Pictures cropped from one another share the file's bytes and the whole picture, which
// nothing changes once they are made, so they may be used on different threads at once:
// the window decodes and prepares on a thread of its own what its panel draws.
class Picture {
public:
    Picture() = default;
    explicit Picture(Image image)
        : m_image(std::move(image)), m_width(m_image.width()), m_height(m_image.height()) {}

    // The picture in the bytes of a picture file, any format decodePicture takes, or why
    // they do not decode (a damaged file fails here, whatever scale it is decoded at). A
    // reduced picture keeps a copy of the bytes, for draws that need the whole picture.
    static DecodeResult<Picture> fromFileWithReason(ByteView bytes);
    // The same, as "picture or nothing".
    static std::optional<Picture> fromFile(ByteView bytes) { return fromFileWithReason(bytes).take(); }

    // Which part of a width x height (upright) picture is to be drawn; nothing for the whole.
    using PartChoice = std::function<std::optional<Rect>(int width, int height)>;
    // The picture in the bytes decoded once for one use: the part `choose` gives (asked once
    // the size is known; a part not wholly inside the picture gives the whole), drawn into
    // at most drawWidth x drawHeight. It is decoded at the scale a picture made by
    // fromFileWithReason and cropped to the part would draw from (so it draws the same
    // pixels), and cut to the part; such draws then decode nothing. It keeps no copy of the
    // bytes: a larger draw of a reduced picture draws nothing.
    static DecodeResult<Picture> forDrawing(ByteView bytes, const PartChoice& choose, int drawWidth,
                                            int drawHeight);

    // The part `square` of the picture (in its own pixels: wholly inside it, not empty) as a
    // picture of its own, drawn as if it had been cut out of the full picture; nothing when
    // the part does not lie inside or memory fails. A picture known only by its reduced
    // copy stays so: the part of the reduced copy that covers the square (whole reduced
    // pixels, so its edges may reach up to scale - 1 pixels beyond), and the full picture's
    // part when a draw needs it (from the whole picture kept, or the file's bytes).
    std::optional<Picture> cropped(const Rect& part) const;

    // Decodes now what a draw into width x height needs beyond what the picture holds (the
    // whole picture of a reduced one, cut to its part), so that the draw decodes nothing.
    // Nothing when the draw can be made; why not otherwise: memory, or a reduced picture
    // that keeps nothing to decode from.
    std::optional<DecodeCause> prepare(int width, int height);

    // Decodes the whole picture of a reduced one now and keeps it (shared with the parts
    // cropped from this picture afterwards, which then take their pixels from it instead of
    // decoding the file again). Nothing when the picture has it (or needs none); why not
    // otherwise.
    std::optional<DecodeCause> keepWholePicture();

    // The picture's own size.
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }

    // The shorter side a reduced picture keeps in its reduced copy: twice the 144 pixels of
    // the drawing panel, and a little more.
    static constexpr int kReducedShortSide = 300;

private:
    friend class Canvas;
    struct ScaledCopy {
        int width = 0;  // size the whole picture was scaled to
        int height = 0;
        Rect part;  // the part of that size that was computed
        ScaleFilter filter = ScaleFilter::Halftone;
        bool fromReduced = false;  // scaled from the reduced copy rather than the full picture
        Image image;               // part.width x part.height, empty when nothing is cached
    };
    // Whether a draw into width x height scales from the reduced copy: it has at least twice
    // those pixels each way.
    bool reducedServes(int width, int height) const;
    // What a draw into width x height scales from: the reduced copy when it serves, else the
    // full picture (decoded now when needed); null when the full picture cannot be had.
    const Image* sourceFor(int width, int height);
    // The full picture (this picture's part of it), decoded or cut now when needed.
    DecodeResult<const Image*> fullPicture();

    Image m_image;    // the full picture (this part of it); empty while only the reduced copy was needed
    Image m_reduced;  // a large picture at a fraction of its size, or empty
    int m_scale = 1;  // the reduced copy's fraction
    std::shared_ptr<const Bytes> m_file;    // the picture file, for decoding the whole picture
    std::shared_ptr<const Image> m_whole;   // the whole picture, decoded once for all its parts
    Rect m_part;  // the part of the file's picture this picture is; empty for the whole
    int m_width = 0;
    int m_height = 0;
    ScaledCopy m_scaled;
};

}  // namespace vantrel::picture

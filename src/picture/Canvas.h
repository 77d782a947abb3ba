#pragma once

#include <optional>
#include <utility>

#include "picture/Bytes.h"
#include "picture/Colour.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"
#include "picture/Picture.h"
#include "picture/Scale.h"

namespace vantrel::picture {

// How the background picture is laid out on the surface (the numbers are the panel's setting).
enum class BackgroundMode {
    TopLeft = 0,  // once, at natural size, at the top-left corner; the rest in the back colour
    Tiled = 1,    // repeated from the top-left corner at natural size
    Centred = 2,  // centred; scaled down keeping its aspect ratio when larger than the surface
};

// How DrawPicture combines the source pixels with the surface (the numbers are the call's).
enum class CopyMode {
    Copy = 1,          // source over destination
    InvertSource = 2,  // the inverted source over destination
    Xor = 3,           // source XOR destination
    Or = 4,            // source OR destination
    And = 5,           // source AND destination
};

// The setting's numbers mapped to the enums; nothing for a number that names no mode.
std::optional<BackgroundMode> backgroundModeFromNumber(int number);
std::optional<CopyMode> copyModeFromNumber(int number);

// The drawing panel's persistent surface: a 24-bit picture of the panel's client size on
// which every drawing operation lands and from which the window repaints and the snapshot
// is taken. Plain C++: the window and the batch command draw identical pixels.
//
// Coordinates are pixels of the client area, x to the right, y downwards. Whatever falls
// outside the surface is clipped. Setting BackColor or BackgroundMode changes nothing on the
// surface by itself; it takes effect the next time the background is painted (Erase, or a
// new background picture).
class Canvas {
public:
    // A surface of width x height pixels painted in the back colour. A size outside the
    // limits of Image.h gives an empty surface on which every operation does nothing.
    Canvas(int width, int height);

    int width() const { return m_surface.width(); }
    int height() const { return m_surface.height(); }
    // The persistent surface (no coverage plane). The reference lives as long as the canvas;
    // pointers into its pixels only until the next call that draws.
    const Image& surface() const { return m_surface; }

    // The part of the surface changed since the last call (the union of everything drawn),
    // or nothing when nothing changed. Taking it clears it.
    std::optional<Rect> takeChangedArea();

    // BackColor: 0x00BBGGRR, or kSystemColourMarker (the default) for the button face.
    // Reads back exactly what was set.
    ColourValue backColor() const { return m_backColor; }
    void setBackColor(ColourValue colour);

    // Tiled by default, as the program's drawing panel is set.
    BackgroundMode backgroundMode() const { return m_backgroundMode; }
    void setBackgroundMode(BackgroundMode mode);

    // Which resampling DrawPicture, the centred background and sized snapshots use.
    // Halftone by default (a display deeper than 16 bits); KeepOrDrop for shallow displays.
    ScaleFilter scaleFilter() const { return m_filter; }
    void setScaleFilter(ScaleFilter filter) { m_filter = filter; }

    // BackgroundPicture: the bytes of a picture file. Setting it keeps a copy of the bytes
    // and at once repaints the whole surface from the background alone, discarding
    // everything drawn before. Bytes that do not decode are dropped (the getter then gives
    // an empty byte set) and the surface takes the back colour; so does an empty byte set.
    const Bytes& backgroundPicture() const { return m_backgroundBytes; }
    void setBackgroundPicture(ByteView bytes);

    // Erase: repaints a rectangle from the background. Omitted left and top are 0; an
    // omitted width or height reaches the right or bottom edge; with no arguments the whole
    // surface is repainted. A width or height of 0 or less erases nothing.
    void erase(std::optional<int> left = {}, std::optional<int> top = {}, std::optional<int> width = {},
               std::optional<int> height = {});

    // DrawPicture: the whole picture scaled into the rectangle at (left, top), width x height
    // (an omitted width or height takes the picture's own), independently in both
    // directions, with the scale filter; at natural size the pixels are copied unchanged.
    // The mode combines source and surface; then the source's coverage, when it has one,
    // blends the result over the surface (0 keeps the surface, 255 takes the result).
    // An empty picture, or a width or height of 0 or less, draws nothing (no mirroring).
    // False when the picture could not be drawn: a reduced picture whose whole picture
    // cannot be had for this draw (Picture::prepare says why), or memory that failed.
    bool drawPicture(Picture& picture, int left, int top, std::optional<int> width = {},
                     std::optional<int> height = {}, CopyMode mode = CopyMode::Copy);
    // The same for a picture drawn once: nothing is cached.
    bool drawPicture(const Image& image, int left, int top, std::optional<int> width = {},
                     std::optional<int> height = {}, CopyMode mode = CopyMode::Copy);

    // Snapshot: the bytes of a 24-bit bottom-up BMP file of the surface. An omitted or zero
    // width or height takes the surface's own; a positive one scales the surface to that
    // size with the scale filter; -p takes p percent of the surface's (at least 10 percent,
    // at least one pixel). An empty byte set when the size is outside the limits of Image.h
    // or memory cannot be had.
    Bytes snapshot(std::optional<int> width = {}, std::optional<int> height = {}) const;

    // Whether memory failed in an operation since the canvas was made (a background that
    // could not be painted or decoded, a draw or a snapshot that could not be made), so that
    // the surface may not show what was asked of it.
    bool memoryFailed() const { return m_memoryFailed; }

private:
    // Draws `image` scaled into w x h at (left, top); `cache`, when given, keeps the scaled
    // copy (`fromReduced` says which of the picture's copies it was made from).
    bool draw(const Image& image, Picture::ScaledCopy* cache, bool fromReduced, int left, int top, int w,
              int h, CopyMode mode);
    const Image& backgroundLayer();
    void markChanged(const Rect& area);

    Image m_surface;
    ColourValue m_backColor = kSystemColourMarker;
    BackgroundMode m_backgroundMode = BackgroundMode::Tiled;
    ScaleFilter m_filter = ScaleFilter::Halftone;
    Bytes m_backgroundBytes;                   // as set, or empty when they did not decode
    std::optional<Image> m_backgroundPicture;  // m_backgroundBytes decoded
    Image m_backgroundLayer;                   // the background as it paints the whole surface
    bool m_layerStale = true;                  // settings changed since the layer was painted
    std::optional<Rect> m_changed;
    mutable bool m_memoryFailed = false;
};

}  // namespace vantrel::picture

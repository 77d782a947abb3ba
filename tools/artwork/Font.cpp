/*
 * Measures and draws text from a table of glyphs whose rows are strings of '#' and '.'. Both
 * public functions look each character up through glyphOf and step on by the glyph's width plus
 * one font pixel, so the measured width matches the drawn one. Measuring counts font pixels and
 * drawing works in drawing units, so a caller that centres text multiplies the measured width by
 * its pixel size first.
 */
#include "Font.h"

#include <array>

#include "artwork/Shapes.h"

namespace vantrel::artwork {

namespace {

// Glyphs vary in width, from one column for '.' to five for 'M', and the length of the first row
// stands for the whole glyph.
struct Glyph {
    char character;
    // Rows top-down; '#' is ink. All rows of a glyph have the same length.
    std::array<std::string_view, kFontHeight> rows;
};

// clang-format off
constexpr std::array kGlyphs{
    Glyph{'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    Glyph{'B', {"##.", "#.#", "##.", "#.#", "##."}},
    Glyph{'C', {".##", "#..", "#..", "#..", ".##"}},
    Glyph{'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    Glyph{'E', {"###", "#..", "##.", "#..", "###"}},
    Glyph{'F', {"###", "#..", "##.", "#..", "#.."}},
    Glyph{'G', {".##", "#..", "#.#", "#.#", ".##"}},
    Glyph{'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    Glyph{'I', {"###", ".#.", ".#.", ".#.", "###"}},
    Glyph{'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    Glyph{'L', {"#..", "#..", "#..", "#..", "###"}},
    Glyph{'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    Glyph{'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    Glyph{'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    Glyph{'P', {"##.", "#.#", "##.", "#..", "#.."}},
    Glyph{'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    Glyph{'S', {".##", "#..", ".#.", "..#", "##."}},
    Glyph{'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    Glyph{'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    Glyph{'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    Glyph{'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    Glyph{'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    Glyph{'0', {"###", "#.#", "#.#", "#.#", "###"}},
    Glyph{'1', {".#", "##", ".#", ".#", ".#"}},
    Glyph{'2', {"##.", "..#", ".#.", "#..", "###"}},
    Glyph{'3', {"##.", "..#", ".#.", "..#", "##."}},
    Glyph{'4', {"#.#", "#.#", "###", "..#", "..#"}},
    Glyph{'5', {"###", "#..", "##.", "..#", "##."}},
    Glyph{'6', {".##", "#..", "###", "#.#", "###"}},
    Glyph{'7', {"###", "..#", ".#.", ".#.", ".#."}},
    Glyph{'8', {"###", "#.#", "###", "#.#", "###"}},
    Glyph{'9', {"###", "#.#", "###", "..#", "##."}},
    Glyph{'.', {".", ".", ".", ".", "#"}},
    Glyph{'@', {".##.", "#..#", "#.##", "#...", ".##."}},
    Glyph{' ', {"..", "..", "..", "..", ".."}},
};
// clang-format on

const Glyph& glyphOf(char character) {
    // The match is exact, so lower-case letters are not folded to capitals and come out as spaces,
    // as do J, Q, X and Z.
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == character) return glyph;
    }
    // The space has to stay the last entry of the table, or unknown characters would show as some
    // other glyph.
    return kGlyphs.back();  // the space
}

}  // namespace

int textWidth(std::string_view text) {
    int width = 0;
    for (char c : text) width += static_cast<int>(glyphOf(c).rows[0].size()) + 1;
    // The gap after the last glyph is taken off again: "4.2K" adds up to 4 + 2 + 4 + 4 = 14 and
    // returns 13. Empty text gives 0, not -1.
    return width > 0 ? width - 1 : 0;
}

void drawText(Raster& raster, double left, double top, double pixel, std::string_view text, Colour colour) {
    double x = left;
    for (char c : text) {
        const Glyph& glyph = glyphOf(c);
        for (int row = 0; row < kFontHeight; ++row) {
            for (std::size_t column = 0; column < glyph.rows[row].size(); ++column) {
                // Cells without ink are skipped, so what lies behind the text stays visible.
                if (glyph.rows[row][column] != '#') continue;
                const double cellLeft = x + static_cast<double>(column) * pixel;
                const double cellTop = top + row * pixel;
                raster.fill(shapes::rect(cellLeft, cellTop, cellLeft + pixel, cellTop + pixel), colour);
            }
        }
        x += (static_cast<double>(glyph.rows[0].size()) + 1) * pixel;
    }
}

}  // namespace vantrel::artwork

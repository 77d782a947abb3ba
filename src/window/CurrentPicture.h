#pragma once

#include <optional>
#include <string>

#include "avatar/Fit.h"
#include "io/Error.h"
#include "picture/Picture.h"

// The picture the window's commands work on, held in this one place: the picture opened
// last, or, once a save wrote its animation, that animation, which a further save takes as
// its avatar (as the classic program's file dialog kept it). The file dialog only proposes
// it and gives back what the user chose; the view's square with fit crop belongs to it.
namespace vantrel::window {

class CurrentPicture {
public:
    // Empty before the first picture is opened.
    const std::string& path() const { return m_path; }

    // The picture at `path` was opened; `decoded` is the picture as the open decoded it,
    // when the view keeps it for its square (fit crop). The square is the centred one.
    void opened(std::string path, std::optional<picture::Picture> decoded);
    // A save wrote its animation at `path`: from now on that is the current picture.
    void saved(std::string path);

    // The picture decoded for its square (fit crop): kept from the open, else `decoded` when
    // the caller has just decoded it, else decoded now; kept then. Null when the file gives
    // none (`why`, when given, then says why).
    picture::Picture* forSquare(std::optional<picture::Picture> decoded = std::nullopt,
                                io::Error* why = nullptr);
    // The picture as far as it is kept, without decoding it; null when it is not.
    const picture::Picture* kept() const { return m_decoded ? &*m_decoded : nullptr; }

    // The square of the picture that fit crop shows and saves (centred until moved).
    const avatar::Square& square() const { return m_square; }
    void setSquare(const avatar::Square& square) { m_square = square; }

private:
    void keep(std::optional<picture::Picture> decoded);

    std::string m_path;
    std::optional<picture::Picture> m_decoded;
    avatar::Square m_square;
};

// The window's one current picture (the window is one per program, and so is this).
CurrentPicture& currentPicture();

}  // namespace vantrel::window

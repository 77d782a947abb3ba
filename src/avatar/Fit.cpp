#include "avatar/Fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vantrel::avatar {

namespace {

// One whole decimal at the start of `text`, ended by a comma (or, for the last, by the end of
// the text); `text` keeps what follows the comma.
std::optional<int> takeNumber(std::string_view& text, bool last) {
    const std::size_t comma = text.find(',');
    if (last == (comma != std::string_view::npos)) return std::nullopt;
    const std::string_view digits = last ? text : text.substr(0, comma);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    text = last ? std::string_view{} : text.substr(comma + 1);
    return value;
}

// The square moved the least to lie inside the picture, its size within 1 .. shorter side.
Square clamped(Square square, int width, int height) {
    square.size = std::clamp(square.size, 1, std::max(1, std::min(width, height)));
    square.left = std::clamp(square.left, 0, std::max(0, width - square.size));
    square.top = std::clamp(square.top, 0, std::max(0, height - square.size));
    return square;
}

// A tenth larger or smaller per wheel step.
constexpr double kZoomStep = 1.1;

}  // namespace

Square centredSquare(int width, int height) {
    const int size = std::min(width, height);
    return {(width - size) / 2, (height - size) / 2, size};
}

std::optional<Square> parseSquare(std::string_view text) {
    const std::optional<int> left = takeNumber(text, false);
    if (!left) return std::nullopt;
    const std::optional<int> top = takeNumber(text, false);
    if (!top) return std::nullopt;
    const std::optional<int> size = takeNumber(text, true);
    if (!size) return std::nullopt;
    return Square{*left, *top, *size};
}

io::Failure squareProblem(const Square& square, int width, int height) {
    if (square.size < 1) return io::Error(io::Cause::SquareTooSmall);
    if (std::int64_t{square.left} + square.size > width || std::int64_t{square.top} + square.size > height)
        return io::Error(io::Cause::SquareOutside)
            .with(std::to_string(square.left))
            .with(std::to_string(square.top))
            .with(std::to_string(square.size))
            .with(std::to_string(width))
            .with(std::to_string(height));
    return std::nullopt;
}

Square movedSquare(const Square& square, int dx, int dy, int placeSize, int width, int height) {
    // The picture follows the pointer, so the square goes the other way.
    const double scale = static_cast<double>(square.size) / std::max(1, placeSize);
    Square moved = square;
    moved.left -= static_cast<int>(std::lround(dx * scale));
    moved.top -= static_cast<int>(std::lround(dy * scale));
    return clamped(moved, width, height);
}

Square zoomedSquare(const Square& square, int steps, int width, int height) {
    const double factor = std::pow(kZoomStep, -steps);
    int size = std::max(1, static_cast<int>(std::lround(square.size * factor)));
    // A small square still changes by a pixel a step.
    if (size == square.size && steps != 0) size += steps > 0 ? -1 : 1;
    // Round the same middle.
    const double middleX = square.left + square.size / 2.0;
    const double middleY = square.top + square.size / 2.0;
    Square zoomed{static_cast<int>(std::lround(middleX - size / 2.0)),
                  static_cast<int>(std::lround(middleY - size / 2.0)), size};
    return clamped(zoomed, width, height);
}

std::optional<picture::Picture> croppedAvatar(const picture::Picture& picture, const Square& square) {
    return picture.cropped(square.rect());
}

}  // namespace vantrel::avatar

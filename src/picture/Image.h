#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::picture {

// Picture limits, checked before any allocation: no side above 16384 pixels and no
// more than 64 Mi pixels (67,108,864, which is 8192 x 8192) in all.
inline constexpr int kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// True when a picture of width x height may be allocated (both at least 1).
bool withinLimits(std::int64_t width, std::int64_t height);

// Whether a new Image carries a coverage plane.
enum class Coverage { None, Present };

// An owning 24-bit picture.
//
// Layout: rows from the top row down, each row exactly width * 3 bytes (no padding),
// each pixel three bytes blue, green, red. So pixel (x, y) starts at
// data()[(y * width + x) * 3].
//
// Coverage (optional): one byte per pixel in the same order, 255 opaque, 0 fully
// transparent, values between blending. Pictures with transparent parts carry it
// (icon and cursor masks, PNG alpha); opaque pictures do not, and drawing treats a
// missing plane as all 255.
class Image {
public:
    Image() = default;

    // A black (and, with coverage, fully opaque) picture, or nothing when the size is
    // outside the limits or memory cannot be had.
    static std::optional<Image> create(int width, int height, Coverage coverage = Coverage::None);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(m_width) * 3; }

    std::uint8_t* data() { return m_pixels.data(); }
    const std::uint8_t* data() const { return m_pixels.data(); }
    std::uint8_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * rowBytes(); }
    const std::uint8_t* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * rowBytes(); }
    std::uint8_t* pixel(int x, int y) { return row(y) + static_cast<std::size_t>(x) * 3; }
    const std::uint8_t* pixel(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * 3; }

    bool hasCoverage() const { return !m_coverage.empty(); }
    // Adds an all-opaque coverage plane when there is none; false when memory fails.
    bool addCoverage();
    void dropCoverage() { m_coverage = {}; }
    std::uint8_t* coverage() { return m_coverage.data(); }
    const std::uint8_t* coverage() const { return m_coverage.data(); }
    std::uint8_t* coverageRow(int y) { return m_coverage.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint8_t* coverageRow(int y) const {
        return m_coverage.data() + static_cast<std::size_t>(y) * m_width;
    }
    // True when the picture has a coverage plane with at least one value below 255.
    bool hasTransparency() const;

    friend bool operator==(const Image&, const Image&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;    // B, G, R per pixel, rows top-down
    std::vector<std::uint8_t> m_coverage;  // empty, or one byte per pixel
};

}  // namespace vantrel::picture

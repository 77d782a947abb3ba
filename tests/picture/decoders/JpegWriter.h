#pragma once

// JPEG fixtures through libjpeg's compressor.

#include <cstdlib>
#include <functional>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class JpegModel { YCbCr, Rgb, Grey, CmykAdobe, CmykPlain, Ycck };
enum class JpegCoding { Baseline, Progressive, ManyScans };

struct JpegOptions {
    JpegModel model = JpegModel::YCbCr;
    JpegCoding coding = JpegCoding::Baseline;
    int width = kPictureWidth;
    int height = kPictureHeight;
    // The pixels; the fixture picture (pictureColour) when empty.
    std::function<Colour(int x, int y)> colour;
    // The contents of APP1 segments (EXIF blocks and the like), written after the JFIF header.
    std::vector<Bytes> app1;
};

// Luma of a fixture colour as libjpeg computes it (BT.601, rounded).
inline int greyOf(Colour c) {
    return (299 * c.red + 587 * c.green + 114 * c.blue + 500) / 1000;
}

// A scan script of one scan per coefficient and component, each in two successive
// approximation passes: 2 * 64 * components scans, a legal progressive file.
inline std::vector<jpeg_scan_info> manyScans(int components) {
    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < components; ++c) {
        scans.push_back({1, {c}, 0, 0, 0, 1});
        for (int k = 1; k < 64; ++k) scans.push_back({1, {c}, k, k, 0, 1});
    }
    for (int c = 0; c < components; ++c) {
        scans.push_back({1, {c}, 0, 0, 1, 0});
        for (int k = 1; k < 64; ++k) scans.push_back({1, {c}, k, k, 1, 0});
    }
    return scans;
}

inline Bytes writeJpeg(const JpegOptions& o) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    info.image_width = static_cast<JDIMENSION>(o.width);
    info.image_height = static_cast<JDIMENSION>(o.height);
    const bool cmyk =
        o.model == JpegModel::CmykAdobe || o.model == JpegModel::CmykPlain || o.model == JpegModel::Ycck;
    info.input_components = o.model == JpegModel::Grey ? 1 : cmyk ? 4 : 3;
    info.in_color_space = o.model == JpegModel::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    switch (o.model) {
        case JpegModel::Rgb:
            jpeg_set_colorspace(&info, JCS_RGB);
            break;
        case JpegModel::CmykAdobe:
        case JpegModel::CmykPlain:
            jpeg_set_colorspace(&info, JCS_CMYK);
            break;
        case JpegModel::Ycck:
            jpeg_set_colorspace(&info, JCS_YCCK);
            break;
        default:
            break;
    }
    if (o.model == JpegModel::CmykPlain) info.write_Adobe_marker = FALSE;
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;  // no chroma subsampling: sharp red on blue
        info.comp_info[c].v_samp_factor = 1;
    }
    std::vector<jpeg_scan_info> scans;
    if (o.coding == JpegCoding::Progressive) jpeg_simple_progression(&info);
    if (o.coding == JpegCoding::ManyScans) {
        scans = manyScans(info.num_components);
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    for (const Bytes& segment : o.app1)
        jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));

    std::vector<JSAMPLE> row(static_cast<std::size_t>(o.width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < o.width; ++x) {
            const Colour c = o.colour ? o.colour(x, y) : pictureColour(x, y, o.width, o.height);
            JSAMPLE* p = row.data() + x * info.input_components;
            if (o.model == JpegModel::Grey) {
                p[0] = static_cast<JSAMPLE>(greyOf(c));
            } else if (cmyk) {
                // No black ink: the fixture's colours are saturated. Adobe stores ink inverted.
                const bool inverted = o.model != JpegModel::CmykPlain;
                p[0] = static_cast<JSAMPLE>(inverted ? c.red : 255 - c.red);
                p[1] = static_cast<JSAMPLE>(inverted ? c.green : 255 - c.green);
                p[2] = static_cast<JSAMPLE>(inverted ? c.blue : 255 - c.blue);
                p[3] = static_cast<JSAMPLE>(inverted ? 255 : 0);
            } else {
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
            }
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// Offset of the first byte after the frame header (SOF0 or SOF2) of a file made above.
inline std::size_t afterFrameHeader(const Bytes& jpeg) {
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            return i + 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]);
        }
    }
    return 0;
}

// Offset of the frame header's height field (big-endian height, then width).
inline std::size_t frameHeightOffset(const Bytes& jpeg) {
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 5;
    }
    return 0;
}

}  // namespace vantrel::picture::testing

#pragma once

// Writes the fixture picture as HEIF (HEVC, through x265) or AVIF (AV1, through aom) with
// libheif's own encoders, losslessly in RGB (4:4:4, identity matrix) so that colours come
// back exact; with alpha, a container orientation (irot/imir) or an EXIF block when asked.

#include <libheif/heif.h>

#include <string>
#include <vector>

#include "TestPicture.h"

namespace vantrel::picture::testing {

enum class HeifCodec { Hevc, Av1 };

struct HeifOptions {
    HeifCodec codec = HeifCodec::Hevc;
    bool alpha = false;                                      // heifAlpha() as the alpha channel
    heif_orientation orientation = heif_orientation_normal;  // written as irot/imir
    Bytes exif;                                              // an EXIF block, when not empty
    int bitDepth = 8;  // 8, or 10 (the fixture's colours scaled to 10 bits)
    int width = kPictureWidth;
    int height = kPictureHeight;
};

inline heif_compression_format heifFormat(HeifCodec codec) {
    return codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
}

// Why a codec's files cannot be written here; empty when they can.
inline std::string heifEncoderMissing(HeifCodec codec) {
    heif_init(nullptr);
    if (heif_have_encoder_for_format(heifFormat(codec))) return {};
    return codec == HeifCodec::Hevc ? "libheif has no HEVC encoder (x265) here"
                                    : "libheif has no AV1 encoder (aom or rav1e) here";
}

// Opaque on the left, fading to the right, fully transparent in the last column.
inline std::uint8_t heifAlpha(int x, int width = kPictureWidth) {
    return static_cast<std::uint8_t>(255 - 255 * x / (width - 1));
}

inline heif_error heifWriteToBytes(heif_context*, const void* data, size_t size, void* userdata) {
    auto* bytes = static_cast<Bytes*>(userdata);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

inline Bytes writeHeif(const HeifOptions& options) {
    heif_init(nullptr);
    Bytes bytes;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    bool ok = heif_context_get_encoder_for_format(context, heifFormat(options.codec), &encoder).code ==
                  heif_error_Ok &&
              heif_encoder_set_lossless(encoder, 1).code == heif_error_Ok &&
              heif_encoder_set_parameter_string(encoder, "chroma", "444").code == heif_error_Ok;
    const bool deep = options.bitDepth > 8;
    const heif_chroma chroma =
        deep ? (options.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (options.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    ok = ok && heif_image_create(options.width, options.height, heif_colorspace_RGB, chroma, &image).code ==
                   heif_error_Ok;
    ok = ok && heif_image_add_plane(image, heif_channel_interleaved, options.width, options.height,
                                    options.bitDepth)
                       .code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        std::uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int samples = options.alpha ? 4 : 3;
        const int maximum = (1 << options.bitDepth) - 1;
        for (int y = 0; y < options.height; ++y) {
            for (int x = 0; x < options.width; ++x) {
                const Colour c = pictureColour(x, y, options.width, options.height);
                const std::uint8_t values[] = {c.red, c.green, c.blue, heifAlpha(x, options.width)};
                for (int i = 0; i < samples; ++i) {
                    const int value = values[i] * maximum / 255;
                    if (deep) {
                        std::uint8_t* p = rows + y * stride + (x * samples + i) * 2;
                        p[0] = static_cast<std::uint8_t>(value);
                        p[1] = static_cast<std::uint8_t>(value >> 8);
                    } else {
                        rows[y * stride + x * samples + i] = static_cast<std::uint8_t>(value);
                    }
                }
            }
        }
        // RGB coded as it is (identity matrix, full range): lossless means exact colours.
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
        nclx->full_range_flag = 1;
        encoding->output_nclx_profile = nclx;
        encoding->image_orientation = options.orientation;
        heif_image_handle* handle = nullptr;
        ok = heif_context_encode_image(context, image, encoder, encoding, &handle).code == heif_error_Ok;
        if (ok && !options.exif.empty()) {
            ok = heif_context_add_exif_metadata(context, handle, options.exif.data(),
                                                static_cast<int>(options.exif.size()))
                     .code == heif_error_Ok;
        }
        heif_image_handle_release(handle);
        heif_writer writer{1, heifWriteToBytes};
        ok = ok && heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
    }
    heif_nclx_color_profile_free(nclx);
    heif_encoding_options_free(encoding);
    heif_image_release(image);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    EXPECT_TRUE(ok) << "libheif did not encode the fixture";
    if (!ok) bytes.clear();
    return bytes;
}

// The first box of the given four-letter type, from its size field; npos when none.
inline std::size_t findBox(const Bytes& bytes, const char* type, std::size_t from = 0) {
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t at = text.find(type, from + 4);
    return at == std::string::npos ? at : at - 4;
}

// Every image size property (ispe: size, type, version and flags, width, height) set to
// width x height: the primary item's and those of the tiles it may be made of.
inline Bytes withHeifSize(Bytes bytes, std::uint32_t width, std::uint32_t height) {
    for (std::size_t at = findBox(bytes, "ispe"); at != std::string::npos;
         at = findBox(bytes, "ispe", at + 1)) {
        for (int i = 0; i < 4; ++i) {
            bytes.at(at + 12 + i) = static_cast<std::uint8_t>(width >> (24 - 8 * i));
            bytes.at(at + 16 + i) = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        }
    }
    return bytes;
}

}  // namespace vantrel::picture::testing

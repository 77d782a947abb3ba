#include "picture/JpegDecoder.h"

#include <csetjmp>
#include <new>
#include <optional>
#include <vector>

#include "picture/DecodeCost.h"
#include "picture/Orientation.h"
#include "picture/Reduce.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

namespace vantrel::picture {

namespace {

// A progressive file may hold any number of scans, each one a pass over the whole
// coefficient buffer; real files have about ten. More than this is refused.
constexpr int kMaxScans = 100;

constexpr unsigned kFull = 255;

// libjpeg reports a fatal error by calling error_exit, which must not return; we jump
// back into the function that made the call (see Session). A cut file only gets a
// warning from libjpeg, which then pads the picture with grey; a truncated picture is a
// failure for us, so those warnings end the decoding the same way.
//
// Some writers leave out the end marker of an otherwise complete file. libjpeg's bit
// reader looks a few bytes ahead, so without the marker it warns even though no pixel is
// missing; such files are fed with the marker appended (see withEndMarker), and only data
// that really runs short still gets the warning.
//
// Why the decoding ended is kept for the caller: a cause set where it is known (the scan
// limit), else whether libjpeg had read past the file's own bytes (into the end marker
// added to it: the file is cut short, whatever libjpeg then made of the marker), else one
// read from libjpeg's message code; each with whether the headers or the scans were
// being read.
enum class Phase { Headers, Scans };

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    Phase phase;
    std::optional<DecodeCause> cause;
    std::size_t fileBytes;    // the file's own bytes
    std::size_t sourceBytes;  // what libjpeg reads: the file, with the end marker when it lacked one
};

// Everything libjpeg touches, in one plain struct that lives in decodeJpeg's frame. The
// functions that call into libjpeg (readHeader, readPixels) set the jump point
// themselves and hold no object with a destructor, so a jump skips nothing.
struct Session {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    bool created;
    ExifOrientation exif;
};

DecodeCause causeOf(j_common_ptr common, const ErrorManager& error) {
    const int code = common->err->msg_code;
    if (code == JERR_OUT_OF_MEMORY) return DecodeCause::OutOfMemory;
    // Its buffers would pass kMaxJpegDecoderMemory, and libjpeg has no backing store to
    // spill them to.
    if (code == JERR_NO_BACKING_STORE) return DecodeCause::JpegMemoryLimit;
    const jpeg_source_mgr* source = reinterpret_cast<j_decompress_ptr>(common)->src;
    const Phase phase = error.phase;
    if (source != nullptr && error.sourceBytes - source->bytes_in_buffer > error.fileBytes)
        return phase == Phase::Headers ? DecodeCause::JpegHeaderCut : DecodeCause::JpegScanCut;
    // The marker reader keeps its place to itself until a marker is done, so a scan header
    // cut short can fail before the place shows the added marker read; but scans that fail
    // in a file without its end marker are scans cut short.
    if (phase == Phase::Scans && error.sourceBytes > error.fileBytes) return DecodeCause::JpegScanCut;
    switch (code) {
        case JERR_NO_IMAGE:
        case JERR_SOF_NO_SOS:
            return DecodeCause::JpegNoImage;
        case JERR_EMPTY_IMAGE:
            return DecodeCause::EmptyPicture;
        case JERR_IMAGE_TOO_BIG:
            return DecodeCause::SideTooLong;
        case JERR_INPUT_EOF:
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
            return phase == Phase::Headers ? DecodeCause::JpegHeaderCut : DecodeCause::JpegScanCut;
        default:
            return phase == Phase::Headers ? DecodeCause::JpegHeaderDamaged : DecodeCause::JpegScanDamaged;
    }
}

[[noreturn]] void failWith(j_common_ptr common, DecodeCause cause) {
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    if (!error->cause) error->cause = cause;
    std::longjmp(error->jump, 1);
}

[[noreturn]] void onError(j_common_ptr common) {
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    failWith(common, common->is_decompressor ? causeOf(common, *error) : DecodeCause::JpegHeaderDamaged);
}

void onMessage(j_common_ptr common, int level) {
    const bool warning = level < 0;
    const int code = common->err->msg_code;
    if (warning && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) onError(common);
    // Other warnings (extraneous bytes, unknown markers, a bogus progression) leave a
    // picture worth showing; traces are not wanted.
}

void onProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > kMaxScans)
        failWith(common, DecodeCause::JpegTooManyScans);
}

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr unsigned kLargestSegment = 0xFFFF;

// The orientation of the first APP1 segment that is an EXIF block (others, such as XMP,
// share the marker); Normal without one.
ExifOrientation exifOrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != kApp1) continue;
        const ExifOrientation exif = readExifOrientation(ByteView(marker->data, marker->data_length));
        if (exif.refusal != ExifRefusal::NotExif) return exif;
    }
    return {};
}

// How the decoded samples come out of libjpeg.
enum class Samples { Bgr, Grey, Cmyk, InvertedCmyk };

// Reads the markers up to the first scan and picks the output colour space.
bool readHeader(Session& session, ByteView bytes, Samples& samples) {
    jpeg_decompress_struct& info = session.info;
    info.err = jpeg_std_error(&session.error.base);
    session.error.base.error_exit = onError;
    session.error.base.emit_message = onMessage;
    session.error.phase = Phase::Headers;
    session.error.sourceBytes = bytes.size();
    if (setjmp(session.error.jump)) return false;

    jpeg_create_decompress(&info);
    session.created = true;
    info.mem->max_memory_to_use = kMaxJpegDecoderMemory;
    session.progress.progress_monitor = onProgress;
    info.progress = &session.progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // APP1 segments are kept whole (at most 64 KiB each, in libjpeg's pools) for the EXIF block.
    jpeg_save_markers(&info, kApp1, kLargestSegment);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        session.error.cause = DecodeCause::JpegNoImage;
        return false;
    }
    session.exif = exifOrientationOf(info);

    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            info.out_color_space = JCS_GRAYSCALE;
            samples = Samples::Grey;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            // libjpeg turns YCCK into CMYK. Adobe's writers store CMYK inverted
            // (0 = full ink), and they are the ones that leave the Adobe marker.
            info.out_color_space = JCS_CMYK;
            samples = info.saw_Adobe_marker ? Samples::InvertedCmyk : Samples::Cmyk;
            break;
        default:
            // Straight into our blue-green-red layout.
            info.out_color_space = JCS_EXT_BGR;
            samples = Samples::Bgr;
            break;
    }
    return true;
}

int componentsOf(Samples samples) {
    switch (samples) {
        case Samples::Bgr:
            return 3;
        case Samples::Grey:
            return 1;
        case Samples::Cmyk:
        case Samples::InvertedCmyk:
            return 4;
    }
    return 0;
}

std::uint8_t scaled(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + kFull / 2) / kFull);
}

// Grey and CMYK samples to blue, green, red; libjpeg writes Bgr rows in place.
void convertRow(const JSAMPLE* source, Samples samples, int width, std::uint8_t* target) {
    for (int x = 0; x < width; ++x, target += 3) {
        switch (samples) {
            case Samples::Grey:
                target[0] = target[1] = target[2] = source[x];
                break;
            case Samples::Cmyk: {
                const JSAMPLE* ink = source + x * 4;
                const unsigned white = kFull - ink[3];
                target[0] = scaled(kFull - ink[2], white);
                target[1] = scaled(kFull - ink[1], white);
                target[2] = scaled(kFull - ink[0], white);
                break;
            }
            case Samples::InvertedCmyk: {
                const JSAMPLE* ink = source + x * 4;
                target[0] = scaled(ink[2], ink[3]);
                target[1] = scaled(ink[1], ink[3]);
                target[2] = scaled(ink[0], ink[3]);
                break;
            }
            case Samples::Bgr:
                break;  // not called for these (listed so that the switch covers every kind)
        }
    }
}

// Decodes every row into `pixels` (rows of width * 3 bytes, top-down), through `scratch`
// (width * 4 samples) when the samples need converting.
bool readPixels(Session& session, Samples samples, std::uint8_t* pixels, JSAMPLE* scratch) {
    jpeg_decompress_struct& info = session.info;
    session.error.phase = Phase::Scans;
    if (setjmp(session.error.jump)) return false;

    const JDIMENSION width = info.output_width;  // as jpeg_calc_output_dimensions gave it
    const JDIMENSION height = info.output_height;
    jpeg_start_decompress(&info);
    if (info.output_components != componentsOf(samples) || info.output_width != width ||
        info.output_height != height) {
        session.error.cause = DecodeCause::JpegHeaderDamaged;
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* target = pixels + static_cast<std::size_t>(info.output_scanline) * rowBytes;
        JSAMPROW row = samples == Samples::Bgr ? target : scratch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            session.error.cause = DecodeCause::JpegScanCut;
            return false;
        }
        if (samples != Samples::Bgr)
            convertRow(scratch, samples, static_cast<int>(info.output_width), target);
    }
    // The rest of the file (its end marker included) is not needed.
    return true;
}

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kEndOfImage = 0xD9;

// The bytes libjpeg reads: the file itself, or a copy with the end marker added when the
// file does not end with one. `copy` holds the copy; false when memory fails.
bool withEndMarker(ByteView bytes, std::vector<std::uint8_t>& copy, ByteView& source) {
    source = bytes;
    const std::size_t size = bytes.size();
    if (size >= 2 && bytes[size - 2] == kMarkerPrefix && bytes[size - 1] == kEndOfImage) return true;
    try {
        copy.reserve(size + 2);
        copy.assign(bytes.begin(), bytes.end());
        copy.push_back(kMarkerPrefix);
        copy.push_back(kEndOfImage);
    } catch (const std::bad_alloc&) {
        return false;
    }
    source = copy;
    return true;
}

// The output size at 1/scale: what libjpeg's DCT scaling gives (each side rounded up).
// Also where a header that libjpeg cannot scale fails.
bool outputSize(Session& session, int scale) {
    if (setjmp(session.error.jump)) return false;
    session.info.scale_num = 1;
    session.info.scale_denom = static_cast<unsigned>(scale);
    jpeg_calc_output_dimensions(&session.info);
    return true;
}

// Everything after the header: the scale, the picture, the pixels. libjpeg's state is
// the caller's to destroy.
DecodeResult<ReducedJpeg> decodeScaled(Session& session, Samples samples, const ScaleChoice& choose) {
    const auto width = static_cast<int>(session.info.image_width);
    const auto height = static_cast<int>(session.info.image_height);
    const Orientation orientation = session.exif.orientation;
    const bool swapped = swapsSides(orientation);
    const int scale = swapped ? choose(height, width) : choose(width, height);
    if (scale != 1 && scale != 2 && scale != 4 && scale != kLargestReduction)
        return DecodeCause::JpegHeaderDamaged;  // not a scale libjpeg makes: the caller's fault
    if (!outputSize(session, scale)) return session.error.cause.value_or(DecodeCause::JpegHeaderDamaged);
    Decoded image = createImage(static_cast<int>(session.info.output_width),
                                static_cast<int>(session.info.output_height));
    if (!image) return image.cause();
    std::vector<JSAMPLE> scratch;
    try {
        if (samples != Samples::Bgr) scratch.resize(static_cast<std::size_t>(image->width()) * 4);
    } catch (const std::bad_alloc&) {
        return DecodeCause::OutOfMemory;
    }
    if (!readPixels(session, samples, image->data(), scratch.data()))
        return session.error.cause.value_or(DecodeCause::JpegScanDamaged);
    Decoded upright = orientImage(std::move(*image), orientation);
    if (!upright) return upright.cause();
    return ReducedJpeg{std::move(*upright), scale, swapped ? height : width, swapped ? width : height,
                       session.exif};
}

}  // namespace

DecodeResult<ReducedJpeg> decodeJpegReduced(ByteView file, int shortSide) {
    return decodeJpegScaled(file, [shortSide](int width, int height) { return reductionFor(width, height, shortSide); });
}

DecodeResult<ReducedJpeg> decodeJpegScaled(ByteView file, const ScaleChoice& choose) {
    std::vector<std::uint8_t> completed;
    ByteView bytes;
    if (!withEndMarker(file, completed, bytes)) return DecodeCause::OutOfMemory;
    Session session{};
    session.error.fileBytes = file.size();
    Samples samples = Samples::Bgr;
    DecodeResult<ReducedJpeg> result = DecodeCause::JpegHeaderDamaged;
    if (!readHeader(session, bytes, samples)) {
        result = session.error.cause.value_or(DecodeCause::JpegHeaderDamaged);
    } else if (const auto cause = limitsCause(session.info.image_width, session.info.image_height)) {
        result = *cause;
    } else {
        result = decodeScaled(session, samples, choose);
    }
    if (session.created) jpeg_destroy_decompress(&session.info);
    return result;
}

std::optional<JpegFacts> jpegFacts(ByteView file) {
    std::vector<std::uint8_t> completed;
    ByteView bytes;
    if (!withEndMarker(file, completed, bytes)) return std::nullopt;
    Session session{};
    session.error.fileBytes = file.size();
    Samples samples = Samples::Bgr;
    std::optional<JpegFacts> facts;
    if (readHeader(session, bytes, samples)) {
        const jpeg_decompress_struct& info = session.info;
        JpegFacts found;
        found.width = static_cast<int>(info.image_width);
        found.height = static_cast<int>(info.image_height);
        if (jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info))) {
            for (int c = 0; c < info.num_components; ++c) {
                const jpeg_component_info& component = info.comp_info[c];
                const auto roundUp = [](std::int64_t n, std::int64_t m) { return (n + m - 1) / m * m; };
                found.coefficientBytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                                          roundUp(component.height_in_blocks, component.v_samp_factor) *
                                          static_cast<std::int64_t>(sizeof(JBLOCK));
            }
        }
        facts = found;
    }
    if (session.created) jpeg_destroy_decompress(&session.info);
    return facts;
}

std::optional<DecodeCause> jpegHeadRefusal(ByteView head) {
    std::vector<std::uint8_t> completed;
    ByteView bytes;
    if (!withEndMarker(head, completed, bytes)) return std::nullopt;
    Session session{};
    session.error.fileBytes = head.size();
    Samples samples = Samples::Bgr;
    // Only markers read whole up to the first scan say what the file's do: libjpeg's
    // marker reader fails a marker cut at the head's end in ways a damaged one fails too.
    std::optional<DecodeCause> refusal;
    if (readHeader(session, bytes, samples))
        refusal = limitsCause(session.info.image_width, session.info.image_height);
    if (session.created) jpeg_destroy_decompress(&session.info);
    return refusal;
}

Decoded decodeJpeg(ByteView file) {
    DecodeResult<ReducedJpeg> decoded = decodeJpegScaled(file, [](int, int) { return 1; });
    if (!decoded) return decoded.cause();
    return std::move(decoded->image);
}

DecodeResult<ScaledPicture> decodeJpegScaledPicture(ByteView bytes, const ScaleChoice& choose) {
    DecodeResult<ReducedJpeg> jpeg = decodeJpegScaled(bytes, choose);
    if (!jpeg) return jpeg.error();
    return ScaledPicture{std::move(jpeg->image), jpeg->scale, jpeg->width, jpeg->height};
}

// The coefficients libjpeg holds, and the picture kept.
std::uint64_t jpegDecodeCost(ByteView bytes, bool whole) {
    const std::optional<JpegFacts> facts = jpegFacts(bytes);
    if (!facts) return 0;
    return static_cast<std::uint64_t>(facts->coefficientBytes) +
           cost::kept({facts->width, facts->height}, whole);
}

}  // namespace vantrel::picture

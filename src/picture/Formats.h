#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Reduce.h"

namespace vantrel::picture {

// No signature looks past this many first bytes to tell a known format from none (WebP's
// form type and the ISO files' major brand end at 12), so bytes that begin with at least
// these and sniff as Unknown stay Unknown however they go on. (An ISO file's compatible
// brands, further on, only tell HEIF from AVIF.)
inline constexpr std::size_t kSignatureBytes = 12;

// Shorter files are never pictures, whatever their first bytes.
inline constexpr std::size_t kMinimumPictureBytes = 6;

// The picture formats told apart by their first bytes (see pictureFormats for the table).
enum class PictureFormat { Unknown, Jpeg, Bmp, Icon, Cursor, Gif, Pcx, Png, Tiff, Webp, Heif, Avif };

// One row of the format table: everything that is said about a format anywhere (sniffing,
// the batch command's help and error texts) and done with it (decoding, the refusal from its
// head, its cost) comes from its row, as a table of decoders pairs their sniffing and their
// making. A format is its decoder's files (picture/XDecoder.h, which give these functions)
// and its row; and its library's loader, when it has one.
struct FormatInfo {
    PictureFormat format;
    std::string_view name;                         // as texts list it: "JPEG", "icon"
    std::span<const std::string_view> mimeTypes;   // the first is the usual one
    std::span<const std::string_view> extensions;  // lower case, without the dot
    std::string_view reads;                        // one line: what of the format is read
    bool (*matches)(ByteView bytes);               // the signature, on at least 6 bytes
    // The picture in a file of the format (a picture given is never empty: every decoder
    // makes it with Image::create), or why not.
    Decoded (*decode)(ByteView bytes);
    // The same at a reduced scale as it is read (Decode.h, decodePictureScaled); null for a
    // format that is decoded whole.
    DecodeResult<ScaledPicture> (*decodeScaled)(ByteView bytes, const ScaleChoice& choose);
    // Why a file that begins with `head` and goes on past it gives no picture, when the head
    // alone decides it (Decode.h, refusalFromHead); null for a format whose sizes lie deeper.
    std::optional<DecodeCause> (*headRefusal)(ByteView head);
    // What decoding a file of the format takes beside its bytes (DecodeCost.h).
    std::uint64_t (*decodeCost)(ByteView bytes, bool whole);
};

// The table of the formats this build reads, in the order texts list them. No two signatures
// match the same bytes, so the order is not the sniffing's concern.
std::span<const FormatInfo> pictureFormats();

// The row whose signature the first bytes carry; null for none, and for fewer than
// kMinimumPictureBytes (Sniff.h).
const FormatInfo* formatOf(ByteView bytes);

// The row of `format`; null for Unknown.
const FormatInfo* formatInfo(PictureFormat format);

// The formats' names in table order, separated by ", ", the last one by `lastSeparator`:
// "BMP, JPEG, ..., cursor or PCX" with " or ", "..., cursor, PCX" with ", ".
std::string formatNames(std::string_view lastSeparator);

}  // namespace vantrel::picture

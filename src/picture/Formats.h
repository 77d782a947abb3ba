#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "picture/Bytes.h"

namespace vantrel::picture {

// No signature looks past this many first bytes to tell a known format from none (WebP's
// form type and the ISO files' major brand end at 12), so bytes that begin with at least
// these and sniff as Unknown stay Unknown however they go on. (An ISO file's compatible
// brands, further on, only tell HEIF from AVIF.)
inline constexpr std::size_t kSignatureBytes = 12;

// The picture formats told apart by their first bytes (see pictureFormats for the table).
enum class PictureFormat { Unknown, Jpeg, Bmp, Icon, Cursor, Gif, Pcx, Png, Tiff, Webp, Heif, Avif };

// One row of the format table: everything that is said about a format anywhere (sniffing,
// the batch command's help and error texts) comes from its row.
struct FormatInfo {
    PictureFormat format;
    std::string_view name;                         // as texts list it: "JPEG", "icon"
    std::span<const std::string_view> mimeTypes;   // the first is the usual one
    std::span<const std::string_view> extensions;  // lower case, without the dot
    std::string_view reads;                        // one line: what of the format is read
    bool (*matches)(ByteView bytes);               // the signature, on at least 6 bytes
};

// The table, in the order texts list the formats. No two signatures match the same bytes,
// so the order is not the sniffing's concern.
std::span<const FormatInfo> pictureFormats();

// The row of `format`; null for Unknown.
const FormatInfo* formatInfo(PictureFormat format);

// The formats' names in table order, separated by ", ", the last one by `lastSeparator`:
// "BMP, JPEG, ..., cursor or PCX" with " or ", "..., cursor, PCX" with ", ".
std::string formatNames(std::string_view lastSeparator);

}  // namespace vantrel::picture

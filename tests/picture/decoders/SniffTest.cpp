/*
 * Feeds short hand-written byte strings to sniffFormat and checks the format it names, with near
 * misses beside the real signatures. The same strings are then run through the matcher of every
 * entry in pictureFormats(), so the format table and the sniffing are held to one answer. A second
 * test checks the table itself: the order of the names in texts, the lookup by format, and that no
 * entry lacks MIME types or extensions.
 */
#include <gtest/gtest.h>

#include <string>

#include "picture/Sniff.h"

namespace vantrel::picture {
namespace {

// One row of the table: the bytes as sniffFormat receives them and the format it must name.
// PictureFormat::Unknown stands for a refusal, so near misses sit in the same table as real
// signatures.
struct SniffCase {
    const char* name;
    Bytes bytes;
    PictureFormat format;
};

// Fills up with zeros to `size` bytes, so that a short signature is judged by its content and not
// refused for its length. Taking the larger of the two sizes means nothing is cut: 6 bytes become
// 16, while the 24 bytes of the "mif1 listing avif" row stay 24. Rows that test a length must
// leave this helper out.
Bytes withPadding(Bytes start, std::size_t size = 16) {
    start.resize(std::max(start.size(), size), 0);
    return start;
}

TEST(Sniff, TellsFormatsByTheirFirstBytes) {
    // Several rows differ from a neighbour in one field. The icon count is little-endian in bytes
    // 4 and 5, so {0, 1} is 256 images and a check of byte 4 alone would refuse it. In the two
    // "mif1 listing avif" rows the brand avif fills bytes 20 to 23: a box size of 24 includes it
    // and gives Avif, a size of 20 ends just before it and leaves Heif.
    const SniffCase cases[] = {
        {"jpeg", withPadding({0xFF, 0xD8, 0xFF, 0xE0}), PictureFormat::Jpeg},
        {"bmp", withPadding({'B', 'M'}), PictureFormat::Bmp},
        {"icon", withPadding({0, 0, 1, 0, 1, 0}), PictureFormat::Icon},
        {"icon with 256 images", withPadding({0, 0, 1, 0, 0, 1}), PictureFormat::Icon},
        {"icon without images", withPadding({0, 0, 1, 0, 0, 0}), PictureFormat::Unknown},
        {"cursor", withPadding({0, 0, 2, 0, 2, 0}), PictureFormat::Cursor},
        {"cursor without images", withPadding({0, 0, 2, 0, 0, 0}), PictureFormat::Unknown},
        {"resource type 3", withPadding({0, 0, 3, 0, 1, 0}), PictureFormat::Unknown},
        {"gif87a", withPadding({'G', 'I', 'F', '8', '7', 'a'}), PictureFormat::Gif},
        {"gif89a", withPadding({'G', 'I', 'F', '8', '9', 'a'}), PictureFormat::Gif},
        {"gif88a", withPadding({'G', 'I', 'F', '8', '8', 'a'}), PictureFormat::Unknown},
        {"pcx 256 colours, version 5", withPadding({0x0A, 5, 1, 8}), PictureFormat::Pcx},
        {"pcx 256 colours, version 0", withPadding({0x0A, 0, 1, 8}), PictureFormat::Pcx},
        {"pcx version 6", withPadding({0x0A, 6, 1, 8}), PictureFormat::Unknown},
        {"pcx not run-length", withPadding({0x0A, 5, 0, 8}), PictureFormat::Unknown},
        {"pcx monochrome", withPadding({0x0A, 3, 1, 1}), PictureFormat::Pcx},
        {"pcx monochrome, version 5", withPadding({0x0A, 5, 1, 1}), PictureFormat::Unknown},
        {"pcx 4 bits", withPadding({0x0A, 5, 1, 4}), PictureFormat::Unknown},
        {"png", withPadding({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), PictureFormat::Png},
        {"png with a damaged signature", withPadding({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x00}),
         PictureFormat::Unknown},
        {"tiff, little-endian", withPadding({'I', 'I', 42, 0}), PictureFormat::Tiff},
        {"tiff, big-endian", withPadding({'M', 'M', 0, 42}), PictureFormat::Tiff},
        {"bigtiff", withPadding({'I', 'I', 43, 0}), PictureFormat::Tiff},
        {"tiff with the wrong byte order's number", withPadding({'I', 'I', 0, 42}), PictureFormat::Unknown},
        {"webp", withPadding({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}), PictureFormat::Webp},
        {"riff wave", withPadding({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}),
         PictureFormat::Unknown},
        {"riff cut before its form type",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'},
         PictureFormat::Unknown},
        {"heic", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}), PictureFormat::Heif},
        {"heix", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'x'}), PictureFormat::Heif},
        {"hevc", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'v', 'c'}), PictureFormat::Heif},
        {"mif1", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1'}), PictureFormat::Heif},
        {"msf1", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 's', 'f', '1'}), PictureFormat::Heif},
        {"avif", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}), PictureFormat::Avif},
        {"avis", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'a', 'v', 'i', 's'}), PictureFormat::Avif},
        {"mif1 listing avif", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1',
                                           0, 0, 0, 0,  'm', 'i', 'a', 'f', 'a', 'v', 'i', 'f'}),
         PictureFormat::Avif},
        {"mif1 listing avif past its box", withPadding({0, 0, 0, 20, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1',
                                                        0, 0, 0, 0,  'm', 'i', 'a', 'f', 'a', 'v', 'i', 'f'}),
         PictureFormat::Heif},
        {"mp4 video", withPadding({0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}),
         PictureFormat::Unknown},
        {"ftyp cut before its brand",
         {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i'},
         PictureFormat::Unknown},
        {"text", withPadding({'h', 'e', 'l', 'l', 'o', ' ', 'w'}), PictureFormat::Unknown},
        {"empty", {}, PictureFormat::Unknown},
        {"five bytes of bmp", {'B', 'M', 0, 0, 0}, PictureFormat::Unknown},
        {"five bytes of jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0}, PictureFormat::Unknown},
        {"six bytes of bmp", {'B', 'M', 0, 0, 0, 0}, PictureFormat::Bmp},
        {"exactly the gif signature", {'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::Gif},
    };
    for (const SniffCase& c : cases) {
        // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it; the
        // streamed name tells which row failed.
        EXPECT_EQ(sniffFormat(c.bytes), c.format) << c.name;
        // The table's order is the texts' and not the sniffing's: no two signatures match
        // the same bytes.
        int matches = 0;
        // The matchers are called directly here, so the minimum length has to be tested first: the
        // five-byte BMP row begins with B and M but must count no match.
        for (const FormatInfo& info : pictureFormats())
            if (c.bytes.size() >= kMinimumPictureBytes && info.matches(c.bytes)) ++matches;
        // A recognised row needs exactly one match. Two would make the answer depend on the
        // table's order, and a match on an Unknown row would mean that the table and sniffFormat
        // disagree.
        EXPECT_EQ(matches, c.format == PictureFormat::Unknown ? 0 : 1) << c.name;
    }
}

TEST(Formats, ListTheFormatsAsTheTextsDo) {
    // The separator given goes only before the last name, with commas between the others; given a
    // comma, the list is uniform. A new or moved format changes both texts.
    EXPECT_EQ(formatNames(" or "), "BMP, JPEG, PNG, WebP, HEIF, AVIF, GIF, icon, cursor, PCX or TIFF");
    EXPECT_EQ(formatNames(", "), "BMP, JPEG, PNG, WebP, HEIF, AVIF, GIF, icon, cursor, PCX, TIFF");
    for (const FormatInfo& info : pictureFormats()) {
        // Compares addresses, not contents: the lookup must return the table's own entry. The loop
        // variable therefore has to stay a reference, and two entries for one format could not
        // both pass.
        EXPECT_EQ(formatInfo(info.format), &info);
        EXPECT_FALSE(info.mimeTypes.empty()) << info.name;
        EXPECT_FALSE(info.extensions.empty()) << info.name;
    }
    // Unknown has no entry, so a caller holding a sniffed format has to check for null before
    // using the result.
    EXPECT_EQ(formatInfo(PictureFormat::Unknown), nullptr);
}

}  // namespace
}  // namespace vantrel::picture

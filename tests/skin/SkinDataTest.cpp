// The skin data format: what the writer lays down, what the reader takes and what it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "skin/SampleSkin.h"
#include "skin/SkinData.h"

namespace vantrel::skin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares the looks whole, so a field that is dropped or swapped on the way fails the test
// without a list of fields to keep up to date.
bool sameLook(const VantrelSkinLook& a, const VantrelSkinLook& b) {
    // Only 32-bit fields, so the struct has no padding to compare.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where the blocks of a version 1 file written by encodeSkinData sit.
constexpr std::size_t kBlockCountAt = 6;
// A block header is a four-letter tag and a 32-bit payload length, so the next block starts at
// this offset plus 8 plus the payload: 8 + 8 + 40 = 56 for the border.
constexpr std::size_t kCaption = 8;  // block headers; payloads follow 8 bytes later
constexpr std::size_t kBorder = 56;
constexpr std::size_t kCloseBox = 84;
constexpr std::size_t kButtons = 112;
constexpr std::size_t kPictureFrame = 168;
constexpr std::size_t kAero = 180;
// The last block starts at 180 and has an 8-byte header and two 4-byte colours, which makes 196.
constexpr std::size_t kFileSize = 196;

// The opening bytes are spelled out because a round trip alone would pass if writer and reader
// shared the same mistake.
TEST(SkinData, WritesTheHeaderAndBlocksAndReadsThemBack) {
    const VantrelSkinLook look = testing::sampleSkin();
    const Bytes bytes = encodeSkinData(look);
    ASSERT_EQ(bytes.size(), kFileSize);
    // 28 bytes take in the file header (8), the caption block's header (8), its metrics and
    // reserved bytes (8) and its first colour (4).
    const Bytes start(bytes.begin(), bytes.begin() + 28);
    EXPECT_EQ(start,
              (Bytes{'.', 'S', 'H', 'E', 1,  0, 6, 0,  // signature, version 1, 6 blocks
                     'C', 'A', 'P', 'T', 40, 0, 0, 0,  // caption block, 40 bytes
                     32,  20,  5,   4,   1,  1, 0, 0, 0x30, 0x20, 0x10, 0}));  // metrics, caption start
    // A payload of the wrong length would push the later tags off these offsets, so checking the
    // tags checks the lengths before them as well.
    for (const auto& [at, tag] : {std::pair{kBorder, "BRDR"},
                                  {kCloseBox, "CLOS"},
                                  {kButtons, "BUTN"},
                                  {kPictureFrame, "PICF"},
                                  {kAero, "AERO"}})
        EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 4), tag);

    const SkinParseResult parsed = parseSkinData(bytes);
    ASSERT_TRUE(parsed.look) << parsed.error;
    EXPECT_TRUE(sameLook(*parsed.look, look));
}

TEST(SkinData, SkipsBlocksOfLaterVersions) {
    Bytes bytes = encodeSkinData(testing::sampleSkin());
    // Its length of 3 leaves the blocks behind it off any 4-byte boundary: the border header moves
    // from 56 to 67. The reader has to step by the stated length, without rounding.
    const Bytes extra{'N', 'E', 'X', 'T', 3, 0, 0, 0, 7, 8, 9};
    bytes.insert(bytes.begin() + kBorder, extra.begin(), extra.end());
    // The count has to include the added block; left at 6, the file would end with a block that
    // nobody counted and be refused for that.
    bytes[kBlockCountAt] = 7;
    const SkinParseResult parsed = parseSkinData(bytes);
    ASSERT_TRUE(parsed.look) << parsed.error;
    EXPECT_TRUE(sameLook(*parsed.look, testing::sampleSkin()));
}

// Each case spoils one thing in a valid file and names the reason expected, so a file refused on
// other grounds still fails the test.
TEST(SkinData, RefusesMalformedFiles) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;  // part of the reader's reason
    };
    // Writes the value low byte first, as the format stores it: 41 becomes 41, 0, 0, 0.
    const auto setU32 = [](Bytes& b, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // Payload bytes are addressed as block + 8 onwards, so kCaption + 8 is the caption height and
    // kCaption + 19 the top byte of the first colour. Numeric cases sit one step beyond a limit,
    // such as 15 and 49 for 16..48. The block renamed to CAPT keeps its 20-byte length and leaves
    // no BRDR, yet the repetition is what must be reported.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "shorter than its header"},
        {"header cut short", [](Bytes& b) { b.resize(7); }, "shorter than its header"},
        {"another signature", [](Bytes& b) { b[1] = 's'; }, "no .SHE signature"},
        {"version 2", [](Bytes& b) { b[4] = 2; }, "version 2 is not 1"},
        {"65 blocks", [](Bytes& b) { b[kBlockCountAt] = 65; }, "more than 64 blocks"},
        {"one block more counted than there is", [](Bytes& b) { b[kBlockCountAt] = 7; },
         "a block header runs past the end"},
        {"one block fewer counted", [](Bytes& b) { b[kBlockCountAt] = 5; }, "bytes follow the last block"},
        {"a byte after the last block", [](Bytes& b) { b.push_back(0); }, "bytes follow the last block"},
        {"last block cut short", [](Bytes& b) { b.resize(kFileSize - 6); }, "block AERO runs past the end"},
        {"a length far past the end", [&](Bytes& b) { setU32(b, kCaption + 4, 0xFFFFFFFF); },
         "block CAPT runs past the end"},
        {"a block of the wrong length",
         [&](Bytes& b) {
             // The length grows together with the payload, by one byte put in just before the
             // border block. The later headers still line up, which leaves the wrong length as the
             // only damage.
             setU32(b, kCaption + 4, 41);
             b.insert(b.begin() + kBorder, 0);
         },
         "block CAPT is 41 bytes, not 40"},
        {"a block twice", [](Bytes& b) { std::memcpy(&b[kBorder], "CAPT", 4); }, "block CAPT appears twice"},
        {"a block missing", [](Bytes& b) { std::memcpy(&b[kPictureFrame], "XXXX", 4); },
         "block PICF is missing"},
        {"caption too low", [](Bytes& b) { b[kCaption + 8] = 15; }, "caption height 15 is outside 16..48"},
        {"caption too high", [](Bytes& b) { b[kCaption + 8] = 49; }, "caption height 49 is outside 16..48"},
        {"gradient 2", [](Bytes& b) { b[kCaption + 12] = 2; }, "caption gradient 2 is outside 0..1"},
        {"no border", [](Bytes& b) { b[kBorder + 8] = 0; }, "border width 0 is outside 1..8"},
        {"close box too wide", [](Bytes& b) { b[kCloseBox + 8] = 65; },
         "close box width 65 is outside 16..64"},
        {"close glyph too small", [](Bytes& b) { b[kCloseBox + 9] = 3; },
         "close glyph size 3 is outside 4..16"},
        {"button corners too round", [](Bytes& b) { b[kButtons + 8] = 13; },
         "button radius 13 is outside 0..12"},
        {"a reserved byte set", [](Bytes& b) { b[kCaption + 14] = 1; }, "a reserved byte is not 0"},
        {"a colour with a top byte", [](Bytes& b) { b[kCaption + 19] = 1; },
         "caption start has a non-zero top byte"},
        {"the last colour with a top byte", [](Bytes& b) { b[kFileSize - 1] = 0x80; },
         "sheen has a non-zero top byte"},
        {"larger than 64 KiB", [](Bytes& b) { b.resize(kMaxSkinFileSize + 1); }, "larger than 64 KiB"},
    };
    for (const Case& c : cases) {
        // A fresh file for each case keeps one case's damage out of the next.
        Bytes bytes = encodeSkinData(testing::sampleSkin());
        c.damage(bytes);
        const SkinParseResult parsed = parseSkinData(bytes);
        EXPECT_FALSE(parsed.look) << c.what;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
    }
}

}  // namespace
}  // namespace vantrel::skin

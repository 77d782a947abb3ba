// The stream layout: golden bytes for the blocks of small states, and giflib reading
// larger ones back.

#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "gif/FrameInfo.h"
#include "gif/StreamWriter.h"

namespace vantrel::gif {
namespace {

using giftest::bytesOf;
using giftest::DecodedGif;
using giftest::referenceImageData;

// Builds a test image whose 256 palette entries all differ: entry 10 is (10, 245, shade), for
// instance. The index vector is taken as given, so the caller must supply width * height entries.
// Two images with different shades have different colour tables, which shows whose table ended up
// where in a stream.
PaletteImage paletteImage(int width, int height, std::vector<std::uint8_t> indices, std::uint8_t shade = 0) {
    PaletteImage image;
    image.width = width;
    image.height = height;
    image.indices = std::move(indices);
    for (int i = 0; i < 256; ++i) {
        image.colours[i] =
            PaletteColour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), shade};
    }
    return image;
}

// Sets only the record and the image. Nothing is encoded ahead here, so the writer has to produce
// the image data from the indices.
Frame frame(PaletteImage image, FrameRecord record = {}) {
    return Frame{std::move(record), std::move(image)};
}

// The check is EXPECT because a fatal ASSERT cannot be used in a function that returns a value;
// after a failed write the caller still gets whatever bytes reached the sink.
Bytes written(const ComposerState& state) {
    MemorySink sink;
    EXPECT_TRUE(writeGifStream(state, sink));
    return sink.take();
}

// Three bytes per entry in the order red, green, blue, so a full table takes 768 bytes; the
// offsets computed in the tests below count on that size.
Bytes colourTable(const PaletteImage& image) {
    Bytes table;
    for (const PaletteColour& c : image.colours) table.insert(table.end(), {c.red, c.green, c.blue});
    return table;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// LZW data of one pixel with index 0. After the minimum code size 8 comes a block of 4 bytes
// holding three 9-bit codes, lowest bit first: clear (256), index 0 and end (257). These 27 bits
// pack into 00 01 04 04, and the final zero ends the blocks.
const Bytes kOnePixelData = bytesOf({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00});

// A single frame carries no control block, comment, local table or looping extension,
// whatever its record and the loop flag say, and sits at (0, 0).
TEST(StreamWriter, SingleFrameForm) {
    ComposerState state;
    state.logicalWidth = 1;
    state.logicalHeight = 1;
    state.loop = true;
    FrameRecord record;
    record.delay = 10;
    record.left = 5;
    record.top = 6;
    record.disposal = 2;
    record.transparency = true;
    record.comment = "frame comment";
    state.frames.push_back(frame(paletteImage(1, 1, {0}), record));

    // 0xF7 in the screen descriptor announces a global table of 256 colours. The image descriptor
    // ends in 0x07, without the 0x80 bit of a local table, and its position is zero although the
    // record asks for (5, 6).
    const Bytes expected = concat({bytesOf("GIF89a"), bytesOf({0x01, 0x00, 0x01, 0x00, 0xF7, 0x00, 0x00}),
                                   colourTable(state.frames[0].image),
                                   bytesOf({0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x07}),
                                   kOnePixelData, bytesOf({0x3B})});
    EXPECT_EQ(written(state), expected);
}

TEST(StreamWriter, TwoFramesWithControlBlocksCommentsAndLooping) {
    ComposerState state;
    state.logicalWidth = 300;
    state.logicalHeight = 2;
    state.loop = true;
    state.loopCount = 0;
    FrameRecord first;
    first.delay = 10;
    first.disposal = kDisposalRestoreBackground;
    first.transparency = true;
    first.comment = "hi";
    FrameRecord second;
    second.delay = 65535;
    second.left = -1;  // written as its unsigned 16-bit form, not clipped
    second.top = 400;
    second.disposal = 9;  // only the low three bits count
    state.frames.push_back(frame(paletteImage(1, 1, {0}), first));
    state.frames.push_back(frame(paletteImage(1, 1, {0}, 7), second));
    state.comment = "end";

    // The first frame's colours appear twice, as the global table and as its own local one. In the
    // control blocks the disposal sits above the two lowest bits: the first frame gives 2 << 2
    // plus the transparency bit, 0x09, and the second gives (9 & 7) << 2, 0x04. Numbers are stored
    // low byte first, so top 400 becomes 90 01.
    const Bytes expected = concat({
        bytesOf("GIF89a"),
        bytesOf({0x2C, 0x01, 0x02, 0x00, 0xF7, 0x00, 0x00}),
        colourTable(state.frames[0].image),
        bytesOf({0x21, 0xFF, 0x0B}),
        bytesOf("NETSCAPE2.0"),
        bytesOf({0x03, 0x01, 0x00, 0x00, 0x00}),
        bytesOf({0x21, 0xF9, 0x04, 0x09, 0x0A, 0x00, 0x00, 0x00}),
        bytesOf({0x21, 0xFE, 0x02, 'h', 'i', 0x00}),
        bytesOf({0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x87}),
        colourTable(state.frames[0].image),
        kOnePixelData,
        bytesOf({0x21, 0xF9, 0x04, 0x04, 0xFF, 0xFF, 0x00, 0x00}),
        bytesOf({0x2C, 0xFF, 0xFF, 0x90, 0x01, 0x01, 0x00, 0x01, 0x00, 0x87}),
        colourTable(state.frames[1].image),
        kOnePixelData,
        bytesOf({0x21, 0xFE, 0x03, 'e', 'n', 'd', 0x00}),
        bytesOf({0x3B}),
    });
    EXPECT_EQ(written(state), expected);
}

TEST(StreamWriter, LoopingExtensionOnlyWhenLoopingAnAnimation) {
    const auto stateWith = [](bool loop, std::uint16_t count, int frames) {
        ComposerState state;
        state.loop = loop;
        state.loopCount = count;
        for (int i = 0; i < frames; ++i) state.frames.push_back(frame(paletteImage(1, 1, {0})));
        return state;
    };
    // The fixed first 16 bytes of the extension (3 + 11 + 2), up to but not including the loop
    // count, so one search finds it whatever the count.
    const Bytes extension =
        concat({bytesOf({0x21, 0xFF, 0x0B}), bytesOf("NETSCAPE2.0"), bytesOf({0x03, 0x01})});
    const auto find = [&](const Bytes& gif) {
        return std::search(gif.begin(), gif.end(), extension.begin(), extension.end()) != gif.end();
    };
    EXPECT_FALSE(find(written(stateWith(false, 0, 2))));
    EXPECT_FALSE(find(written(stateWith(true, 3, 1))));
    const Bytes counted = written(stateWith(true, 0x1234, 3));
    const auto at = std::search(counted.begin(), counted.end(), extension.begin(), extension.end());
    ASSERT_NE(at, counted.end());
    // The extension follows the 13 bytes of header and screen descriptor and the 768 of the global
    // table.
    EXPECT_EQ(at - counted.begin(), 13 + 768);
    EXPECT_EQ(Bytes(at + 16, at + 19), bytesOf({0x34, 0x12, 0x00}));
}

TEST(StreamWriter, CommentsAreCutTo255Bytes) {
    ComposerState state;
    state.frames.push_back(frame(paletteImage(1, 1, {0})));
    state.comment = std::string(300, 'c');
    const Bytes gif = written(state);
    // The tail is 3 bytes of introducer, label and length, 255 of text, the block terminator and
    // the trailer. 255 is the most that one length byte can express.
    const Bytes tail(gif.end() - (255 + 5), gif.end());
    EXPECT_EQ(tail, concat({bytesOf({0x21, 0xFE, 0xFF}), Bytes(255, 'c'), bytesOf({0x00, 0x3B})}));
}

// Interlaced rows come in the four passes 0, 8, ... / 4, 12, ... / 2, 6, ... / 1, 3, ....
TEST(StreamWriter, InterlacedRowOrder) {
    // The order lists picture rows as they are stored. With 3 rows the second pass, starting at
    // row 4, is empty, so row 2 follows row 0 directly.
    struct Case {
        int height;
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, {0}},
        {3, {0, 2, 1}},
        {4, {0, 2, 1, 3}},
        {11, {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        constexpr int kWidth = 3;
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < c.height; ++y) {
            // Each pixel's value names its row and column, up to 102 for row 10, column 2, so a
            // misplaced row cannot go unnoticed.
            for (int x = 0; x < kWidth; ++x) indices.push_back(static_cast<std::uint8_t>(y * 10 + x));
        }
        std::vector<std::uint8_t> stored;
        for (const int y : c.order) {
            for (int x = 0; x < kWidth; ++x) stored.push_back(static_cast<std::uint8_t>(y * 10 + x));
        }
        for (const int frames : {1, 2}) {
            ComposerState state;
            state.interlace = true;
            for (int i = 0; i < frames; ++i)
                state.frames.push_back(frame(paletteImage(kWidth, c.height, indices)));
            const Bytes gif = written(state);
            const Bytes data = referenceImageData(stored);
            // With two frames, the 19 bytes of the looping extension and the 8 of the control
            // block precede the first image descriptor. The state leaves the loop flag alone, so
            // this offset depends on looping being on by default.
            const std::size_t descriptor = frames == 1 ? 13 + 768 : 13 + 768 + 19 + 8;
            // The flags byte follows the separator and four 16-bit fields. Interlacing adds 0x40
            // to the 0x07 of a lone frame or the 0x87 of one with a local table.
            EXPECT_EQ(gif[descriptor + 9], frames == 1 ? 0x47 : 0xC7);
            const std::size_t dataAt = descriptor + 10 + (frames == 1 ? 0 : 768);
            EXPECT_EQ(Bytes(gif.begin() + static_cast<std::ptrdiff_t>(dataAt),
                            gif.begin() + static_cast<std::ptrdiff_t>(dataAt + data.size())),
                      data)
                << c.height << " rows";

            // giflib puts the rows back in place.
            DecodedGif decoded(gif);
            ASSERT_TRUE(decoded.ok());
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < kWidth; ++x) EXPECT_EQ(decoded.index(0, x, y), y * 10 + x);
            }
        }
    }
}

// Larger images through giflib: frames of several sizes, larger than the screen and
// placed beyond it, with indices over the whole range.
TEST(StreamWriter, GiflibReadsEveryFrameBack) {
    ComposerState state;
    state.logicalWidth = 40;
    state.logicalHeight = 30;
    const int sizes[][2] = {{40, 30}, {97, 3}, {1, 200}};
    std::uint32_t seed = 1;
    for (const auto& size : sizes) {
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(size[0] * size[1]));
        for (auto& i : indices) {
            // Unsigned arithmetic wraps, so the sequence is the same on each run. The index comes
            // from the top byte, as the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245 + 12345;
            i = static_cast<std::uint8_t>(seed >> 24);
        }
        FrameRecord record;
        record.delay = 7;
        record.left = 35;
        record.top = 25;
        state.frames.push_back(frame(paletteImage(size[0], size[1], std::move(indices))));
        state.frames.back().record = record;
    }
    DecodedGif decoded(written(state));
    ASSERT_TRUE(decoded.ok()) << decoded->Error;
    ASSERT_EQ(decoded->ImageCount, 3);
    EXPECT_EQ(decoded->SWidth, 40);
    EXPECT_EQ(decoded->SHeight, 30);
    for (int f = 0; f < 3; ++f) {
        const Frame& expected = state.frames[static_cast<std::size_t>(f)];
        const SavedImage& image = decoded.image(f);
        EXPECT_EQ(image.ImageDesc.Left, 35);
        EXPECT_EQ(image.ImageDesc.Top, 25);
        // Fatal checks, because the comparison below reads as many bytes from giflib's raster as
        // the expected image has.
        ASSERT_EQ(image.ImageDesc.Width, expected.image.width);
        ASSERT_EQ(image.ImageDesc.Height, expected.image.height);
        EXPECT_TRUE(
            std::equal(expected.image.indices.begin(), expected.image.indices.end(), image.RasterBits));
    }
}

TEST(StreamWriter, NothingToWriteWithoutFrames) {
    MemorySink sink;
    // Without frames the write must fail before anything is output, even the header.
    EXPECT_FALSE(writeGifStream(ComposerState{}, sink));
    EXPECT_TRUE(sink.bytes().empty());
}

}  // namespace
}  // namespace vantrel::gif

// GifMaker: its methods in every state, the sources of AddFrame and their errors, what it
// keeps of the records, the safe save, and a round trip through giflib.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "GifTestSupport.h"
#include "io/ErrorText.h"
#include "gif/FrameConversion.h"
#include "gif/GifMaker.h"
#include "gif/SizeSearch.h"

namespace vantrel::gif {
namespace {

namespace fs = std::filesystem;
using giftest::DecodedGif;
using giftest::makeBmp24;
using giftest::makeImage;
using giftest::Rgb;

// Builds the expected text with the C library at run time, because the wording of these messages
// differs between systems.
std::string systemText(int errnum) {
    return std::strerror(errnum);
}

// A red block in the top left corner of a blue field: flipped rows, mirrored columns or
// swapped channels all show.
picture::Image asymmetric(int width = 7, int height = 5) {
    return makeImage(width, height, [](int x, int y) {
        // Blue changes with the row, so a vertical flip also shows outside the red block. From row
        // 11 on the sum passes 255 and the cast wraps it: 260 is stored as 4. The 23-row pictures
        // of the round trip depend on nothing but this being repeatable.
        return x < 3 && y < 2 ? Rgb{220, 20, 30} : Rgb{10, 40, static_cast<std::uint8_t>(150 + 10 * y)};
    });
}

picture::Image manyColours(int width, int height) {
    // The seed is fixed, so a given size yields the same picture each time. The cast keeps the low
    // byte of each random number for green, while red and blue are plain ramps.
    std::mt19937 random(17);
    return makeImage(width, height, [&](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(random()),
                   static_cast<std::uint8_t>(y * 255 / height)};
    });
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty Bytes, so a missing file shows up as a failed
    // comparison and not as an exception.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    // Truncating keeps an existing file's permissions. The stream closes when the function
    // returns, so the bytes can be read back at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a new folder of its own with one valid picture in it. The same picture is held
// in memory as m_bmp, so a test can pass it as a path or as data and expect the same frame.
class GifMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantrel-gif-test-XXXXXX").string();
        // mkdtemp replaces the six X in place and creates the folder, so it needs the writable
        // buffer of the string. If it fails, the fatal assertion keeps the test body from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_bmp = makeBmp24(asymmetric());
        m_bmpPath = m_dir / "picture.bmp";
        writeFile(m_bmpPath, m_bmp);
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights are restored first, since a folder without them could not be emptied. The
        // error_code overloads report failures in the variable, so tidying up does not throw.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_dir, ignored);
    }

    // What the folder holds besides the fixture picture.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path() != m_bmpPath) names.push_back(entry.path().filename().string());
        }
        // A directory is read in no particular order; sorting lets tests compare with a fixed
        // list. An unexpected extra name, such as a left-over temporary file, makes that
        // comparison fail.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Uses EXPECT because the fatal ASSERT macros can only be used in functions that return void.
    GifMaker withOneFrame() {
        GifMaker maker;
        EXPECT_TRUE(maker.Create(AnimationInfo{}));
        EXPECT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
        return maker;
    }

    fs::path m_dir;
    Bytes m_bmp;
    fs::path m_bmpPath;
};

enum class Start { NeverCreated, Created, Cleared, AfterFailedAdd, AfterAdd, AfterSave };

// Each method is tried on a maker newly brought into the row's state, so the outcome of one call
// cannot colour the check of another.
TEST_F(GifMakerTest, EveryMethodInEveryState) {
    struct Row {
        Start start;
        const char* name;
        const char* error;  // GetError in that state
        bool addOk;         // AddFrame of a good picture
        // Includes the frame that reaching the state may have added: 2 after a successful
        // AddFrame, but 1 after a failed one, which leaves nothing behind.
        std::size_t framesAfterAdd;
        bool saveOk;            // SaveGif to a new path
        const char* saveError;  // GetError after that SaveGif
    };
    // A failed AddFrame does not undo Create: the next good picture is accepted, and a save then
    // complains about the lack of frames instead of repeating the older error.
    const Row rows[] = {
        {Start::NeverCreated, "never created", "对象还未创建", false, 0, false, "对象还未创建"},
        {Start::Created, "created", "", true, 1, false, "还没有加入任何图片"},
        {Start::Cleared, "cleared", "对象还未创建", false, 0, false, "对象还未创建"},
        {Start::AfterFailedAdd, "after a failed AddFrame", "不是有效的图片数据", true, 1, false,
         "还没有加入任何图片"},
        {Start::AfterAdd, "after AddFrame", "", true, 2, true, ""},
        {Start::AfterSave, "after SaveGif", "", true, 2, true, ""},
    };
    // Brings a new maker into the wanted state by real calls. Cleared, AfterAdd and AfterSave
    // share the step that adds a frame, so Clear is tried on a maker that has something to drop.
    const auto prepare = [&](Start start) {
        GifMaker maker;
        if (start == Start::NeverCreated) return maker;
        EXPECT_TRUE(maker.Create(AnimationInfo{}));
        if (start == Start::Cleared || start == Start::AfterAdd || start == Start::AfterSave) {
            EXPECT_TRUE(maker.AddFrame(FrameInfo{}, m_bmpPath.string()));
        }
        if (start == Start::AfterSave) {
            EXPECT_TRUE(maker.SaveGif((m_dir / "first.gif").string()));
        }
        if (start == Start::AfterFailedAdd) {
            // 53 bytes is one less than the shortest data that gets as far as the picture reader,
            // so this fails on the length check.
            EXPECT_FALSE(maker.AddFrame(FrameInfo{}, std::nullopt, Bytes(53, 0)));
        }
        if (start == Start::Cleared) maker.Clear();
        return maker;
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool created = row.start != Start::NeverCreated && row.start != Start::Cleared;
        EXPECT_EQ(prepare(row.start).GetError(), row.error);

        GifMaker adding = prepare(row.start);
        EXPECT_EQ(adding.AddFrame(FrameInfo{}, std::nullopt, m_bmp), row.addOk);
        EXPECT_EQ(adding.frameCount(), row.framesAfterAdd);
        // In a created maker the successful AddFrame also wipes the error left by an earlier
        // failure; in the other states the refusal sets the message again.
        EXPECT_EQ(adding.GetError(), created ? "" : "对象还未创建");

        GifMaker saving = prepare(row.start);
        const fs::path target = m_dir / "out.gif";
        EXPECT_EQ(saving.SaveGif(target.string()), row.saveOk);
        EXPECT_EQ(saving.GetError(), row.saveError);
        EXPECT_EQ(fs::exists(target), row.saveOk);
        // Removed so that the existence check of the next row cannot be met by this row's file. It
        // does nothing where the save was refused.
        fs::remove(target);
        // The sink must get a stream exactly where SaveGif worked and stay empty otherwise.
        // Writing a second time from the same maker also shows that saving does not use up the
        // frames.
        MemorySink sink;
        EXPECT_EQ(saving.WriteGif(sink), row.saveOk);
        EXPECT_EQ(sink.bytes().empty(), !row.saveOk);

        // Reset drops the frames but changes neither the created flag nor the error text, so the
        // expected error is the one the state started with.
        GifMaker resetting = prepare(row.start);
        resetting.Reset();
        EXPECT_EQ(resetting.isCreated(), created);
        EXPECT_EQ(resetting.frameCount(), 0u);
        EXPECT_EQ(resetting.GetError(), row.error);

        // Clear ends in the same condition from every state: not created, with the matching error,
        // and AddFrame refused until the next Create.
        GifMaker clearing = prepare(row.start);
        clearing.Clear();
        EXPECT_FALSE(clearing.isCreated());
        EXPECT_EQ(clearing.GetError(), "对象还未创建");
        EXPECT_FALSE(clearing.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
    }
}

TEST_F(GifMakerTest, SourcesOfAFrameAndTheirErrors) {
    const fs::path notPicture = m_dir / "text.bmp";
    writeFile(notPicture, Bytes(200, 'x'));
    const fs::path huge = m_dir / "huge.bmp";
    { std::ofstream create(huge); }
    // One byte above the limit, so the refusal is tested right at its edge.
    fs::resize_file(huge, (std::uintmax_t{1} << 30) + 1);  // sparse: nothing is allocated
    const fs::path missing = m_dir / "missing.bmp";
    // Long enough for the length check, so the failure has to come from reading the picture
    // itself. This is what separates the two messages for bad data.
    const Bytes junk54(54, 0);

    using Path = std::optional<std::string>;
    using Data = std::optional<Bytes>;
    // An error of nullptr means success. An empty error together with a systemError means that the
    // text of the operating system is expected instead of one of the program's own.
    struct Case {
        const char* name;
        Path path;
        Data data;
        const char* error;  // nullptr: the frame is added
        std::string systemError = {};
    };
    // A path that is given decides alone, even when it is empty or names no file: good data beside
    // it is not used as a fallback. Data counts only when there is no path.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "没有指定载入文件路径和图片数据"},
        {"data of 53 bytes", std::nullopt, Bytes(m_bmp.begin(), m_bmp.begin() + 53), "不是有效的图片数据"},
        {"54 bytes of no picture", std::nullopt, junk54, "读入图片文件失败"},
        {"data", std::nullopt, m_bmp, nullptr},
        {"path", m_bmpPath.string(), std::nullopt, nullptr},
        {"path wins over bad data", m_bmpPath.string(), Bytes(3, 0), nullptr},
        {"missing path, good data", missing.string(), m_bmp, "", systemText(ENOENT)},
        {"empty path", std::string(), m_bmp, "", systemText(ENOENT)},
        {"a folder", m_dir.string(), std::nullopt, "", systemText(EISDIR)},
        {"a file of no picture", notPicture.string(), std::nullopt, "读入图片文件失败"},
        {"a file above 1 GiB", huge.string(), std::nullopt, "为读取文件分配内存失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifMaker maker;
        ASSERT_TRUE(maker.Create(AnimationInfo{}));
        // One good frame goes in first, so a failed call must leave the count at 1 and a
        // successful one must bring it to 2.
        ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
        // The views point into the strings and vectors of the case, which outlive the call. An
        // optional left empty means no source at all, which differs from an empty path.
        std::optional<std::string_view> path;
        if (c.path) path = *c.path;
        std::optional<ByteView> data;
        if (c.data) data = ByteView(*c.data);
        const bool added = maker.AddFrame(FrameInfo{}, path, data);
        EXPECT_EQ(added, c.error == nullptr);
        EXPECT_EQ(maker.frameCount(), added ? 2u : 1u);
        const std::string expected = c.error == nullptr      ? ""
                                     : c.systemError.empty() ? c.error
                                                             : c.systemError;
        EXPECT_EQ(maker.GetError(), expected);
    }
}

// Walks through the calls in an order that shows which of them clear the error: a successful
// AddFrame or SaveGif does, Reset and Create do not.
TEST_F(GifMakerTest, ErrorTextClearsOnTheNextSuccess) {
    GifMaker maker = withOneFrame();
    EXPECT_FALSE(maker.AddFrame(FrameInfo{}, (m_dir / "missing").string()));
    EXPECT_EQ(maker.GetError(), systemText(ENOENT));
    maker.Reset();
    EXPECT_EQ(maker.GetError(), systemText(ENOENT)) << "Reset keeps the error";
    EXPECT_TRUE(maker.Create(AnimationInfo{}));
    EXPECT_EQ(maker.GetError(), systemText(ENOENT)) << "Create keeps the error";
    EXPECT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
    EXPECT_EQ(maker.GetError(), "");
    // Fails for lack of a source and so leaves a new error for SaveGif to clear. The frame added
    // just before remains, so the save has something to write.
    EXPECT_FALSE(maker.AddFrame(FrameInfo{}));
    EXPECT_TRUE(maker.SaveGif((m_dir / "a.gif").string()));
    EXPECT_EQ(maker.GetError(), "");
}

TEST_F(GifMakerTest, LogicalSizeComesFromTheFirstFrameWhereItIsZero) {
    const Bytes wide = makeBmp24(asymmetric(20, 9));
    GifMaker maker;
    ASSERT_TRUE(maker.Create(AnimationInfo{}));
    // A picture that cannot be read must not settle the logical size; it stays 0 until a frame is
    // really added.
    EXPECT_FALSE(maker.AddFrame(FrameInfo{}, std::nullopt, Bytes(60, 0)));
    EXPECT_EQ(maker.state()->logicalWidth, 0);
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
    // The second frame is 20 x 9, larger than the first, and must not enlarge the size taken from
    // it.
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, wide));
    EXPECT_EQ(maker.state()->logicalWidth, 7);
    EXPECT_EQ(maker.state()->logicalHeight, 5);

    AnimationInfo info;
    // Only the width is given. Each dimension is filled on its own, so the result is 100 from the
    // record and 9 from the picture.
    info.Width = 100;
    ASSERT_TRUE(maker.Create(info));
    EXPECT_EQ(maker.frameCount(), 0u) << "a second Create drops the frames";
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, wide));
    EXPECT_EQ(maker.state()->logicalWidth, 100);
    EXPECT_EQ(maker.state()->logicalHeight, 9);

    // Reset forgets the logical size altogether, including the width of 100 that came from the
    // record, which is why the next frame sets it to 7.
    maker.Reset();
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
    EXPECT_EQ(maker.state()->logicalWidth, 7) << "after Reset the next frame is the first again";
}

TEST_F(GifMakerTest, CreateAndResetSettings) {
    AnimationInfo info;
    info.LOOP = false;
    // Stored as an unsigned 16-bit value: 65536 - 2 = 65534.
    info.LoopCount = -2;
    info.Interlace = true;
    // The explicit length of 11 is needed to get the zero byte and the text after it into the
    // string; built from the literal alone, it would already end at "note".
    info.exposition = std::string("note\0hidden", 11);
    info.BgColorIndex = 9;  // ignored, like FrameCount and ColorNum
    info.FrameCount = 4;
    info.ColorNum = 16;
    GifMaker maker;
    ASSERT_TRUE(maker.Create(info));
    // A reference and not a copy, so the checks after Reset see the changed settings. It relies on
    // Reset altering this object in place.
    const ComposerState& state = *maker.state();
    EXPECT_FALSE(state.loop);
    EXPECT_EQ(state.loopCount, 65534);
    EXPECT_TRUE(state.interlace);
    EXPECT_EQ(state.comment, "note");
    maker.Reset();
    EXPECT_TRUE(state.loop);
    EXPECT_EQ(state.loopCount, 0);
    EXPECT_EQ(state.comment, "");
    EXPECT_TRUE(state.interlace) << "Reset keeps the interlace flag";
}

// The record keeps what the file needs: delay as unsigned 16 bits, the low three bits of
// the disposal, the comment up to its first zero byte and cut to 255 bytes (a character
// that straddles the cut loses its tail).
TEST_F(GifMakerTest, WhatAFrameKeepsOfItsRecord) {
    GifMaker maker;
    AnimationInfo animation;
    animation.exposition = std::string(300, 'a');
    ASSERT_TRUE(maker.Create(animation));
    FrameInfo info;
    info.DelayTime = -1;
    // 9 is 1001 in binary; its low three bits leave 1.
    info.DisposalMethod = 9;
    info.Transparency = true;
    info.Left = 3;
    info.Top = -4;
    // 254 bytes plus two characters of three bytes each in UTF-8 make 260. The cut at 255
    // therefore keeps just the first byte of the first character.
    info.exposition = std::string(254, 'x') + "中文";
    info.TransparencyIndex = 7;  // ignored, like Width, Depth and ColorNum
    info.Width = 1;
    info.Depth = 1;
    ASSERT_TRUE(maker.AddFrame(info, std::nullopt, m_bmp));
    info.DelayTime = 0;
    info.DisposalMethod = kDisposalRestorePrevious;
    info.Transparency = false;
    // The zero byte comes first, so the kept comment is empty and no comment block may be written
    // for this frame. The length is given for the same reason as in CreateAndResetSettings.
    info.exposition = std::string("\0zero first", 11);
    ASSERT_TRUE(maker.AddFrame(info, std::nullopt, m_bmp));

    const FrameRecord& first = maker.state()->frames[0].record;
    EXPECT_EQ(first.comment.size(), 255u);
    EXPECT_EQ(first.comment.substr(254), std::string("中").substr(0, 1));

    MemorySink sink;
    ASSERT_TRUE(maker.WriteGif(sink));
    DecodedGif gif(sink.bytes());
    ASSERT_TRUE(gif.ok());
    ASSERT_EQ(gif->ImageCount, 2);
    GraphicsControlBlock gcb{};
    ASSERT_TRUE(gif.controlBlock(0, gcb));
    EXPECT_EQ(gcb.DelayTime, 65535);
    EXPECT_EQ(gcb.DisposalMode, 1);
    // The transparent entry is index 0 although the record asks for 7. The second frame, with
    // transparency off, must report none.
    EXPECT_EQ(gcb.TransparentColor, 0);
    ASSERT_TRUE(gif.controlBlock(1, gcb));
    EXPECT_EQ(gcb.DelayTime, 0);
    EXPECT_EQ(gcb.DisposalMode, 3);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(gif.image(0).ImageDesc.Left, 3);
    // The position field of a GIF is 16 bits without a sign, so -4 reads back as 65536 - 4 =
    // 65532.
    EXPECT_EQ(gif.image(0).ImageDesc.Top, 65532);
    // Frame 0 has its comment, frame 1 none; the animation comment closes the file.
    int frameComments = 0;
    // giflib attaches extension blocks to the image that follows them in the stream. Blocks after
    // the last image are kept on the file itself, which is where the animation comment is looked
    // for below.
    for (int f = 0; f < 2; ++f) {
        for (int e = 0; e < gif.image(f).ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = gif.image(f).ExtensionBlocks[e];
            if (block.Function == COMMENT_EXT_FUNC_CODE) {
                ++frameComments;
                EXPECT_EQ(f, 0);
                EXPECT_EQ(block.ByteCount, 255);
            }
        }
    }
    EXPECT_EQ(frameComments, 1);
    ASSERT_EQ(gif->ExtensionBlockCount, 1);
    EXPECT_EQ(gif->ExtensionBlocks[0].Function, COMMENT_EXT_FUNC_CODE);
    EXPECT_EQ(gif->ExtensionBlocks[0].ByteCount, 255);
}

// Three frames as the save command makes them, one of more than 256 colours and one
// dithered, written to a file and read back by giflib pixel by pixel.
TEST_F(GifMakerTest, RoundTripThroughGiflib) {
    constexpr int kWidth = 37;
    constexpr int kHeight = 23;
    const picture::Image pictures[] = {asymmetric(kWidth, kHeight), manyColours(kWidth, kHeight),
                                       asymmetric(kWidth, kHeight)};
    std::set<int> keys;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = giftest::pixelOf(pictures[1], x, y);
            // Groups colours as the popular-colour reduction does, by the upper four bits of each
            // channel, so the set's size is the number of keys that compete for the 256 entries.
            keys.insert((c.red >> 4) | (c.green >> 4) << 4 | (c.blue >> 4) << 8);
        }
    }
    // Guards the test itself: with 256 keys or fewer this frame would pass without touching the
    // search.
    ASSERT_GT(keys.size(), 256u) << "the second frame needs the nearest-colour search";
    GifMaker maker;
    AnimationInfo animation;
    ASSERT_TRUE(maker.Create(animation));
    FrameInfo info;
    info.DelayTime = 10;
    for (int i = 0; i < 3; ++i) {
        const fs::path path = m_dir / ("frame" + std::to_string(i) + ".bmp");
        writeFile(path, makeBmp24(pictures[i]));
        // Only the last frame is dithered, and it also gets a delay of 0, so per-frame settings
        // that leak from one frame into another would show.
        info.Dithering = i == 2;
        if (i == 2) info.DelayTime = 0;
        ASSERT_TRUE(maker.AddFrame(info, path.string())) << maker.GetError();
    }
    const fs::path target = m_dir / "avatar.gif";
    ASSERT_TRUE(maker.SaveGif(target.string())) << maker.GetError();
    const Bytes file = readFile(target);
    MemorySink sink;
    ASSERT_TRUE(maker.WriteGif(sink));
    EXPECT_EQ(sink.bytes(), file) << "the file and the sink get the same stream";

    DecodedGif gif(file);
    ASSERT_TRUE(gif.ok()) << gif->Error;
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_EQ(gif->SWidth, kWidth);
    EXPECT_EQ(gif->SHeight, kHeight);
    ASSERT_GE(gif.image(0).ExtensionBlockCount, 2);
    // The looping block stands before the first image, so giflib lists it there: first the
    // application name, then its data as a separate block. The data is the byte 1 and a 16-bit
    // count, where 0 means repeating without end.
    const ExtensionBlock& application = gif.image(0).ExtensionBlocks[0];
    EXPECT_EQ(application.Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(Bytes(application.Bytes, application.Bytes + application.ByteCount),
              giftest::bytesOf("NETSCAPE2.0"));
    const ExtensionBlock& loop = gif.image(0).ExtensionBlocks[1];
    EXPECT_EQ(Bytes(loop.Bytes, loop.Bytes + loop.ByteCount), giftest::bytesOf({0x01, 0x00, 0x00}));

    const int delays[] = {10, 10, 0};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        GraphicsControlBlock gcb{};
        ASSERT_TRUE(gif.controlBlock(f, gcb));
        EXPECT_EQ(gcb.DelayTime, delays[f]);
        EXPECT_EQ(gif.image(f).ImageDesc.Interlace, false);
        ASSERT_NE(gif.image(f).ImageDesc.ColorMap, nullptr);
        EXPECT_EQ(gif.image(f).ImageDesc.ColorMap->ColorCount, 256);
        // Expected pixels come from calling the reductions directly on the source pictures. This
        // test therefore checks the reading, the writing and the compression, and leaves the
        // correctness of the reductions to their own tests.
        const std::optional<PaletteImage> expected =
            f == 2 ? convertDithered(pictures[f]) : convertPopular(pictures[f]);
        ASSERT_TRUE(expected);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t index = expected->indices[static_cast<std::size_t>(y * kWidth + x)];
                ASSERT_EQ(gif.index(f, x, y), index) << x << "," << y;
                const PaletteColour c = expected->colours[index];
                ASSERT_EQ(gif.colour(f, x, y), (Rgb{c.red, c.green, c.blue}));
                // This picture has far fewer than 256 colours, so it can also be checked without
                // the reduction: each pixel must be its source rounded down, for example (220, 20,
                // 30) as (208, 16, 16).
                if (f == 0) {
                    const Rgb source = giftest::pixelOf(pictures[f], x, y);
                    const Rgb roundedSource{static_cast<std::uint8_t>(source.red & 0xF0),
                                            static_cast<std::uint8_t>(source.green & 0xF0),
                                            static_cast<std::uint8_t>(source.blue & 0xF0)};
                    EXPECT_EQ(gif.colour(f, x, y), roundedSource);
                }
            }
        }
    }
    // The first frame's palette is the global one.
    ASSERT_NE(gif->SColorMap, nullptr);
    const ColorMapObject* local = gif.image(0).ImageDesc.ColorMap;
    // Compares all 256 entries byte by byte, including those the picture does not use.
    EXPECT_EQ(std::memcmp(gif->SColorMap->Colors, local->Colors, 256 * sizeof(GifColorType)), 0);
}

TEST_F(GifMakerTest, SaveWithoutFramesTouchesNoFile) {
    GifMaker maker;
    ASSERT_TRUE(maker.Create(AnimationInfo{}));
    EXPECT_FALSE(maker.SaveGif((m_dir / "none.gif").string()));
    EXPECT_EQ(maker.GetError(), "还没有加入任何图片");
    // An empty listing means that neither the target nor a temporary file was created.
    EXPECT_TRUE(listing().empty());
}

TEST_F(GifMakerTest, SaveReplacesAnOldFileAndKeepsItsPermissions) {
    GifMaker maker = withOneFrame();
    const fs::path target = m_dir / "old.gif";
    writeFile(target, giftest::bytesOf("old contents"));
    // The mode is set explicitly to one that the common umask of 022 would not produce (that gives
    // 0644), so a file created afresh instead of keeping the old mode is noticed.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(maker.SaveGif(target.string())) << maker.GetError();
    MemorySink sink;
    ASSERT_TRUE(maker.WriteGif(sink));
    EXPECT_EQ(readFile(target), sink.bytes());
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(listing(), std::vector<std::string>{"old.gif"}) << "no temporary file is left";

    // 0666 without the bits of 027 is 0640. The umask belongs to the whole process, so the result
    // is stored and the old mask put back before an assertion can leave the test.
    const mode_t old = ::umask(027);
    const fs::path fresh = m_dir / "fresh.gif";
    const bool saved = maker.SaveGif(fresh.string());
    ::umask(old);
    ASSERT_TRUE(saved);
    ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "a new file gets 0666 less the umask";
}

// A frame whose compressed pixels pass the write buffers: the file holds the whole
// stream, in order.
TEST_F(GifMakerTest, ALargeFrameIsSavedWholeAndInOrder) {
    GifMaker maker;
    ASSERT_TRUE(maker.Create(AnimationInfo{}));
    // 640 x 400 pixels with a random green channel compress badly, which makes the stream long.
    // The small frame after it shows that the output continues correctly past the large one.
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, makeBmp24(manyColours(640, 400))));
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, m_bmp));
    const fs::path target = m_dir / "large.gif";
    ASSERT_TRUE(maker.SaveGif(target.string())) << maker.GetError();
    MemorySink sink;
    ASSERT_TRUE(maker.WriteGif(sink));
    // Makes sure the stream really is long enough for this test to mean something.
    ASSERT_GT(sink.bytes().size(), std::size_t{100000});
    // Compares inside EXPECT_TRUE, so a failure does not print both byte vectors.
    EXPECT_TRUE(readFile(target) == sink.bytes());
    DecodedGif gif(readFile(target));
    ASSERT_TRUE(gif.ok());
    EXPECT_EQ(gif->ImageCount, 2);
}

// A save that fails half-way (here the file size limit) leaves the old file as it was and
// no temporary file behind.
TEST_F(GifMakerTest, AFailedSaveLeavesTheOldFile) {
    GifMaker maker;
    ASSERT_TRUE(maker.Create(AnimationInfo{}));
    ASSERT_TRUE(maker.AddFrame(FrameInfo{}, std::nullopt, makeBmp24(manyColours(300, 200))));
    const fs::path target = m_dir / "keep.gif";
    const Bytes old = giftest::bytesOf("the user's old file");
    writeFile(target, old);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG instead and SaveGif can report it.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user can
    // raise the soft one again afterwards.
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is held back until the limit and the signal handler are restored, because both
    // apply to the whole process and would affect the checks and the test output.
    const bool ok = maker.SaveGif(target.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(maker.GetError(), systemText(EFBIG));
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(listing(), std::vector<std::string>{"keep.gif"});
    EXPECT_EQ(maker.frameCount(), 1u) << "the frames stay for another try";
    // The same maker saves to the same target once the limit is gone, so the failure left it fully
    // usable.
    EXPECT_TRUE(maker.SaveGif(target.string()));
}

TEST_F(GifMakerTest, TargetsThatCannotBeWritten) {
    GifMaker maker = withOneFrame();
    const fs::path folder = m_dir / "folder";
    fs::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    // A path ending in a slash counts as a folder even though nothing of that name exists, and a
    // missing folder is not created on the way. /dev/full can be opened, but each write to it
    // fails with ENOSPC, so that error arises only while writing.
    const Case cases[] = {
        {"a folder", folder.string(), systemText(EISDIR)},
        {"a path ending in a slash", (m_dir / "new").string() + "/", systemText(EISDIR)},
        {"a missing folder", (m_dir / "nowhere" / "a.gif").string(), systemText(ENOENT)},
        {"an empty path", "", systemText(ENOENT)},
        {"a full device", "/dev/full", systemText(ENOSPC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(maker.SaveGif(c.path));
        EXPECT_EQ(maker.GetError(), c.error);
        // The one frame has to survive every failure, since all cases and the final save use the
        // same maker.
        EXPECT_EQ(maker.frameCount(), 1u);
    }
    // The folder must still be a folder with nothing in it, and the listing after it shows that
    // the failed saves left no file beside it either.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(listing(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(maker.SaveGif("/dev/null")) << "a device takes the stream as it is";
}

TEST_F(GifMakerTest, AnExistingFileWithoutWritePermissionFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    GifMaker maker = withOneFrame();
    const fs::path target = m_dir / "readonly.gif";
    writeFile(target, giftest::bytesOf("locked"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    // The folder itself is writable, so renaming a new file over this one would succeed whatever
    // its mode. The save has to respect the permissions of the old file to fail here.
    EXPECT_FALSE(maker.SaveGif(target.string()));
    EXPECT_EQ(maker.GetError(), systemText(EACCES));
    EXPECT_EQ(readFile(target), giftest::bytesOf("locked"));
}

TEST_F(GifMakerTest, ASymbolicLinkIsWrittenThrough) {
    GifMaker maker = withOneFrame();
    MemorySink sink;
    ASSERT_TRUE(maker.WriteGif(sink));
    fs::create_directory(m_dir / "real");
    const fs::path file = m_dir / "real" / "avatar.gif";
    writeFile(file, giftest::bytesOf("old"));
    const fs::path link = m_dir / "link.gif";
    // This link is relative, so its target counts from the folder of the link and not from the
    // working directory. The second link is absolute and names a file that does not exist yet,
    // which the save must create.
    fs::create_symlink("real/avatar.gif", link);
    const fs::path dangling = m_dir / "dangling.gif";
    fs::create_symlink(m_dir / "real" / "new.gif", dangling);

    ASSERT_TRUE(maker.SaveGif(link.string())) << maker.GetError();
    ASSERT_TRUE(maker.SaveGif(dangling.string())) << maker.GetError();
    // Replacing the link's own name with a new file would also make the bytes readable through it;
    // these checks tell the two apart, and the contents are then read from the real files.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readFile(file), sink.bytes());
    EXPECT_EQ(readFile(m_dir / "real" / "new.gif"), sink.bytes());
    EXPECT_EQ(listing(), (std::vector<std::string>{"dangling.gif", "link.gif", "real"}));
}

}  // namespace
}  // namespace vantrel::gif

namespace vantrel::gif {
namespace {

// A size limit: met with the options as given when it is roomy (the same bytes as without
// one), met by lossier settings when it is not, refused with nothing written when nothing
// is small enough, and refused at once with the classic quality. The search makes its files
// side by side (this test runs under ThreadSanitizer too).
TEST(GifMakerSizeLimit, FitsWithTheLeastLossOrWritesNothing) {
    // One generator serves all six frames, so the noise differs from frame to frame and
    // neighbouring frames share little beyond their general shape.
    std::mt19937 random(5);
    std::vector<Bytes> frames;
    for (int f = 0; f < 6; ++f) {
        frames.push_back(giftest::makeBmp24(giftest::makeImage(96, 80, [&](int x, int y) {
            // The border has one colour per frame and its red grows by 40 each time, up to 200.
            // Inside, the largest values are 211 for red, 234 for green and 187 for blue, so no
            // cast wraps.
            const bool border = x == 0 || y == 0 || x == 95 || y == 79;
            if (border) return giftest::Rgb{static_cast<std::uint8_t>(40 * f), 200, 16};
            return giftest::Rgb{static_cast<std::uint8_t>(x * 2 + random() % 24), static_cast<std::uint8_t>(y * 3),
                                static_cast<std::uint8_t>((x + y) + random() % 16)};
        })));
    }
    // Adds the same six frames for each call, so two results differ only through quality and
    // limit. Sink and maker belong to the caller, who looks at the bytes, the error and the size
    // search afterwards.
    const auto write = [&](Quality quality, std::uint64_t limit, MemorySink& sink, GifMaker& maker) {
        AnimationInfo info;
        info.Output.quality = quality;
        info.Output.optimize = true;
        info.Output.maxBytes = limit;
        maker.Create(info);
        FrameInfo frame;
        for (const Bytes& bytes : frames) EXPECT_TRUE(maker.AddFrame(frame, std::nullopt, bytes));
        return maker.WriteGif(sink);
    };
    MemorySink unlimited;
    GifMaker plain;
    // A limit of 0 means none: no search takes place, and the size reached here is the measure for
    // the limits that follow.
    ASSERT_TRUE(write(Quality::High, 0, unlimited, plain));
    EXPECT_FALSE(plain.lastSizeSearch().has_value());
    const std::uint64_t full = unlimited.bytes().size();

    MemorySink roomy;
    GifMaker roomyMaker;
    // The limit equals the unlimited size exactly, so this also checks that a file of just the
    // allowed size still fits.
    ASSERT_TRUE(write(Quality::High, full, roomy, roomyMaker));
    EXPECT_EQ(roomy.bytes(), unlimited.bytes());
    ASSERT_TRUE(roomyMaker.lastSizeSearch().has_value());
    EXPECT_TRUE(roomyMaker.lastSizeSearch()->fits);
    EXPECT_EQ(roomyMaker.lastSizeSearch()->lossy, 0);

    MemorySink tight;
    GifMaker tightMaker;
    // Four fifths of the unlimited size, so the options as given can no longer meet the limit.
    ASSERT_TRUE(write(Quality::High, full * 4 / 5, tight, tightMaker)) << tightMaker.GetError();
    const SizeSearch search = *tightMaker.lastSizeSearch();
    EXPECT_TRUE(search.fits);
    // The size the search reports must be that of the stream really written, not of another
    // attempt.
    EXPECT_EQ(search.bytes, tight.bytes().size());
    EXPECT_LE(tight.bytes().size(), full * 4 / 5);
    EXPECT_TRUE(search.lossy > 0 || search.colours < OutputOptions::kMaxColours);  // not the settings asked for
    EXPECT_LE(search.encodes, 16);  // four rounds of four at most
    const giftest::DecodedGif decoded(tight.bytes());
    ASSERT_TRUE(decoded.ok());
    // The saving has to come from the settings; dropping frames to get below the limit would show
    // here.
    EXPECT_EQ(decoded.frameCount(), 6);

    MemorySink none;
    GifMaker noneMaker;
    // Six frames of 96 x 80 do not fit into 200 bytes at any setting. The search still reports the
    // smallest size it reached, and the error text must quote that same number.
    EXPECT_FALSE(write(Quality::High, 200, none, noneMaker));
    EXPECT_TRUE(none.bytes().empty());
    EXPECT_FALSE(noneMaker.lastSizeSearch()->fits);
    EXPECT_GT(noneMaker.lastSizeSearch()->bytes, 200u);
    EXPECT_NE(noneMaker.GetError().find("the smallest reached is " + std::to_string(noneMaker.lastSizeSearch()->bytes)),
              std::string::npos)
        << noneMaker.GetError();

    MemorySink classic;
    GifMaker classicMaker;
    // The limit is ten times the size reached before, so the refusal cannot be about size; it
    // comes from combining a limit with this quality.
    EXPECT_FALSE(write(Quality::Classic, full * 10, classic, classicMaker));
    EXPECT_TRUE(classic.bytes().empty());
    EXPECT_EQ(classicMaker.GetError(), io::sourceText(io::Cause::SizeLimitNeedsHighQuality));
}

}  // namespace
}  // namespace vantrel::gif

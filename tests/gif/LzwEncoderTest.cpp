// The LZW image data: golden bytes for the smallest case, a map-based reference encoder
// for streams long enough to fill the dictionary, feeding in pieces, and sink failures.

#include <gtest/gtest.h>

#include <random>

#include "GifTestSupport.h"
#include "gif/LzwEncoder.h"

namespace vantrel::gif {
namespace {

using giftest::bytesOf;
using giftest::referenceImageData;

Bytes encoded(const std::vector<std::uint8_t>& pixels) {
    MemorySink sink;
    EXPECT_TRUE(writeImageData(pixels, sink));
    return sink.take();
}

TEST(LzwEncoder, OnePixelIsClearPixelEndAtNineBits) {
    EXPECT_EQ(encoded({0}), bytesOf({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}));
}

// Width changes after codes 512, 1024 and 2048 are entered; when 4095 has been entered the
// next miss writes its code and a clear code at 12 bits. Random pixels over a wide alphabet
// fill the dictionary in a few thousand pixels, so these streams pass several clears; a
// narrow alphabet builds long strings; the lengths straddle sub-block boundaries.
TEST(LzwEncoder, MatchesTheReferenceThroughWidthChangesAndClears) {
    struct Case {
        const char* name;
        int alphabet;
        std::size_t length;
    };
    const Case cases[] = {
        {"two pixels", 256, 2},    {"wide alphabet, several clears", 256, 40000}, {"four values", 4, 300000},
        {"two values", 2, 200000}, {"just past a sub-block", 256, 230},
    };
    std::mt19937 random(12345);
    for (const Case& c : cases) {
        std::uniform_int_distribution<int> value(0, c.alphabet - 1);
        std::vector<std::uint8_t> pixels(c.length);
        for (auto& p : pixels) p = static_cast<std::uint8_t>(value(random));
        EXPECT_EQ(encoded(pixels), referenceImageData(pixels)) << c.name;
    }
}

TEST(LzwEncoder, ARunOfOneValueAndAGradient) {
    std::vector<std::uint8_t> run(100000, 7);
    EXPECT_EQ(encoded(run), referenceImageData(run));
    std::vector<std::uint8_t> gradient(144 * 144);
    for (std::size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = static_cast<std::uint8_t>((i % 144 + i / 144) / 2);
    EXPECT_EQ(encoded(gradient), referenceImageData(gradient));
}

TEST(LzwEncoder, PiecesContinueOneCodeStreamAndTheEncoderIsReusable) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> pixels(50000);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % 16);

    MemorySink sink;
    LzwEncoder encoder(sink);
    for (std::size_t at = 0; at < pixels.size(); at += 333) {
        const std::size_t n = std::min<std::size_t>(333, pixels.size() - at);
        ASSERT_TRUE(encoder.encode(std::span(pixels).subspan(at, n)));
    }
    ASSERT_TRUE(encoder.finish());
    // A second image with the same encoder starts afresh.
    ASSERT_TRUE(encoder.encode(std::vector<std::uint8_t>{0}));
    ASSERT_TRUE(encoder.finish());

    Bytes expected = referenceImageData(pixels);
    const Bytes second = bytesOf({0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(sink.bytes(), expected);
}

// Takes `budget` bytes, then fails every write.
class FailingSink final : public OutputSink {
public:
    explicit FailingSink(std::size_t budget) : m_budget(budget) {}
    bool write(ByteView bytes) override {
        ++m_writes;
        if (m_failed || bytes.size() > m_budget) {
            m_failed = true;
            ++m_writesAfterFailure;
            return false;
        }
        m_budget -= bytes.size();
        return true;
    }
    std::string errorText() const override { return "No space left on device"; }
    int writesAfterFailure() const { return m_writesAfterFailure; }

private:
    std::size_t m_budget;
    bool m_failed = false;
    int m_writes = 0;
    int m_writesAfterFailure = 0;
};

TEST(LzwEncoder, AFailedSinkEndsTheImage) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> pixels(300000);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
    for (const std::size_t budget : {std::size_t{0}, std::size_t{40000}}) {
        FailingSink sink(budget);
        LzwEncoder encoder(sink);
        EXPECT_FALSE(encoder.encode(pixels) && encoder.finish()) << budget;
        EXPECT_FALSE(encoder.encode(pixels));
        EXPECT_FALSE(encoder.finish());
        EXPECT_EQ(sink.writesAfterFailure(), 1) << "nothing is written after the failure";
    }
}

}  // namespace
}  // namespace vantrel::gif

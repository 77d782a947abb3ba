// The LZW image data: golden bytes for the smallest case, a map-based reference encoder
// for streams long enough to fill the dictionary and for a table of images (with giflib's
// decoder), feeding in pieces, and sink failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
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

// Noise over every alphabet from 2 to 256 values, flat areas, gradients, runs broken by
// noise, a single pixel, and lengths on both sides of the first dictionary reset: each is
// byte-equal to the reference encoder's stream and decodes back to its indices.
TEST(LzwEncoder, TheReferenceCodeStreamForATableOfImages) {
    struct Case {
        std::string name;
        int width;
        int height;
        std::function<std::uint8_t(std::size_t i, std::mt19937& random)> pixel;
    };
    std::vector<Case> cases = {
        {"one pixel", 1, 1, [](std::size_t, std::mt19937&) { return std::uint8_t{200}; }},
        {"flat", 300, 300, [](std::size_t, std::mt19937&) { return std::uint8_t{3}; }},
        {"horizontal gradient", 256, 120, [](std::size_t i, std::mt19937&) { return std::uint8_t(i % 256); }},
        {"diagonal gradient", 200, 200,
         [](std::size_t i, std::mt19937&) { return std::uint8_t((i % 200 + i / 200) * 255 / 398); }},
        {"noisy gradient", 400, 300,
         [](std::size_t i, std::mt19937& r) { return std::uint8_t((i % 400) * 200 / 400 + r() % 8); }},
        {"runs and noise", 512, 256, [](std::size_t i, std::mt19937& r) {
             return (i / 700) % 2 == 0 ? std::uint8_t((i / 97) % 256) : std::uint8_t(r());
         }}};
    for (int bits = 1; bits <= 8; ++bits) {
        cases.push_back(
            {"noise over " + std::to_string(1 << bits) + " values", 300, 200,
             [bits](std::size_t, std::mt19937& r) { return std::uint8_t(r() & ((1u << bits) - 1)); }});
    }
    // Noise over 256 values enters about one code a pixel, so its first clear code falls
    // between 3839 and 4200 pixels: every length there is one case.
    for (int length = 3830; length <= 4200; length += 7) {
        cases.push_back({"noise of " + std::to_string(length) + " pixels", length, 1,
                         [](std::size_t, std::mt19937& r) { return std::uint8_t(r()); }});
    }
    for (const Case& c : cases) {
        std::mt19937 random(99);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = c.pixel(i, random);
        const Bytes ours = encoded(pixels);
        EXPECT_EQ(ours, referenceImageData(pixels)) << c.name;
        EXPECT_EQ(giftest::decodedImageData(ours, c.width, c.height), pixels) << c.name;
    }
}

// Random images (sizes, alphabets and run lengths drawn at random), whole and in random
// pieces.
TEST(LzwEncoder, RandomImagesWholeAndInPiecesMatchTheEarlierEncoder) {
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + static_cast<int>(random() % 700);
        const int height = 1 + static_cast<int>(random() % 90);
        const std::uint32_t alphabet = 1 + random() % 256;
        const std::uint32_t maxRun = 1 + random() % 40;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < pixels.size();) {
            const std::uint8_t value = static_cast<std::uint8_t>(random() % alphabet);
            for (std::uint32_t run = 1 + random() % maxRun; run > 0 && i < pixels.size(); --run)
                pixels[i++] = value;
        }
        const Bytes expected = referenceImageData(pixels);
        const Bytes whole = encoded(pixels);
        EXPECT_EQ(whole, expected) << "round " << round;
        EXPECT_EQ(giftest::decodedImageData(whole, width, height), pixels) << "round " << round;

        MemorySink sink;
        LzwEncoder encoder(sink);
        for (std::size_t at = 0; at < pixels.size();) {
            const std::size_t n = std::min<std::size_t>(1 + random() % 5000, pixels.size() - at);
            ASSERT_TRUE(encoder.encode(std::span(pixels).subspan(at, n)));
            at += n;
        }
        ASSERT_TRUE(encoder.finish());
        EXPECT_EQ(sink.bytes(), expected) << "round " << round << " in pieces";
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
    io::Error error() const override { return io::Error::system(ENOSPC); }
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

// Buffers kept on a thread serve image after image: each finds the dictionary as a fresh
// encoder does, also after an image whose sink failed in the middle of its code stream
// (its last entries never noted), and an image encoded inside another's takes buffers of
// its own.
TEST(LzwEncoder, KeptBuffersServeImageAfterImage) {
    struct Run {
        std::vector<std::vector<std::uint8_t>> images;
        std::vector<Bytes> outputs;
        bool nestedMatched = false;
    };
    Run run;
    std::mt19937 random(11);
    for (const std::uint32_t alphabet : {256u, 4u, 256u, 37u, 1u, 256u}) {
        std::vector<std::uint8_t> pixels(20000 + random() % 30000);
        for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % alphabet);
        run.images.push_back(std::move(pixels));
    }
    LzwEncoder::keepBuffersOnStack(
        [](void* context) {
            Run& run = *static_cast<Run*>(context);
            for (std::size_t i = 0; i < run.images.size(); ++i) {
                if (i == 2) {
                    // Fails after the first pieces of the code stream.
                    FailingSink failing(10000);
                    const auto encodeWhole = [](LzwEncoder& encoder, void* pixels) {
                        const auto& image = *static_cast<std::vector<std::uint8_t>*>(pixels);
                        return encoder.encode(image) && encoder.finish();
                    };
                    EXPECT_FALSE(LzwEncoder::withEncoderOnStack(failing, encodeWhole, &run.images[0]));
                }
                struct Job {
                    Run* run;
                    std::size_t index;
                    MemorySink sink;
                } job{&run, i, {}};
                const auto encodeImage = [](LzwEncoder& encoder, void* context) {
                    Job& job = *static_cast<Job*>(context);
                    const auto& image = job.run->images[job.index];
                    if (!encoder.encode(std::span(image).first(image.size() / 2))) return false;
                    if (job.index == 3) {
                        // Another image while this one holds the kept buffers.
                        MemorySink inner;
                        const auto whole = [](LzwEncoder& encoder, void* pixels) {
                            const auto& image = *static_cast<std::vector<std::uint8_t>*>(pixels);
                            return encoder.encode(image) && encoder.finish();
                        };
                        EXPECT_TRUE(LzwEncoder::withEncoderOnStack(inner, whole, &job.run->images[0]));
                        job.run->nestedMatched = inner.bytes() == referenceImageData(job.run->images[0]);
                    }
                    return encoder.encode(std::span(image).subspan(image.size() / 2)) && encoder.finish();
                };
                EXPECT_TRUE(LzwEncoder::withEncoderOnStack(job.sink, encodeImage, &job));
                run.outputs.push_back(job.sink.take());
            }
        },
        &run);
    ASSERT_EQ(run.outputs.size(), run.images.size());
    for (std::size_t i = 0; i < run.images.size(); ++i)
        EXPECT_EQ(run.outputs[i], referenceImageData(run.images[i])) << "image " << i;
    EXPECT_TRUE(run.nestedMatched);
}

}  // namespace
}  // namespace vantrel::gif

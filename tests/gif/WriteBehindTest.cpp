// The write-behind sink: the target gets the bytes in order whoever writes them, a stream
// of less than a buffer is written by the caller, and the first failure of the target
// ends the writing with the target's text.

#include <gtest/gtest.h>

#include <thread>

#include "gif/Parallel.h"
#include "gif/WriteBehind.h"
#include "io/ErrorText.h"

namespace vantrel::gif {
namespace {

// Collects the bytes, notes the threads it is written from, and fails from the write
// numbered `failAt` on (0: never).
class Target final : public OutputSink {
public:
    explicit Target(int failAt = 0) : m_failAt(failAt) {}
    bool write(ByteView bytes) override {
        if (std::this_thread::get_id() != m_owner) m_fromOthers = true;
        if (m_failAt != 0 && ++m_writes >= m_failAt) return false;
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    io::Error error() const override { return m_failAt != 0 ? io::Error::system(ENOSPC) : io::Error(); }
    const Bytes& bytes() const { return m_bytes; }
    bool writtenFromOthers() const { return m_fromOthers; }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    int m_failAt;
    int m_writes = 0;
    bool m_fromOthers = false;
    Bytes m_bytes;
};

// `size` bytes that differ from place to place, written in uneven pieces.
Bytes stream(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 11));
    return bytes;
}

bool writeInPieces(OutputSink& sink, const Bytes& bytes) {
    for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 7 % 40000 + 1)
        if (!sink.write(ByteView(bytes).subspan(at, std::min(piece, bytes.size() - at)))) return false;
    return true;
}

TEST(WriteBehind, TheTargetGetsTheBytesInOrder) {
    WorkerPool pool(2);
    struct Case {
        const char* what;
        std::size_t size;
        WorkerPool* pool;
        bool fromWorker;
    };
    const Case cases[] = {
        {"less than a buffer: the caller writes", 60000, &pool, false},
        {"many buffers, more than wait at a time", 2000000, &pool, true},
        {"without a pool", 2000000, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = stream(c.size);
        Target target;
        {
            WriteBehind behind(target, c.pool);
            ASSERT_TRUE(writeInPieces(behind, bytes));
            ASSERT_TRUE(behind.finish());
        }
        EXPECT_TRUE(target.bytes() == bytes);
        EXPECT_EQ(target.writtenFromOthers(), c.fromWorker);
    }
}

TEST(WriteBehind, TheFirstFailureOfTheTargetEndsTheWriting) {
    WorkerPool pool(2);
    for (const int failAt : {1, 3}) {
        SCOPED_TRACE(failAt);
        Target target(failAt);
        WriteBehind behind(target, &pool);
        const Bytes bytes = stream(3000000);
        const bool written = writeInPieces(behind, bytes) && behind.finish();
        EXPECT_FALSE(written);
        EXPECT_EQ(io::englishText(behind.error()), "No space left on device");
        EXPECT_EQ(target.bytes().size(), static_cast<std::size_t>(failAt - 1) * 64 * 1024)
            << "nothing after the failure";
        EXPECT_FALSE(behind.write(ByteView(bytes).first(10)));
    }
}

}  // namespace
}  // namespace vantrel::gif

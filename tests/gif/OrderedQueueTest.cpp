// The ordered queue: items pushed in any order from any thread come out in the order they
// were admitted, and what is in flight stays within its bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "gif/OrderedQueue.h"
#include "gif/Parallel.h"

namespace vantrel::gif {
namespace {

TEST(OrderedQueue, ItemsComeOutInTheOrderTheyWereAdmitted) {
    OrderedQueue<int> queue(8, 100);
    std::vector<std::size_t> indices;
    for (int i = 0; i < 5; ++i) indices.push_back(queue.admit(1));
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    queue.push(3, 30);
    queue.push(1, 10);
    EXPECT_FALSE(queue.tryTake()) << "item 0 is not there yet, whatever came after it";
    queue.push(0, 0);
    EXPECT_EQ(queue.tryTake(), 0);
    EXPECT_EQ(queue.tryTake(), 10);
    EXPECT_FALSE(queue.tryTake());
    queue.push(4, 40);
    queue.push(2, 20);
    EXPECT_EQ(queue.take(), 20);
    EXPECT_EQ(queue.take(), 30);
    EXPECT_EQ(queue.take(), 40);
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.tryTake()) << "nothing admitted";
}

TEST(OrderedQueue, TheBoundsCountWhatIsAdmittedUntilItIsTaken) {
    OrderedQueue<std::unique_ptr<int>> queue(3, 10);
    EXPECT_TRUE(queue.hasRoomFor(50)) << "an empty queue takes any item, alone";
    queue.push(queue.admit(50), std::make_unique<int>(0));
    EXPECT_FALSE(queue.hasRoomFor(0));
    EXPECT_EQ(*queue.take(), 0);

    EXPECT_EQ(queue.admit(4), 1u);
    EXPECT_EQ(queue.admit(4), 2u);
    EXPECT_TRUE(queue.hasRoomFor(2));
    EXPECT_FALSE(queue.hasRoomFor(3)) << "over the cost";
    EXPECT_EQ(queue.admit(0), 3u);
    EXPECT_FALSE(queue.hasRoomFor(0)) << "over the number of items";
    queue.push(1, std::make_unique<int>(1));
    EXPECT_EQ(*queue.take(), 1);
    EXPECT_TRUE(queue.hasRoomFor(6));
    EXPECT_FALSE(queue.hasRoomFor(7));
    queue.push(3, std::make_unique<int>(3));
    queue.push(2, std::make_unique<int>(2));
    EXPECT_EQ(*queue.take(), 2);
    EXPECT_EQ(*queue.take(), 3);
    EXPECT_TRUE(queue.hasRoomFor(10));
    EXPECT_EQ(queue.size(), 0u);
}

// A producer thread admits and hands the work to the pool, a consumer thread takes: the
// items come out in order whatever order the workers finish in, and the producer never
// gets ahead of the consumer by more than the bound.
TEST(OrderedQueue, WorkersProducerAndConsumerOnThreadsOfTheirOwn) {
    constexpr std::size_t kItems = 2000;
    constexpr std::size_t kBound = 5;
    WorkerPool pool(4);
    OrderedQueue<std::size_t> queue(kBound, 1000);
    std::atomic<bool> withinBounds{true};
    std::thread producer([&] {
        std::mt19937 random(3);
        for (std::size_t i = 0; i < kItems; ++i) {
            const std::size_t index = queue.admit(random() % 300);
            if (queue.size() > kBound) withinBounds = false;
            // Some work, of a length that differs from item to item, so they finish out of order.
            const unsigned spin = random() % 2000;
            const auto work = [&queue, index, spin] {
                volatile unsigned sink = 0;
                for (unsigned k = 0; k < spin; ++k) sink = sink + k;
                queue.push(index, index * 3);
            };
            if (!pool.post(work)) work();
        }
    });
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < kItems; ++i) taken.push_back(queue.take());  // waits for the producer too
    producer.join();
    EXPECT_TRUE(withinBounds);
    ASSERT_EQ(taken.size(), kItems);
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(taken[i], i * 3) << i;
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace vantrel::gif

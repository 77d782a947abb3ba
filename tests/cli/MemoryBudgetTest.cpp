// The batch's memory budget: pictures are admitted while they fit beside those before them,
// in the order they asked; one larger than the whole budget goes alone; what was admitted
// at once never passes the budget or the largest picture.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cli/MemoryBudget.h"

namespace vantrel::cli {
namespace {

using namespace std::chrono_literals;

TEST(MemoryBudget, APictureWaitsUntilItFitsAndOneLargerThanTheBudgetGoesAlone) {
    MemoryBudget budget(100);
    MemoryGrant first = budget.admit(60);
    std::atomic<bool> admitted{false};
    std::thread second([&] {
        MemoryGrant grant = budget.admit(50);
        admitted = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(admitted) << "60 + 50 passed a budget of 100";
    first.reset();
    second.join();
    EXPECT_TRUE(admitted);
    EXPECT_EQ(budget.held(), 0u);

    // Alone, a picture above the budget is admitted at once.
    MemoryGrant large = budget.admit(250);
    EXPECT_EQ(budget.held(), 250u);
    large = MemoryGrant();
    EXPECT_EQ(budget.held(), 0u);
}

TEST(MemoryBudget, ManyJobsHoldNoMoreThanTheBudgetOrTheLargestPicture) {
    MemoryBudget budget(1000);
    std::vector<std::thread> jobs;
    for (int j = 0; j < 8; ++j) {
        jobs.emplace_back([&budget, j] {
            for (int i = 0; i < 40; ++i) {
                // Now and then one larger than the budget.
                const std::uint64_t bytes = (i * 7 + j * 3) % 13 == 0 ? 1500 : 100 + (i * 37 + j * 11) % 400;
                MemoryGrant grant = budget.admit(bytes);
                std::this_thread::sleep_for(100us);
            }
        });
    }
    for (std::thread& job : jobs) job.join();
    EXPECT_LE(budget.peak(), 1500u);
    EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace vantrel::cli

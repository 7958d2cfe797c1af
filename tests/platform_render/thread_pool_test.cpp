#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/render/ThreadPool.h"

using platform::ThreadPool;

TEST(ThreadPool, RunsEveryIndexOnceAcrossThreads) {
    ThreadPool pool(4);
    EXPECT_EQ(pool.size(), 4);
    for (int round = 0; round < 50; ++round) {  // loops back to back reuse the workers
        std::vector<std::atomic<int>> runs(37);
        pool.parallelFor(37, [&](int i) { ++runs[i]; });
        for (auto& r : runs) ASSERT_EQ(r.load(), 1);
    }
}

TEST(ThreadPool, RethrowsAfterEveryIndexFinished) {
    ThreadPool pool(3);
    std::atomic<int> done{0};
    EXPECT_THROW(pool.parallelFor(20,
                                  [&](int i) {
                                      if (i == 3) throw std::runtime_error("band failed");
                                      ++done;
                                  }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 19);
    // Still usable afterwards.
    pool.parallelFor(5, [&](int) { ++done; });
    EXPECT_EQ(done.load(), 24);
}

TEST(ThreadPool, NestedLoopsRunInline) {
    ThreadPool pool(4);
    std::atomic<int> inner{0};
    pool.parallelFor(4, [&](int) { pool.parallelFor(3, [&](int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);
}

TEST(ThreadPool, CallsFromSeveralThreadsTakeTurns) {
    ThreadPool pool(3);
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int k = 0; k < 20; ++k) pool.parallelFor(8, [&](int) { ++total; });
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(total.load(), 4 * 20 * 8);
}

TEST(ThreadPool, OneThreadRunsOnTheCaller) {
    ThreadPool pool(1);
    auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    pool.parallelFor(10, [&](int) { elsewhere |= std::this_thread::get_id() != caller; });
    EXPECT_FALSE(elsewhere);
}

/*
 * Checks that a pool's parallel loop runs each index exactly once, carries an exception back to
 * the caller and runs inline when nested, and that a job can be sent to every worker while no loop
 * is running. Bodies mostly count into atomics or a locked vector, and the tests read the totals
 * after the call returns, which relies on the call waiting for all its work. The pool's size
 * includes the calling thread: a pool of 4 has 3 workers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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
                                      // Index 3 throws before it counts, so 19 of the 20 bodies
                                      // add one; the later loop of 5 brings the total to 24.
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
    // A nested loop that waited for workers held by the outer one could hang; 4 outer bodies times
    // 3 inner ones give 12.
    pool.parallelFor(4, [&](int) { pool.parallelFor(3, [&](int) { ++inner; }); });
    EXPECT_EQ(inner.load(), 12);
}

// Every body knows it runs inside a loop (so that work it would spread runs inline), on the caller
// and on the workers alike, and nothing outside one does, before or after.
TEST(ThreadPool, BodiesKnowTheyRunInsideALoop) {
    ThreadPool pool(4);
    EXPECT_FALSE(ThreadPool::insideLoop());
    std::atomic<int> inside{0}, outside{0};
    pool.parallelFor(16, [&](int) { ++(ThreadPool::insideLoop() ? inside : outside); });
    EXPECT_EQ(inside.load(), 16);
    EXPECT_EQ(outside.load(), 0);
    EXPECT_FALSE(ThreadPool::insideLoop());
    bool otherThread = true;
    std::thread([&] { otherThread = ThreadPool::insideLoop(); }).join();
    EXPECT_FALSE(otherThread);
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
    // A plain bool is enough here, since all bodies run one after another on the calling thread.
    pool.parallelFor(10, [&](int) { elsewhere |= std::this_thread::get_id() != caller; });
    EXPECT_FALSE(elsewhere);
}

TEST(ThreadPool, RunsOnEachWorkerOnceWhenIdle) {
    ThreadPool pool(4);
    const auto caller = std::this_thread::get_id();
    std::mutex m;
    std::vector<std::thread::id> ran;
    auto record = [&] {
        std::lock_guard lock(m);
        ran.push_back(std::this_thread::get_id());
    };
    for (int round = 0; round < 20; ++round) {
        ran.clear();
        ASSERT_TRUE(pool.tryOnEachWorker(record));
        ASSERT_EQ(ran.size(), 3u);
        // Sorting puts equal ids side by side, so unique would find a worker that ran the job
        // twice.
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(std::unique(ran.begin(), ran.end()), ran.end());
        EXPECT_EQ(std::find(ran.begin(), ran.end(), caller), ran.end());
        // Loops still reach the workers in between.
        std::atomic<int> n{0};
        pool.parallelFor(16, [&](int) { ++n; });
        EXPECT_EQ(n.load(), 16);
    }
    ThreadPool alone(1);
    bool anything = false;
    // With no workers the call still succeeds and runs nothing.
    EXPECT_TRUE(alone.tryOnEachWorker([&] { anything = true; }));
    EXPECT_FALSE(anything);
}

TEST(ThreadPool, RunsOnEachWorkerNeverDuringALoop) {
    ThreadPool pool(3);
    std::atomic<bool> inLoop{false}, release{false};
    std::thread looper([&] {
        pool.parallelFor(3, [&](int i) {
            // Index 0 holds the loop open until release is set, so the attempt below is sure to
            // meet a running loop.
            if (i == 0) {
                inLoop = true;
                while (!release) std::this_thread::yield();
            }
        });
    });
    while (!inLoop) std::this_thread::yield();
    std::atomic<int> ran{0};
    EXPECT_FALSE(pool.tryOnEachWorker([&] { ++ran; }));
    // Must come before the join, or the looper thread would never end.
    release = true;
    looper.join();
    // From inside a loop body, on any of its threads, it is refused too.
    std::atomic<int> refusedInside{0};
    pool.parallelFor(6, [&](int) { refusedInside += pool.tryOnEachWorker([&] { ++ran; }) ? 0 : 1; });
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(refusedInside.load(), 6);
    EXPECT_TRUE(pool.tryOnEachWorker([&] { ++ran; }));
    EXPECT_EQ(ran.load(), 2);
}

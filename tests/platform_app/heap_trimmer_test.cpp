#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/HeapTrimmer.h"
#include "platform/render/ThreadPool.h"

#if defined(__SANITIZE_ADDRESS__)
#define TH_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TH_TEST_ASAN 1
#endif
#endif

using platform::HeapTrimmer;

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;

// A latch the test opens once.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return open; });
    }
};

}  // namespace

// Each step sets the measured free memory, requests, waits for the trimmer and checks whether it
// handed back. The hand-back itself leaves the measure as it is (pages given back inside free
// blocks still count as free), unless the step says what it leaves.
TEST(HeapTrimmer, HandsBackOnlyWhenTheFreeMemoryGrewEnough) {
    struct Step {
        double freeMB;
        bool handsBack;
        bool whole = true;     // what the hand-back reports
        double leavesMB = -1;  // the measure after it, when it changes it
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"the first request with enough free", {{5, true}, {5, false}, {6.9, false}, {7, true}, {7, false}}},
        {"too little free at first", {{1, false}, {1.9, false}, {2, true}, {2, false}}},
        {"memory used again lowers the mark", {{5, true}, {1, false}, {2.9, false}, {3, true}, {4, false}}},
        {"the mark is what was left", {{8, true, true, 3}, {4.9, false}, {5, true}}},
        {"a partial hand-back is made again", {{5, true, false}, {5, true, false}, {5, true}, {5, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<std::size_t> free{0};
        std::atomic<int> runs{0};
        const Step* current = nullptr;
        HeapTrimmer trimmer(
            2 * kMB, [&] { return free.load(); },
            [&] {
                ++runs;
                if (current->leavesMB >= 0) free = static_cast<std::size_t>(current->leavesMB * kMB);
                return current->whole;
            });
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            current = &c.steps[i];
            free = static_cast<std::size_t>(current->freeMB * kMB);
            int before = runs;
            trimmer.request();
            trimmer.settle();
            EXPECT_EQ(runs - before, current->handsBack ? 1 : 0) << "step " << i;
        }
        EXPECT_EQ(trimmer.runs(), static_cast<std::uint64_t>(runs.load()));
    }
}

TEST(HeapTrimmer, RunsOffTheCallerOneAtATime) {
    Gate gate;
    std::atomic<int> inside{0}, overlaps{0}, runs{0};
    std::atomic<bool> onCaller{false};
    const auto caller = std::this_thread::get_id();
    HeapTrimmer trimmer(
        0, [] { return std::size_t(0); },
        [&] {
            if (++inside > 1) ++overlaps;
            onCaller = onCaller || std::this_thread::get_id() == caller;
            if (++runs == 1) gate.wait();
            --inside;
            return true;
        });
    trimmer.request();
    // Returns while the first run is held; these make one more run after it.
    while (runs.load() == 0) std::this_thread::yield();
    for (int i = 0; i < 5; ++i) trimmer.request();
    EXPECT_EQ(runs.load(), 1);
    gate.release();
    trimmer.settle();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_FALSE(onCaller.load());
}

TEST(HeapTrimmer, EndsWithItsOwnerAfterTheRunUnderWay) {
    Gate gate;
    std::atomic<int> started{0}, finished{0};
    std::thread opener;
    {
        HeapTrimmer trimmer(
            0, [] { return std::size_t(0); },
            [&] {
                ++started;
                gate.wait();
                ++finished;
                return true;
            });
        trimmer.request();
        while (started.load() == 0) std::this_thread::yield();
        opener = std::thread([&] { gate.release(); });
    }
    EXPECT_EQ(finished.load(), started.load());
    opener.join();
    // Never requested: nothing runs, and ending does not wait for anything.
    HeapTrimmer idle(
        0, [] { return std::size_t(0); }, [] { return true; });
    EXPECT_EQ(idle.runs(), 0u);
}

#if defined(__GLIBC__) && !defined(TH_TEST_ASAN)
// A worker's heap keeps the free top its temporaries left (below the trim threshold the game runs
// with); the hand-back gives it back.
TEST(HeapTrimmer, GivesBackTheFreeTopOfEachWorkersHeap) {
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 512 * 1024), 1);
    ASSERT_EQ(mallopt(M_TRIM_THRESHOLD, HeapTrimmer::kTrimThresholdBytes), 1);
    platform::ThreadPool pool(3);
    const auto churn = [] {
        std::vector<void*> blocks;
        blocks.reserve(40);  // nothing else between the blocks: freed, they join the heap's top
        for (int i = 0; i < 40; ++i) {
            blocks.push_back(std::malloc(200 * 1024));
            static_cast<char*>(blocks.back())[0] = 1;
        }
        for (void* b : blocks) std::free(b);
    };
    ASSERT_TRUE(pool.tryOnEachWorker(churn));
    std::size_t before = HeapTrimmer::heapFreeBytes();
    ASSERT_GE(before, 2 * 7 * kMB);  // about 8 MB left on each of the two workers' heaps
    EXPECT_TRUE(HeapTrimmer::giveBackFreeMemory(
        [&](const std::function<void()>& fn) { return pool.tryOnEachWorker(fn); }));
    std::size_t after = HeapTrimmer::heapFreeBytes();
    EXPECT_LT(after + 2 * 7 * kMB, before);
    // The workers' heaps serve their next temporaries as before.
    ASSERT_TRUE(pool.tryOnEachWorker(churn));
    // Busy workers are left for the next hand-back.
    EXPECT_FALSE(HeapTrimmer::giveBackFreeMemory([](const std::function<void()>&) { return false; }));
}
#endif

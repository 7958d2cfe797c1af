#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/render/PixelPool.h"

using platform::PixelPool;

namespace {

constexpr std::size_t kPage = 4096;

bool allZero(const void* block, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(block);
    return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

// Whether every page of the block is resident.
bool resident(void* block, std::size_t bytes) {
    std::vector<unsigned char> pages((bytes + kPage - 1) / kPage);
    if (mincore(block, bytes, pages.data()) != 0) return false;
    return std::all_of(pages.begin(), pages.end(), [](unsigned char v) { return (v & 1) != 0; });
}

bool noneResident(void* block, std::size_t bytes) {
    std::vector<unsigned char> pages((bytes + kPage - 1) / kPage);
    if (mincore(block, bytes, pages.data()) != 0) return false;
    return std::none_of(pages.begin(), pages.end(), [](unsigned char v) { return (v & 1) != 0; });
}

}  // namespace

// A block handed out again reads as zero whether it was kept resident (cleared by the pool) or had
// its pages given back (fresh zero pages from the system), at sizes around page boundaries.
TEST(PixelPool, ReusedBlocksReadAsZero) {
    struct Case {
        std::size_t keepBytes;
        std::size_t bytes;
    };
    const Case cases[] = {
        {1 << 20, 1},      {1 << 20, 4096}, {1 << 20, 4097}, {1 << 20, 100000},
        {1 << 20, 262144}, {0, 1},          {0, 4097},       {0, 262144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keepBytes << " bytes " << c.bytes);
        PixelPool pool(c.keepBytes);
        void* first = pool.allocate(c.bytes);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % kPage, 0u);
        EXPECT_TRUE(allZero(first, c.bytes));
        std::memset(first, 0xAB, c.bytes);
        pool.release(first, c.bytes);
        pool.settle();
        void* again = pool.allocate(c.bytes);
        ASSERT_EQ(again, first);  // the same block comes back: the case tests its clearing
        EXPECT_TRUE(allZero(again, c.bytes));
        pool.release(again, c.bytes);
    }
}

// Blocks larger than the kept ones are mapped on their own, zeroed, and unmapped once released.
TEST(PixelPool, MapsLargeBlocksAndUnmapsThemWhenReleased) {
    PixelPool pool(std::size_t(16) << 20);  // keeping would not apply to them
    EXPECT_EQ(pool.allocate(0), nullptr);
    pool.release(nullptr, 100);  // ignored
    const std::size_t sizes[] = {PixelPool::kLargestBlock + 1, std::size_t(1336) * 2176 * 4};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        void* block = pool.allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPage, 0u);
        EXPECT_TRUE(allZero(block, bytes));
        std::memset(block, 0x11, bytes);
        pool.release(block, bytes);
        pool.settle();
        std::vector<unsigned char> pages((bytes + kPage - 1) / kPage);
        EXPECT_NE(mincore(block, bytes, pages.data()), 0);  // no longer mapped
        EXPECT_EQ(pool.keptBytes(), 0u);
    }
}

// Freed blocks beyond what the pool keeps resident have their pages given back; the newest within it
// stay resident.
TEST(PixelPool, GivesBackPagesBeyondWhatItKeeps) {
    constexpr std::size_t kBlock = 4 * 4096;  // 16 KB
    PixelPool pool(2 * kBlock);
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
        void* b = pool.allocate(kBlock);
        ASSERT_NE(b, nullptr);
        std::memset(b, 0x5A, kBlock);  // resident now
        blocks.push_back(b);
    }
    for (void* b : blocks) pool.release(b, kBlock);
    pool.settle();
    EXPECT_EQ(pool.keptBytes(), 2 * kBlock);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(noneResident(blocks[i], kBlock)) << "block " << i;
    for (int i = 4; i < 6; ++i) EXPECT_TRUE(resident(blocks[i], kBlock)) << "block " << i;

    // Reuse takes the kept blocks first, the newest first, then the given-back ones.
    EXPECT_EQ(pool.allocate(kBlock), blocks[5]);
    EXPECT_EQ(pool.allocate(kBlock), blocks[4]);
    EXPECT_EQ(pool.keptBytes(), 0u);
    void* next = pool.allocate(kBlock);
    EXPECT_TRUE(std::find(blocks.begin(), blocks.begin() + 4, next) != blocks.begin() + 4);
    EXPECT_TRUE(allZero(next, kBlock));
}

// Blocks live at the same time never overlap, also when threads take and free them at once.
TEST(PixelPool, BlocksOfThreadsNeverOverlap) {
    PixelPool pool(64 * 1024);
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::pair<std::uint8_t*, std::size_t>> live;
            for (int i = 0; i < 400; ++i) {
                std::size_t bytes = 1 + static_cast<std::size_t>((i * 7919 + t * 104729) % (64 * 1024));
                auto* b = static_cast<std::uint8_t*>(pool.allocate(bytes));
                if (!b || !allZero(b, bytes)) ++faults[t];
                if (!b) continue;
                std::memset(b, t + 1, bytes);
                live.emplace_back(b, bytes);
                if (live.size() > 8) {  // check and free the oldest
                    auto [at, n] = live.front();
                    if (!std::all_of(at, at + n, [&](std::uint8_t v) { return v == t + 1; })) ++faults[t];
                    pool.release(at, n);
                    live.erase(live.begin());
                }
            }
            for (auto [at, n] : live) {
                if (!std::all_of(at, at + n, [&](std::uint8_t v) { return v == t + 1; })) ++faults[t];
                pool.release(at, n);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
    pool.settle();
    EXPECT_LE(pool.keptBytes(), 64u * 1024u);
}

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/render/PixelAllocator.h"

using platform::BitmapData;
using platform::PixelAllocator;
using platform::PixelPool;
using Words = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

namespace {

constexpr std::size_t kPoolWords = PixelAllocator<std::uint32_t>::kPoolBytes / 4;

bool pageAligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % PixelPool::kPageBytes == 0;
}

}  // namespace

// Sizes on both sides of the line between heap and pool blocks, and past the pool's largest kept
// block: every block goes back where it came from however the vector grows, shrinks or trades.
TEST(PixelAllocatorTest, BlocksOfEverySizeKeepTheirWordsThroughGrowthCopiesAndSwaps) {
    for (std::size_t n : {std::size_t(1), kPoolWords - 1, kPoolWords, kPoolWords + 1,
                          PixelPool::kLargestBlock / 4 + 3, std::size_t(880 * 1320)}) {
        SCOPED_TRACE(n);
        Words a(n);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](std::uint32_t v) { return v == 0; }));
        if (n * 4 >= PixelAllocator<std::uint32_t>::kPoolBytes) {
            EXPECT_TRUE(pageAligned(a.data()));
        }
        std::iota(a.begin(), a.end(), 7u);
        Words b = a;
        EXPECT_EQ(b, a);
        b.resize(n * 2 + 1, 5u);  // grows across the line for the small ones
        EXPECT_EQ(b[n - 1], std::uint32_t(7 + n - 1));
        EXPECT_EQ(b.back(), 5u);
        b.resize(n / 2);
        b.shrink_to_fit();
        EXPECT_EQ(b.size(), n / 2);
        Words c;
        c.swap(a);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(c.size(), n);
        a = std::move(c);
        EXPECT_EQ(a.front(), 7u);
        a.assign(3, 9u);
        EXPECT_EQ(a, (std::vector<std::uint32_t>{9, 9, 9}));
    }
}

// A bitmap's pixels are such words: large pictures leave the heap, and what they hold reads the
// same as plain words.
TEST(PixelAllocatorTest, BitmapPixelsComeFromThePoolAndCompareAsWords) {
    BitmapData large(880, 1320, false, 0x123456);
    EXPECT_TRUE(pageAligned(large.pixels().data()));
    EXPECT_EQ(large.pixels().front(), 0xFF123456u);
    BitmapData small(2, 2, true, 0x80FF0000u);
    EXPECT_EQ(small.pixels(), (std::vector<std::uint32_t>(4, 0x80FF0000u)));
    EXPECT_NE(small.pixels(), (std::vector<std::uint32_t>(3, 0x80FF0000u)));
    auto copy = large.clone();
    EXPECT_EQ(copy->pixels(), large.pixels());
    EXPECT_NE(copy->pixels().data(), large.pixels().data());
}

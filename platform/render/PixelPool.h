#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Zeroed memory for the pixels of pictures. Small blocks (whole pages) are carved from large mappings
// of our own: the heap cannot give back the pages of freed pictures while live blocks sit above
// them, so the resident memory of a session would keep the high-water mark of its small pictures.
// Here a freed small block stays resident for reuse (without a system call or page faults) only
// while the kept blocks total at most `keepBytes`; the oldest beyond that have their pages given
// back to the system and are reused as fresh zero pages, faulted in at once. Larger blocks are mapped
// on their own (left untouched, so that the threads painting them take their page faults).
// Pages are given back and large blocks unmapped by a thread of the pool, off the threads that
// draw (unmapping a full-screen picture takes a millisecond or more). Safe to use from any thread.
class PixelPool {
  public:
    static constexpr std::size_t kPageBytes = 4096;
    // Blocks up to this size (whole pages) are carved and kept for reuse; larger ones are mapped.
    static constexpr std::size_t kLargestBlock = std::size_t(256) << 10;

    explicit PixelPool(std::size_t keepBytes);
    ~PixelPool();
    PixelPool(const PixelPool&) = delete;
    PixelPool& operator=(const PixelPool&) = delete;

    // The pool the renderer's pictures share (it lives until the last of their blocks is freed).
    static std::shared_ptr<PixelPool> shared();

    // A page-aligned block of at least `bytes` (1 or more) whose first `bytes` bytes are zero; null
    // when the system refuses more memory.
    void* allocate(std::size_t bytes);
    // Gives back a block from allocate() with the same `bytes`.
    void release(void* block, std::size_t bytes);

    // Bytes of freed blocks kept resident for reuse, at most keepBytes.
    std::size_t keptBytes() const;
    // Waits until the blocks beyond the kept ones have had their pages given back and the released
    // large blocks are unmapped (for tests).
    void settle();

  private:
    struct Block {
        std::uint8_t* at;
        std::uint64_t order;  // when it was freed: the oldest kept blocks go first
    };
    static constexpr std::size_t kClasses = kLargestBlock / kPageBytes;  // one per page count
    // Address space reserved at a time; its pages are resident only once written.
    static constexpr std::size_t kRegionBytes = std::size_t(64) << 20;

    static std::size_t pagesFor(std::size_t bytes) { return (bytes + kPageBytes - 1) / kPageBytes; }
    std::uint8_t* carve(std::size_t pages);  // called with mutex_ held
    bool giveBackExcess();                   // called with mutex_ held; true when it queued any
    void run();

    const std::size_t keepBytes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::deque<Block> kept_[kClasses];                            // resident, newest at the back
    std::vector<std::uint8_t*> cold_[kClasses];                   // given back: zero pages on next touch
    std::vector<std::pair<std::uint8_t*, std::size_t>> pending_;  // blocks (pages) to give back
    std::vector<std::pair<void*, std::size_t>> unmaps_;           // large blocks (bytes) to unmap
    std::vector<std::pair<std::uint8_t*, std::size_t>> regions_;  // mappings (bytes)
    std::uint8_t* next_ = nullptr;                                // unused part of the newest region
    std::uint8_t* end_ = nullptr;
    std::size_t keptBytes_ = 0;
    std::uint64_t order_ = 0;
    bool busy_ = false;  // the thread is giving pages back
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform

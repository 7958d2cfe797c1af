#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Hands the allocator's free memory back to the system on a thread of its own, so that the thread
// asking for it never waits for it, and only when it is worth it: when the free memory has grown by
// at least `worthBytes` over the least measured since the last hand-back (right after it, or lower
// when the memory was used again). Memory reused and freed frame after frame stays put: giving it
// back would have it faulted in anew by the next frames.
// A hand-back that could give back only part (`work` returns false) is made again at the next
// request. A request measures the free memory and hands back when worth it, on the trimmer's thread; runs
// never overlap: a request made while one is under way makes one more after it, and requests made
// before one starts are served by it. The thread is made on the first request and ends with the
// trimmer, which waits for a run under way; requests still pending then are dropped.
class HeapTrimmer {
  public:
    // `freeBytes` measures the free memory, `work` hands it back (false: only part of it).
    HeapTrimmer(std::size_t worthBytes, std::function<std::size_t()> freeBytes, std::function<bool()> work);
    ~HeapTrimmer();
    HeapTrimmer(const HeapTrimmer&) = delete;
    HeapTrimmer& operator=(const HeapTrimmer&) = delete;

    // Asks for a run; returns at once.
    void request();
    // Hand-backs (runs of `work`) finished so far.
    std::uint64_t runs() const;
    // Waits until no run is pending or under way (for tests).
    void settle();

    // The allocator's free memory, in its heaps' free blocks and tops (given back or not).
    static std::size_t heapFreeBytes();
    // What the game process's trimmer runs: the free pages of every heap of the allocator are
    // given back, and on each of `eachWorker`'s threads the free top of that thread's own heap
    // (which the allocator keeps until the thread frees a large block, and then only beyond a
    // high threshold). `eachWorker` returns false when the workers are busy: their heaps are
    // left, and so is the result false. The trim threshold is left at kTrimThresholdBytes.
    static bool giveBackFreeMemory(const std::function<bool(const std::function<void()>&)>& eachWorker);
    // The threshold beyond which the allocator gives back a heap's free top when a block is freed,
    // in the game process (Runtime::tuneAllocator).
    static constexpr int kTrimThresholdBytes = 16 * 1024 * 1024;

  private:
    void run();

    const std::size_t worthBytes_;
    std::function<std::size_t()> freeBytes_;
    std::function<bool()> work_;
    std::size_t least_ = 0;  // the least free memory measured since the last hand-back (thread_'s)
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool pending_ = false;
    bool running_ = false;
    bool stop_ = false;
    std::uint64_t runs_ = 0;
    std::thread thread_;
};

}  // namespace platform

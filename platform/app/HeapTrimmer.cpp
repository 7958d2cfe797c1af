#include "platform/app/HeapTrimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "platform/core/Log.h"

namespace platform {

HeapTrimmer::HeapTrimmer(std::size_t worthBytes, std::function<std::size_t()> freeBytes,
                         std::function<bool()> work)
    : worthBytes_(worthBytes), freeBytes_(std::move(freeBytes)), work_(std::move(work)) {}

HeapTrimmer::~HeapTrimmer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void HeapTrimmer::request() {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake = !pending_;
        pending_ = true;
    }
    if (wake) wake_.notify_one();
}

std::uint64_t HeapTrimmer::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

void HeapTrimmer::settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (!pending_ && !running_); });
}

void HeapTrimmer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) break;
        pending_ = false;
        running_ = true;
        lock.unlock();
        bool ran = false;
        try {
            std::size_t free = freeBytes_();
            least_ = std::min(least_, free);
            if (free >= least_ + worthBytes_) {
                bool whole = work_();
                ran = true;
                if (whole) least_ = freeBytes_();
            }
        } catch (const std::exception& e) {
            log(std::string("heap trimmer: ") + e.what());
        } catch (...) {
            log("heap trimmer: the run failed");
        }
        lock.lock();
        running_ = false;
        if (ran) ++runs_;
        idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

std::size_t HeapTrimmer::heapFreeBytes() {
#if defined(__GLIBC__)
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}

bool HeapTrimmer::giveBackFreeMemory(const std::function<bool(const std::function<void()>&)>& eachWorker) {
#if defined(__GLIBC__)
    // The workers' heaps first, while the frame just rendered leaves them idle. A thread's own heap
    // gives back its top only in a free of a large block on it, and only when the top exceeds the
    // trim threshold: lowered for the moment, each worker frees such a block. Frees elsewhere
    // meanwhile may give back their heap's top too, which does no harm.
    constexpr int kQuietTrimBytes = 256 * 1024;
    // Beyond the per-thread caches and the smallest blocks' bins: freed into the heap itself.
    constexpr std::size_t kProbeBytes = 64 * 1024;
    bool whole = true;
    if (eachWorker && mallopt(M_TRIM_THRESHOLD, kQuietTrimBytes) == 1) {
        whole = eachWorker([] {
            void* volatile block = std::malloc(kProbeBytes);
            std::free(block);
        });
        mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
    }
    // Free pages inside every heap's free blocks, and the main heap's top.
    malloc_trim(0);
    return whole;
#else
    (void)eachWorker;
    return true;
#endif
}

}  // namespace platform

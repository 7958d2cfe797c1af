#include "platform/render/PixelPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TH_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TH_POOL_ASAN 1
#endif
#endif
#if defined(TH_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define TH_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define TH_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define TH_POISON(at, bytes) ((void)(at), (void)(bytes))
#define TH_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace platform {

namespace {

// Freed small pictures kept resident for reuse: what the pictures made and dropped within a few
// frames of an animation take, so that steady drawing neither faults pages in nor gives them back.
// More would stay resident beside the next screen's large pictures.
constexpr std::size_t kSharedKeepBytes = std::size_t(4) << 20;

}  // namespace

PixelPool::PixelPool(std::size_t keepBytes) : keepBytes_(keepBytes), thread_([this] { run(); }) {}

PixelPool::~PixelPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    for (auto& [at, bytes] : regions_) {
        TH_UNPOISON(at, bytes);
        munmap(at, bytes);
    }
}

std::shared_ptr<PixelPool> PixelPool::shared() {
    static const std::shared_ptr<PixelPool> pool = std::make_shared<PixelPool>(kSharedKeepBytes);
    return pool;
}

std::uint8_t* PixelPool::carve(std::size_t pages) {
    std::size_t bytes = pages * kPageBytes;
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        void* p = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        next_ = static_cast<std::uint8_t*>(p);
        end_ = next_ + kRegionBytes;
        regions_.emplace_back(next_, kRegionBytes);
    }
    std::uint8_t* at = next_;
    next_ += bytes;
    return at;
}

void* PixelPool::allocate(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    if (bytes > kLargestBlock) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    std::size_t pages = pagesFor(bytes);
    std::uint8_t* at = nullptr;
    bool dirty = false;  // resident with old pixels, else zero pages yet to be faulted in
    {
        std::lock_guard lock(mutex_);
        auto& kept = kept_[pages - 1];
        auto& cold = cold_[pages - 1];
        if (!kept.empty()) {
            // The most recently freed: the likeliest still to be in the caches.
            at = kept.back().at;
            kept.pop_back();
            keptBytes_ -= pages * kPageBytes;
            dirty = true;
        } else if (!cold.empty()) {
            at = cold.back();
            cold.pop_back();
        } else {
            at = carve(pages);
        }
    }
    if (!at) return nullptr;
    TH_UNPOISON(at, bytes);
    if (dirty) {
        std::memset(at, 0, bytes);
    } else {
#if defined(MADV_POPULATE_WRITE)
        // One call faults every page in, several times cheaper than a fault per page when written
        // (a screen's worth of small pictures is made in one frame). Refused by older kernels: then
        // the pages fault in as they are written.
        madvise(at, pages * kPageBytes, MADV_POPULATE_WRITE);
#endif
    }
    return at;
}

void PixelPool::release(void* block, std::size_t bytes) {
    if (!block) return;
    if (bytes > kLargestBlock) {
        {
            std::lock_guard lock(mutex_);
            unmaps_.emplace_back(block, bytes);
        }
        wake_.notify_one();
        return;
    }
    std::size_t pages = pagesFor(bytes);
    auto* at = static_cast<std::uint8_t*>(block);
    TH_POISON(at, pages * kPageBytes);
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        kept_[pages - 1].push_back({at, order_++});
        keptBytes_ += pages * kPageBytes;
        wake = giveBackExcess();
    }
    if (wake) wake_.notify_one();
}

bool PixelPool::giveBackExcess() {
    bool queued = false;
    while (keptBytes_ > keepBytes_) {
        std::size_t oldest = kClasses;
        for (std::size_t c = 0; c < kClasses; ++c)
            if (!kept_[c].empty() &&
                (oldest == kClasses || kept_[c].front().order < kept_[oldest].front().order))
                oldest = c;
        if (oldest == kClasses) break;
        pending_.emplace_back(kept_[oldest].front().at, oldest + 1);
        kept_[oldest].pop_front();
        keptBytes_ -= (oldest + 1) * kPageBytes;
        queued = true;
    }
    return queued;
}

void PixelPool::run() {
    std::vector<std::pair<std::uint8_t*, std::size_t>> work;
    std::vector<std::pair<void*, std::size_t>> unmaps;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty() || !unmaps_.empty(); });
        if (pending_.empty() && unmaps_.empty()) return;  // stopping
        work.swap(pending_);
        unmaps.swap(unmaps_);
        busy_ = true;
        lock.unlock();
        for (auto& [at, bytes] : unmaps) munmap(at, bytes);
        unmaps.clear();
        // Neighbouring blocks are given back in one call.
        std::sort(work.begin(), work.end());
        for (std::size_t i = 0; i < work.size();) {
            std::uint8_t* from = work[i].first;
            std::uint8_t* to = from + work[i].second * kPageBytes;
            for (++i; i < work.size() && work[i].first == to; ++i) to += work[i].second * kPageBytes;
            madvise(from, static_cast<std::size_t>(to - from), MADV_DONTNEED);
        }
        lock.lock();
        for (auto& [at, pages] : work) cold_[pages - 1].push_back(at);
        work.clear();
        busy_ = false;
        settled_.notify_all();
    }
}

std::size_t PixelPool::keptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

void PixelPool::settle() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return pending_.empty() && unmaps_.empty() && !busy_; });
}

}  // namespace platform

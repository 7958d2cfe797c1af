/*
 * Keeps one ThreadPool behind a mutex and makes it lazily: setThreadCount only records a number,
 * and the next parallelFor compares it with the pool's size and rebuilds the pool if they differ.
 */
#include "platform/render/RenderPool.h"

#include <algorithm>
#include <thread>

#include "platform/render/ThreadPool.h"

namespace platform {
namespace {

constexpr int kMaxThreads = 8;

int defaultThreads() {
    unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell, which gives 1 thread here; 16 gives 8.
    return std::clamp(static_cast<int>(hw == 0 ? 1 : hw), 1, kMaxThreads);
}

}  // namespace

RenderPool::RenderPool() = default;
RenderPool::~RenderPool() = default;

ThreadPool& RenderPool::threads() {
    std::lock_guard lock(mutex_);
    int n = wanted_ > 0 ? wanted_ : defaultThreads();
    if (!pool_ || pool_->size() != n) {
        pool_.reset();
        pool_ = std::make_unique<ThreadPool>(n);
    }
    return *pool_;
}

void RenderPool::parallelFor(int count, const std::function<void(int)>& body) {
    threads().parallelFor(count, body);
}

bool RenderPool::tryOnEachWorker(const std::function<void()>& fn) {
    // Held throughout: the workers are not remade meanwhile.
    std::lock_guard lock(mutex_);
    // With no pool made yet there is no worker to run fn on, which counts as success.
    return !pool_ || pool_->tryOnEachWorker(fn);
}

void RenderPool::setThreadCount(int threads) {
    std::lock_guard lock(mutex_);
    wanted_ = std::clamp(threads, 0, 64);
}

int RenderPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return wanted_ > 0 ? wanted_ : defaultThreads();
}

}  // namespace platform

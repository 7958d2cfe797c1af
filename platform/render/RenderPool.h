#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class ThreadPool;

// The threads that draw the renderer's bands and prepare its rasters (the caller included). The
// worker threads are made on the first loop, and made anew when the wanted count has changed.
// Each runtime owns one (Runtime::renderPool()); a tool drawing without a runtime makes its own.
class RenderPool {
  public:
    RenderPool();
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    // Runs body(i) for i in [0, count) on the pool's threads (the caller included), returning when
    // all have run; from inside such a body it runs inline.
    void parallelFor(int count, const std::function<void(int)>& body);
    // Runs fn once on each worker thread made so far (ThreadPool::tryOnEachWorker); false while a
    // loop runs. Safe from any thread.
    bool tryOnEachWorker(const std::function<void()>& fn);

    // Threads drawing bands (the caller included); at least 1. Default: hardware threads, at most 8.
    // 0 restores the default.
    void setThreadCount(int threads);
    int threadCount() const;

  private:
    ThreadPool& threads();

    mutable std::mutex mutex_;
    std::unique_ptr<ThreadPool> pool_;
    int wanted_ = 0;  // 0: default
};

}  // namespace platform

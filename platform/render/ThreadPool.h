#pragma once
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// A fixed set of worker threads for data-parallel loops (the renderer's bands). parallelFor blocks
// until every index has run; the calling thread takes part. Calls from several threads are run one
// after the other; a call from inside a running loop body runs inline on its thread.
class ThreadPool {
  public:
    // `threads` counts the caller: 1 means no workers.
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()) + 1; }
    // True on a thread running a loop's body (of any pool): a loop it calls runs inline.
    static bool insideLoop();

    // Runs body(i) for every i in [0, count), in any order and on any of the threads. An exception
    // from a body is rethrown here once all indices have finished (the first one wins).
    void parallelFor(int count, const std::function<void(int)>& body);

    // Runs fn once on every worker thread (not the caller), returning when all have run; false,
    // without running it, while a loop is running (fn must not wait for one). A loop called
    // meanwhile waits for it. Exceptions from fn are dropped. For work that must run on each
    // thread itself, such as handing back memory its allocator holds for it.
    bool tryOnEachWorker(const std::function<void()>& fn);

  private:
    void workerLoop();
    void runIndices();

    std::vector<std::thread> workers_;
    std::mutex callMutex_;  // one loop at a time

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* body_ = nullptr;
    int count_ = 0;
    int next_ = 0;
    int finished_ = 0;
    std::uint64_t generation_ = 0;
    const std::function<void()>* each_ = nullptr;  // tryOnEachWorker's fn while it runs
    std::uint64_t eachGeneration_ = 0;
    int eachLeft_ = 0;  // workers yet to run each_
    bool stopping_ = false;
    std::exception_ptr error_;
};

}  // namespace platform

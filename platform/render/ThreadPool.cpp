/*
 * Spreads a loop's indices over the calling thread and the workers, each taking the next index
 * from a shared counter until none is left. parallelFor publishes the loop under mutex_, wakes the
 * workers, joins in through runIndices and then waits for the finished count to reach the total.
 * tryOnEachWorker uses the same wake-up with its own generation counter. Either call holds
 * callMutex_ while its job is out, so the shared fields describe one job at a time.
 */
#include "platform/render/ThreadPool.h"

#include <algorithm>

namespace platform {

namespace {
thread_local bool tInsideLoop = false;
}

bool ThreadPool::insideLoop() {
    return tInsideLoop;
}

ThreadPool::ThreadPool(int threads) {
    // The caller counts as one thread: 4 gives 3 workers, while 1, 0 or a negative number gives
    // none.
    int workers = std::max(0, threads - 1);
    workers_.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadPool::parallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    // A nested call must not reach callMutex_: an outer loop of this pool holds it until the
    // current body returns, so locking it here would deadlock.
    if (tInsideLoop || workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    std::lock_guard call(callMutex_);
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    runIndices();
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        // Waits on finished_, not next_, because indices already handed out may still be using the
        // caller's body.
        done_.wait(lock, [this] { return finished_ == count_; });
        body_ = nullptr;
        error = error_;
        error_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

bool ThreadPool::tryOnEachWorker(const std::function<void()>& fn) {
    if (tInsideLoop) return false;
    std::unique_lock call(callMutex_, std::try_to_lock);
    if (!call.owns_lock()) return false;
    if (workers_.empty()) return true;
    {
        std::lock_guard lock(mutex_);
        each_ = &fn;
        eachLeft_ = static_cast<int>(workers_.size());
        ++eachGeneration_;
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return eachLeft_ == 0; });
    each_ = nullptr;
    return true;
}

void ThreadPool::runIndices() {
    tInsideLoop = true;
    while (true) {
        int index;
        const std::function<void(int)>* body;
        {
            std::lock_guard lock(mutex_);
            if (!body_ || next_ >= count_) break;
            index = next_++;
            body = body_;
        }
        std::exception_ptr error;
        try {
            (*body)(index);
        } catch (...) {
            error = std::current_exception();
        }
        bool last;
        {
            std::lock_guard lock(mutex_);
            // An error does not end the loop, since finished_ must still reach count_ to release
            // the caller.
            if (error && !error_) error_ = error;
            last = ++finished_ == count_;
        }
        if (last) done_.notify_all();
    }
    tInsideLoop = false;
}

void ThreadPool::workerLoop() {
    std::uint64_t seen = 0;
    std::uint64_t eachSeen = 0;
    while (true) {
        const std::function<void()>* each = nullptr;
        {
            std::unique_lock lock(mutex_);
            // A worker that wakes after the last index was taken goes back to sleep. The seen
            // counters keep it from running one fn twice.
            wake_.wait(lock, [&] {
                return stopping_ || (generation_ != seen && body_ && next_ < count_) ||
                       (eachGeneration_ != eachSeen && each_);
            });
            if (stopping_) return;
            if (eachGeneration_ != eachSeen && each_) {
                eachSeen = eachGeneration_;
                each = each_;
            } else {
                seen = generation_;
            }
        }
        if (!each) {
            runIndices();
            continue;
        }
        // An exception leaving the thread would end the program, and eachLeft_ would never reach
        // 0.
        try {
            (*each)();
        } catch (...) {
        }
        bool last;
        {
            std::lock_guard lock(mutex_);
            last = --eachLeft_ == 0;
        }
        if (last) done_.notify_all();
    }
}

}  // namespace platform

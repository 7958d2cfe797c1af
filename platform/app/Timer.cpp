/*
 * Turns clock readings into timer events. start() fixes the first due time and hands the timer to
 * the runtime; fireIfDue() then counts, reschedules and dispatches. Count and next due time are
 * settled before the handlers run, so a handler may stop, reset or restart the timer and the
 * return value reports the state it left.
 */
#include "platform/app/Timer.h"

#include <cmath>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"

namespace platform {

std::uint64_t Timer::nextSequence() {
    static std::uint64_t next = 0;
    return ++next;
}

Timer::Timer(double delayMs, int repeatCount_)
    : delay(delayMs), repeatCount(repeatCount_), sequence_(nextSequence()) {}

Timer::~Timer() {
    running_ = false;
}

std::int64_t Timer::delayMillis() const {
    if (!(delay >= 1)) return 1;  // also NaN
    if (delay > 1e15) return static_cast<std::int64_t>(1e15);
    return static_cast<std::int64_t>(std::ceil(delay));
}

void Timer::start() {
    if (running_) return;
    Runtime* rt = Runtime::current();
    auto self = weak_from_this().lock();
    if (rt == nullptr || !self) {
        log(rt == nullptr ? "timer: start() without a runtime ignored"
                          : "timer: start() on a timer not held by a shared_ptr ignored");
        return;
    }
    running_ = true;
    nextDue_ = rt->clock().millisSinceStart() + delayMillis();
    rt->scheduleTimer(self);
}

void Timer::stop() {
    running_ = false;
}

void Timer::reset() {
    running_ = false;
    count_ = 0;
}

bool Timer::fireIfDue(std::int64_t nowMs) {
    if (!running_) return false;
    if (nowMs < nextDue_) return true;
    ++count_;
    if (repeatCount > 0 && count_ >= repeatCount) {
        running_ = false;
    } else {
        // The next tick on the timer's own phase, skipping the ones already missed.
        const std::int64_t d = delayMillis();
        nextDue_ += d;
        // With d = 100, a tick due at 100 and now at 350, the line above gives 200, then (350 -
        // 200) / 100 + 1 = 2 periods lead to 400.
        if (nextDue_ <= nowMs) nextDue_ += ((nowMs - nextDue_) / d + 1) * d;
    }
    Event tick(events::TIMER);
    dispatchEvent(tick);
    // The count is tested again because a handler's reset() makes it 0, which drops the
    // completion.
    if (repeatCount > 0 && count_ >= repeatCount) {
        Event done(events::TIMER_COMPLETE);
        dispatchEvent(done);
    }
    return running_;
}

}  // namespace platform

#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/EventDispatcher.h"

namespace platform {

class Runtime;

// A timer that dispatches TIMER every `delay` ms while running, repeatCount times (0 = forever), then
// TIMER_COMPLETE right after the last TIMER. Hold it in a shared_ptr: start() schedules it with the
// current runtime, which keeps it weakly, so a timer that is destroyed stops.
//
// - Ticks are delivered in tick step 1 by the runtime's clock; timers and delayed calls due at the
//   same millisecond run in the order they were made. A late tick fires once (no burst of catch-up
//   ticks); the following ones stay on the timer's phase (start time + k * delay), the missed ones
//   skipped.
// - start() on a running timer does nothing and keeps its phase. stop() keeps the count; reset()
//   stops and sets the count back to 0. After TIMER_COMPLETE the timer is stopped; start() runs it
//   again (each further tick completes again) until reset().
// - Handlers may be attached and detached at any time, also while running and inside a handler; a
//   running timer without a handler ticks with no effect. stop()/reset()/start() inside a handler
//   take effect at once (TIMER_COMPLETE still follows the TIMER that reached the count, unless the
//   handler reset the count).
// - The delay is rounded up to whole milliseconds, at least 1.
class Timer : public EventDispatcher, public std::enable_shared_from_this<Timer> {
  public:
    Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    double delay;
    int repeatCount;
    int currentCount() const { return count_; }
    bool running() const { return running_; }

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

    // Runtime side: clock time of the next tick while running.
    std::int64_t nextDue() const { return nextDue_; }
    // Creation order, shared with the runtime's delayed calls (ties of equal due times).
    std::uint64_t sequence() const { return sequence_; }
    static std::uint64_t nextSequence();
    // Runtime side: fires when due; returns false when the timer should be dropped from the schedule.
    bool fireIfDue(std::int64_t nowMs);

  private:
    std::int64_t delayMillis() const;

    int count_ = 0;
    bool running_ = false;
    std::int64_t nextDue_ = 0;
    std::uint64_t sequence_;
};

}  // namespace platform

#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/EventDispatcher.h"

namespace platform {

class Runtime;

// A timer that dispatches TIMER every `delay` ms while running, repeatCount times (0 = forever), then
// TIMER_COMPLETE. Ticks are delivered in tick step 1 by the runtime's clock; a late tick fires once
// (no burst of catch-up ticks). A timer that is destroyed stops.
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

    // Runtime side: fires when due; returns false when the timer should be dropped from the schedule.
    bool fireIfDue(std::int64_t nowMs);

private:
    int count_ = 0;
    bool running_ = false;
    std::int64_t nextDue_ = 0;
};

}  // namespace platform

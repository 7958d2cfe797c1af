/*
 * Reads elapsed time from a steady clock, which wall-clock adjustments don't disturb, and epoch
 * time from the system clock. The local date is worked out from the epoch time unless a virtual
 * clock holds a fixed one.
 */
#include "platform/app/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {

std::int64_t steadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Local date of an epoch time in the process's time zone (TZ).
LocalDate toLocalDate(std::int64_t epochMs) {
    // Floor division so that times before 1970 keep a milliseconds part in 0..999.
    std::int64_t secs = epochMs / 1000;
    std::int64_t ms = epochMs % 1000;
    // Division truncates towards zero: -1 gives secs 0 and ms -1, which become -1 and 999, the
    // last millisecond before 1970.
    if (ms < 0) {
        ms += 1000;
        --secs;
    }
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    LocalDate d;
    // A time that can't be converted yields the default date, 1970-01-01.
    if (localtime_r(&t, &tm) == nullptr) return d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.weekday = tm.tm_wday;
    d.hours = tm.tm_hour;
    d.minutes = tm.tm_min;
    d.seconds = tm.tm_sec;
    d.milliseconds = static_cast<int>(ms);
    return d;
}

}  // namespace

LocalDate Clock::localDate() const {
    return toLocalDate(epochMillis());
}

SystemClock::SystemClock() : startSteady_(steadyMillis()) {}

std::int64_t SystemClock::millisSinceStart() const {
    return steadyMillis() - startSteady_;
}

std::int64_t SystemClock::epochMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

VirtualClock::VirtualClock(std::int64_t epochMillis) : epoch_(epochMillis) {}

void VirtualClock::setLocalDate(const LocalDate& d) {
    dateFixed_ = true;
    fixedDate_ = d;
}

void VirtualClock::clearLocalDate() {
    dateFixed_ = false;
}

LocalDate VirtualClock::localDate() const {
    // A fixed date is returned as given: advance() moves epochMillis() but not this.
    return dateFixed_ ? fixedDate_ : Clock::localDate();
}

}  // namespace platform

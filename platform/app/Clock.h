#pragma once
#include <cstdint>

namespace platform {

struct LocalDate {
    int year = 1970, month = 1, day = 1;  // month 1..12
    int weekday = 4;                      // 0 = Sunday
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};

// Time source: milliseconds since start (keeps running while the game is suspended), wall-clock
// epoch milliseconds (64-bit) and the local date.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t millisSinceStart() const = 0;
    virtual std::int64_t epochMillis() const = 0;
    virtual LocalDate localDate() const;  // from epochMillis() in the local time zone
};

// Real time.
class SystemClock : public Clock {
  public:
    SystemClock();
    std::int64_t millisSinceStart() const override;
    std::int64_t epochMillis() const override;

  private:
    std::int64_t startSteady_;
};

// Time moved by hand: tests and headless runs. advance() moves both readings; setEpochMillis()
// moves only the wall clock (it may go backwards).
class VirtualClock : public Clock {
  public:
    explicit VirtualClock(std::int64_t epochMillis = 1798761600000LL /* 2027-01-01 UTC */);
    std::int64_t millisSinceStart() const override { return sinceStart_; }
    std::int64_t epochMillis() const override { return epoch_; }
    void advance(std::int64_t ms) {
        sinceStart_ += ms;
        epoch_ += ms;
    }
    void setEpochMillis(std::int64_t ms) { epoch_ = ms; }
    // Fixes the local date to `d` until clearLocalDate() (else it follows epochMillis in the local
    // time zone, TZ).
    void setLocalDate(const LocalDate& d);
    void clearLocalDate();
    LocalDate localDate() const override;

  private:
    std::int64_t sinceStart_ = 0;
    std::int64_t epoch_;
    bool dateFixed_ = false;
    LocalDate fixedDate_;
};

}  // namespace platform

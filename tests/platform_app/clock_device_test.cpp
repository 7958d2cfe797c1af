/*
 * Checks the clocks, the device profiles and the random generator, mostly by comparing against
 * tables of expected values. Tests that read a local date first fix the process's time zone
 * through a scoped helper, since the result would otherwise depend on the machine. Virtual clocks
 * make the times exact; only the system clock test works with tolerances.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/app/Clock.h"
#include "platform/app/Device.h"
#include "platform/app/Random.h"

namespace platform {
namespace {

// Runs the test body in a fixed time zone and restores the previous one.
class TimeZone {
  public:
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. The C library picks up the new zone at tzset.
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string saved_;
    // Tells a variable that was unset from one that was set but empty, so each is restored as it
    // was.
    bool had_ = false;
};

// Advancing moves both readings by the same amount, while setting the epoch touches only the wall
// clock. The last value is 4102444800 seconds, above the signed 32-bit limit of 2147483647.
TEST(Clock, VirtualClockMovesBothReadingsAndTheWallClockAlone) {
    VirtualClock c(1'000'000);
    EXPECT_EQ(c.millisSinceStart(), 0);
    c.advance(1500);
    EXPECT_EQ(c.millisSinceStart(), 1500);
    EXPECT_EQ(c.epochMillis(), 1'001'500);
    c.setEpochMillis(5);  // backwards: since-start is unaffected
    EXPECT_EQ(c.epochMillis(), 5);
    EXPECT_EQ(c.millisSinceStart(), 1500);
    // Past 2038 in 32-bit seconds.
    c.setEpochMillis(4'102'444'800'000LL);
    EXPECT_EQ(c.epochMillis() / 1000, 4'102'444'800LL);
}

TEST(Clock, LocalDateFollowsTheEpochInTheLocalZone) {
    struct Case {
        const char* tz;
        std::int64_t epochMs;
        LocalDate expected;
    };
    // Months count from 1, and the weekday is 5 for Friday and 4 for Thursday. The added 3723004
    // ms are 1 h, 2 min, 3 s and 4 ms. At -1 ms the division has to round down, giving
    // 23:59:59.999 of the day before rather than a negative millisecond.
    const Case cases[] = {
        // 2027-01-01 00:00:00.000 UTC, a Friday.
        {"UTC", 1798761600000LL, {2027, 1, 1, 5, 0, 0, 0, 0}},
        // The same instant is still 2026-12-31 in New York.
        {"America/New_York", 1798761600000LL, {2026, 12, 31, 4, 19, 0, 0, 0}},
        // Milliseconds and seconds.
        {"UTC", 1798761600000LL + 3723004, {2027, 1, 1, 5, 1, 2, 3, 4}},
        // Before 1970: the milliseconds stay in 0..999.
        {"UTC", -1, {1969, 12, 31, 3, 23, 59, 59, 999}},
        // After January 2038.
        {"UTC", 4102444800000LL, {2100, 1, 1, 5, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Must be in place before the date is read. It ends with each pass, so the next case
        // starts from the original zone.
        TimeZone zone(c.tz);
        VirtualClock clock(c.epochMs);
        LocalDate d = clock.localDate();
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.epochMs));
        EXPECT_EQ(d.year, c.expected.year);
        EXPECT_EQ(d.month, c.expected.month);
        EXPECT_EQ(d.day, c.expected.day);
        EXPECT_EQ(d.weekday, c.expected.weekday);
        EXPECT_EQ(d.hours, c.expected.hours);
        EXPECT_EQ(d.minutes, c.expected.minutes);
        EXPECT_EQ(d.seconds, c.expected.seconds);
        EXPECT_EQ(d.milliseconds, c.expected.milliseconds);
    }
}

TEST(Clock, FixedLocalDateOverridesUntilCleared) {
    TimeZone zone("UTC");
    VirtualClock clock(1798761600000LL);
    LocalDate fixed;
    fixed.year = 2030;
    fixed.month = 2;
    fixed.day = 28;
    clock.setLocalDate(fixed);
    // A whole day passes under the fixed date without changing it. The clock still counts that
    // day, so clearing the override shows 2 January 2027.
    clock.advance(86'400'000);
    EXPECT_EQ(clock.localDate().year, 2030);
    EXPECT_EQ(clock.localDate().day, 28);
    clock.clearLocalDate();
    EXPECT_EQ(clock.localDate().year, 2027);
    EXPECT_EQ(clock.localDate().day, 2);
}

TEST(Clock, SystemClockStartsNearZeroAndReadsTheWallClock) {
    SystemClock c;
    EXPECT_GE(c.millisSinceStart(), 0);
    EXPECT_LT(c.millisSinceStart(), 1000);
    auto now = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    // std::time drops the fraction of a second, up to 999 ms, and the two readings are not taken
    // at the same instant.
    EXPECT_NEAR(static_cast<double>(c.epochMillis()), static_cast<double>(now), 2000.0);
}

TEST(Device, ProfilesGiveTheirFacts) {
    struct Case {
        const char* profile;
        const char* manufacturer;
        const char* os;
        int x, y;
        const char* version;
        bool sdks;
    };
    const Case cases[] = {
        {"android", "Android Linux", "Linux 5.10", 1080, 1920, "AND 33,1,1,0", true},
        {"ios", "iOS iPhone", "iPhone OS 16.0", 1170, 2532, "IOS 33,1,1,0", true},
        {"desktop", "Linux", "Linux", 640, 1120, "LNX 33,1,1,0", false},
        {"windows", "Windows", "Windows 10", 640, 1120, "WIN 33,1,1,0", false},
    };
    for (const auto& c : cases) {
        Device d;
        // Stops the test on failure, since the checks below need a filled device.
        ASSERT_TRUE(Device::fromProfile(c.profile, d)) << c.profile;
        EXPECT_EQ(d.profile, c.profile);
        EXPECT_EQ(d.manufacturer, c.manufacturer);
        EXPECT_EQ(d.os, c.os);
        EXPECT_EQ(d.screenResolutionX, c.x);
        EXPECT_EQ(d.screenResolutionY, c.y);
        EXPECT_EQ(d.runtimeVersion, c.version);
        EXPECT_EQ(d.simulatedSdks, c.sdks);
        EXPECT_EQ(d.language, "en");
    }
    Device keep;
    keep.manufacturer = "kept";
    EXPECT_FALSE(Device::fromProfile("blackberry", keep));
    EXPECT_EQ(keep.manufacturer, "kept") << "an unknown profile leaves the device as it was";
}

// Equal seeds must agree on every draw, while a different seed only has to differ once in 1000.
// Zero is allowed and one is not.
TEST(Random, SameSeedSameSequenceInUnitRange) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        // Once a difference is found, the short circuit stops drawing from the third generator,
        // which does no harm because one difference is enough.
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
    // Seeding again after 1000 draws must restart the sequence, so the next value equals the first
    // one of a new generator.
    a.seed(7);
    Random fresh(7);
    EXPECT_EQ(a.next(), fresh.next());
}

}  // namespace
}  // namespace platform

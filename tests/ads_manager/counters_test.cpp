// The two once-in-a-lifetime counters over several launches of one installation: the second launch
// day (local calendar dates in a time zone with daylight saving) and the ad total.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "AdManagerFixture.h"

namespace {

// Central European time with its daylight-saving rule, written out so that no zone files are needed:
// 2027-03-28 has 23 hours and 2027-10-31 has 25.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

struct LocalTime {
    int year, month, day, hour, minute;
};

class CountersTest : public AdManagerFixture {
  protected:
    CountersTest() {
        if (const char* tz = std::getenv("TZ")) savedZone_ = tz;
        setenv("TZ", kZone, 1);
        tzset();
    }
    ~CountersTest() override {
        quit();
        if (savedZone_)
            setenv("TZ", savedZone_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static std::int64_t epochAt(const LocalTime& t) {
        std::tm tm{};
        tm.tm_year = t.year - 1900;
        tm.tm_mon = t.month - 1;
        tm.tm_mday = t.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        tm.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
    }

    // One launch at that local time; answers how many second-launch-day events it sent.
    int launchAt(const LocalTime& t) {
        beforeCreate = [this, t] { clock().setEpochMillis(epochAt(t)); };
        launchQuiet();
        return attributionEvents(StaticStringKey::SECOND_LAUNCH_DAY_TOKEN);
    }

    std::optional<std::string> savedZone_;
};

TEST_F(CountersTest, TheSecondLaunchDayEventGoesOutOnlyWhenThatDayFollowsTheFirst) {
    struct Case {
        const char* name;
        std::vector<LocalTime> launches;
        std::vector<int> events;  // per launch
        std::vector<int> counts;  // "login_two_days_count" after each launch
    };
    const Case cases[] = {
        {"the next day",
         {{2027, 1, 10, 9, 0}, {2027, 1, 10, 22, 0}, {2027, 1, 11, 8, 0}, {2027, 1, 12, 8, 0}},
         {0, 0, 1, 0},
         {1, 1, 2, 2}},
        {"three days later",
         {{2027, 1, 10, 9, 0}, {2027, 1, 13, 9, 0}, {2027, 1, 14, 9, 0}},
         {0, 0, 0},
         {1, 2, 2}},
        {"across the end of a month and a year",
         {{2027, 12, 31, 23, 50}, {2028, 1, 1, 0, 10}},
         {0, 1},
         {1, 2}},
        // 24 hours before 00:30 after the 23-hour day is two calendar days back.
        {"the day after the spring change", {{2027, 3, 28, 12, 0}, {2027, 3, 29, 0, 30}}, {0, 1}, {1, 2}},
        // 24 hours before 23:30 on the 25-hour day is the same day, whose mark was just set.
        {"late on the autumn change, days after the first",
         {{2027, 10, 20, 12, 0}, {2027, 10, 31, 23, 30}},
         {0, 0},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files = platform::MemoryFileSystem::create();  // a new installation
        for (std::size_t i = 0; i < c.launches.size(); ++i) {
            SCOPED_TRACE("launch " + std::to_string(i + 1));
            EXPECT_EQ(launchAt(c.launches[i]), c.events[i]);
            EXPECT_EQ(stored("login_two_days_count"), platform::Value(c.counts[i]));
        }
    }
}

TEST_F(CountersTest, EachLaunchDayIsMarkedByItsLocalDate) {
    files = platform::MemoryFileSystem::create();
    launchAt({2027, 1, 11, 0, 30});  // still 10 January in UTC: the local date counts
    EXPECT_EQ(stored("20270111"), platform::Value(1));
    EXPECT_TRUE(stored("20270110").isUndefined());
    launchAt({2027, 1, 12, 0, 30});
    EXPECT_EQ(stored("20270112"), platform::Value(1));
    // Once the check has ended, launches mark nothing.
    launchAt({2027, 1, 13, 12, 0});
    EXPECT_TRUE(stored("20270113").isUndefined());
}

class AdTotalTest : public AdManagerFixture {
  protected:
    // Shows one interstitial (loaded first) and closes it.
    void showInterstitial() {
        ads().initIntersitial();
        runFor(1000);
        ASSERT_TRUE(ads().showIntersitial({}));
        frames(1);
        sdk()->closeInterstitial();
        frames(2);
    }
    void showVideo() {
        runFor(1500);
        ASSERT_TRUE(ads().isVideoReady());
        ads().showReward("hint_video");
        frames(1);
        sdk()->skipVideo();
        frames(2);
    }
    int totalEvents() { return attributionEvents(StaticStringKey::VIDEO_AND_INTERITIAL_COUNT_TOKEN); }
};

TEST_F(AdTotalTest, TheSeventhAdShownSendsTheEventOnceInTheInstallationsLife) {
    launchQuiet();
    showInterstitial();
    showVideo();
    showInterstitial();
    EXPECT_EQ(stored("all_ads_count_times"), platform::Value(3));

    launchQuiet();
    EXPECT_EQ(ads().allAdsCountLocal, 3) << "the count survives the restart";
    showVideo();
    showInterstitial();
    showVideo();
    EXPECT_EQ(stored("all_ads_count_times"), platform::Value(6));
    EXPECT_EQ(totalEvents(), 0);
    EXPECT_TRUE(stored("all_ads_count_upload_flg").isUndefined());

    showInterstitial();
    EXPECT_EQ(totalEvents(), 1);
    EXPECT_EQ(stored("all_ads_count_times"), platform::Value(7));
    EXPECT_EQ(stored("all_ads_count_upload_flg"), platform::Value(1));
    showVideo();
    EXPECT_EQ(totalEvents(), 1);
    EXPECT_EQ(stored("all_ads_count_times"), platform::Value(7)) << "counting stops after the event";

    launchQuiet();
    EXPECT_TRUE(ads().hasUploadAllAdsDataFlg);
    showInterstitial();
    EXPECT_EQ(totalEvents(), 0);
    EXPECT_EQ(stored("all_ads_count_times"), platform::Value(7));
    // Every show still sends its own event.
    EXPECT_EQ(attributionEvents(StaticStringKey::INTERSITIAL_SHOW_COUNT_TOKEN), 1);
}

TEST_F(AdTotalTest, ARefusedInterstitialCountsNothing) {
    launchQuiet();
    EXPECT_FALSE(ads().showIntersitial({}));
    EXPECT_EQ(ads().allAdsCountLocal, 0);
    EXPECT_TRUE(stored("all_ads_count_times").isUndefined());
}

}  // namespace

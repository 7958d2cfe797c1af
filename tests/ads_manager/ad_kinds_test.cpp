// The publisher ad kinds through the simulated SDK: the SDK start, loading ahead with the one retry
// rule, the interstitial and its close, the banner's alignment, the native ad and the video.
#include <gtest/gtest.h>

#include <functional>

#include "AdManagerFixture.h"
#include "platform/ext/GameAnalyticsSim.h"

namespace {

// Tests of the ad manager that judge it by what it asked of the simulated SDKs: recorded calls,
// usage labels, attribution counts and its own public fields. A typical case launches, requests a
// load, lets virtual time run until the load settles, and clears the call record so that later
// counts and trails start from nothing. Conditions that must already hold at start-up go into
// beforeCreate, because the ad manager starts the SDK and loads a video while it is being made.
// The retry and interstitial tests have their own fixtures further down, which prepare queued load
// outcomes or a loaded ad.
class AdKindsTest : public AdManagerFixture {};

TEST_F(AdKindsTest, StartUpStartsAnalyticsOnAndroidOnlyThenTheSdkThenAVideoLoad) {
    struct Case {
        const char* profile;
        bool analytics;
        std::vector<std::string> trail;  // publisher and usage calls of the ad manager's construction
    };
    const Case cases[] = {
        {"android",
         true,
         {"ads:initSDKWithGameName", "usage:eventWithLabel UparpuInit", "ads:loadVideoWithUnitId"}},
        // iOS asks the SDK version at every status it dispatches; none has arrived yet.
        {"ios",
         false,
         {"ads:initSDKWithGameName", "usage:eventWithLabel UparpuInit", "ads:loadVideoWithUnitId"}},
        {"desktop", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        launchQuiet(c.profile);
        std::vector<std::string> trail;
        // Searching from position 0 makes rfind a prefix test, so attribution and analytics calls
        // drop out of the trail.
        for (const auto& e : callTrail())
            if (e.rfind("ads:", 0) == 0 || e.rfind("usage:", 0) == 0) trail.push_back(e);
        // Only the opening calls are compared, so anything sent after them does not matter here.
        // The min keeps resize from padding a shorter trail with empty strings.
        trail.resize(std::min(trail.size(), c.trail.size()));
        EXPECT_EQ(trail, c.trail);
        auto analytics = rt->extensions().gameAnalytics();
        // A profile may have no analytics object at all; the null test counts that as not started.
        EXPECT_EQ(analytics && analytics->started(), c.analytics);
        if (c.analytics) {
            // Analytics is configured and started before the publisher SDK.
            auto entries = rt->sdkRecord().entries();
            // Sequence numbers put calls of different extensions on one scale. An SDK start that
            // never came would leave sdk at 0, and the comparison would fail because no unsigned
            // number is below 0.
            std::uint64_t initialize = 0, sdk = 0;
            for (const auto& e : entries) {
                if (e.kind != platform::ext::SdkEntry::Kind::Call) continue;
                if (e.name == platform::ext::analytics::INITIALIZE) initialize = e.seq;
                if (e.name == "initSDKWithGameName") sdk = e.seq;
            }
            EXPECT_LT(initialize, sdk);
            // With no such call, at(0) throws and the test fails, where an index would read past
            // the end.
            auto sdkStart = callsNamed(VorlinAdvert::EXTENSION_ID, "initSDKWithGameName").at(0);
            EXPECT_EQ(sdkStart.args,
                      (std::vector<platform::Value>{StaticStringKey::VORLIN_SDK_APPID, "0", "default"}));
        }
        EXPECT_EQ(ads().currentRewardId, "TinkerhausRV");
        EXPECT_TRUE(faults().empty());
    }
}

TEST_F(AdKindsTest, AnalyticsThatRefusesToStartLeavesTheSetUpGoing) {
    // The refusal has to be in place before the launch, since analytics is started during it.
    beforeCreate = [this] { rt->extensions().gameAnalytics()->setInitializeFails(true); };
    launchQuiet();
    EXPECT_EQ(callCount("initSDKWithGameName"), 1);
    EXPECT_EQ(callCount("loadVideoWithUnitId"), 1);
}

using Kind = platform::ext::PublisherSdkSim::Kind;

// One row per ad kind: how its ordinary load is asked for and the native load it makes. The video's
// first load is the ad manager's own, during start-up.
struct KindCase {
    const char* name;
    Kind kind;
    // The native call name under which the loads of this kind are counted.
    const char* loadFunction;
    std::function<void(AdManager&)> load;
    // Reads the retries left: 3 when fresh, one less for each failure that is retried, and 3 again
    // after a failure that finds none left.
    std::function<int(AdManager&)> counter;
};

// The banner must stay the first row, because a later test takes it by index 0.
std::vector<KindCase> kindCases() {
    return {
        {"banner", Kind::Banner, "loadBannerWithUnitId", [](AdManager& a) { a.reloadBanner(); },
         [](AdManager& a) { return a.bannerRetryCount; }},
        {"interstitial", Kind::Interstitial, "loadInterstitialWithUnitId",
         [](AdManager& a) { a.initIntersitial(); }, [](AdManager& a) { return a.intersitialRetryCount; }},
        {"video", Kind::Video, "loadVideoWithUnitId", [](AdManager& a) { a.reInitFirstReward(); },
         [](AdManager& a) { return a.rewardRetryCount; }},
        {"native", Kind::Native, "loadNativeWithUnitId", [](AdManager& a) { a.initNative(); },
         [](AdManager& a) { return a.nativeRetryCount; }},
    };
}

class RetryTest : public AdManagerFixture {
  protected:
    // A launch whose first loads of the kind go as `outcomes` say, and that first load requested.
    void launchWith(const KindCase& c, std::vector<bool> outcomes) {
        // The hook is stored in the fixture, so it copies the kind and the outcomes instead of
        // referring to the parameters. The outcomes are queued before the launch because the video
        // uses its first one during start-up.
        beforeCreate = [this, kind = c.kind, outcomes] {
            for (bool ok : outcomes) rt->extensions().publisher()->queueLoadOutcome(kind, ok);
        };
        launchQuiet();
        // The video's first load was already requested by the launch; asking here as well would
        // add a request and spoil the counts.
        if (c.kind != Kind::Video) c.load(ads());
    }
};

TEST_F(RetryTest, FourFailedLoadsInARowAreTheLoadAndThreeRetriesThenTheKindRests) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        // Four of the five failures end the first run: 3, 2, 1, 0, then back to 3. The fifth is
        // left for the first load of the second run, and loads beyond the queue succeed.
        launchWith(c, {false, false, false, false, false});
        runFor(8000);
        EXPECT_EQ(callCount(c.loadFunction), 4) << "the load and three immediate retries";
        EXPECT_EQ(c.counter(ads()), 3) << "the fourth failure sets the counter back";
        // The next ordinary load request tries again, with three retries available: one failure,
        // one retry that loads.
        c.load(ads());
        runFor(8000);
        // The four earlier loads, the new one that fails and its single retry make 6.
        EXPECT_EQ(callCount(c.loadFunction), 6);
        // The one failure took the counter from 3 to 2. The retry that loaded puts the
        // interstitial's back to 3 and leaves the others alone.
        EXPECT_EQ(c.counter(ads()), c.kind == Kind::Interstitial ? 3 : 2);
        EXPECT_TRUE(faults().empty());
    }
}

TEST_F(RetryTest, OnlyTheInterstitialsDidLoadGivesBackSpentRetries) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        launchWith(c, {false, false, true});
        runFor(8000);
        EXPECT_EQ(callCount(c.loadFunction), 3);
        // Two failures bring the counter from 3 to 1 before the third load succeeds; only the
        // interstitial is then refilled.
        EXPECT_EQ(c.counter(ads()), c.kind == Kind::Interstitial ? 3 : 1);
    }
}

TEST_F(RetryTest, ABannerThatFailedOnceAndLoadedHasOnlyTwoRetriesForItsNextRunOfFailures) {
    const KindCase banner = kindCases()[0];
    // The first failure leaves 2 retries, and the successful load does not restore the third. The
    // next run fails at 2, 1 and 0, which is three loads, and the last failure sets the counter to
    // 3. One queued failure stays unused, so a retry too many would fail as well and show in the
    // count.
    launchWith(banner, {false, true, false, false, false, false});
    runFor(3000);
    ASSERT_EQ(callCount("loadBannerWithUnitId"), 2);
    // The banner is taken away, so the next load starts from nothing.
    VorlinAdvert::removeBanner("TinkerhausBN");
    ads().reloadBanner();
    runFor(8000);
    EXPECT_EQ(callCount("loadBannerWithUnitId"), 2 + 3) << "the load and two retries";
    EXPECT_EQ(ads().bannerRetryCount, 3);
}

class InterstitialTest : public AdManagerFixture {
  protected:
    // Brings the test to the point just before a show: ad loaded, music playing, mute flag set,
    // record empty. It has to return void because ASSERT_TRUE leaves by a plain return.
    void launchWithInterstitial(int soundNg = 0) {
        launchQuiet();
        main->setSoundNg(soundNg);
        ads().initIntersitial();
        runFor(1500);
        ASSERT_TRUE(VorlinAdvert::isReadyInterstitial("TinkerhausIV"));
        startMusic();
        frames(1);
        // Drops the first load and the readiness query, so the trail begins with the show and load
        // counts cover only what follows.
        rt->sdkRecord().clear();
    }
    // Builds a callback that notes the state at the moment it runs. Looking after the close would
    // be too late to tell whether the music came back, or the next load went out, before or after
    // the callback.
    std::function<void()> counted() {
        return [this] {
            ++closes;
            musicPausedAtClose = musicPaused();
            loadsAtClose = callCount("loadInterstitialWithUnitId");
        };
    }
    int closes = 0;
    // Starts as true so that the check for resumed music can pass only if the callback really ran.
    bool musicPausedAtClose = true;
    // No count can be -1, so a callback that never ran is not mistaken for one that saw 0 loads.
    int loadsAtClose = -1;
};

TEST_F(InterstitialTest, AReadyInterstitialShowsInItsOrderAndItsCallbackRunsOnceOnClose) {
    launchWithInterstitial();
    EXPECT_TRUE(ads().showIntersitial(counted()));
    EXPECT_EQ(callTrail(), (std::vector<std::string>{
                               "ads:isReadyInterstitialWithUnitId",
                               "usage:eventWithLabel inter_show",
                               "attribution:trackEvent",
                               "ads:showInterstitialWithUnitId",
                           }));
    EXPECT_EQ(usageLabels("inter_show"), (std::vector<std::string>{"success"}));
    EXPECT_EQ(attributionEvents(StaticStringKey::INTERSITIAL_SHOW_COUNT_TOKEN), 1);
    EXPECT_TRUE(musicPaused());
    EXPECT_FALSE(ads().interAdMC->getChudanFukkiOn());
    EXPECT_FALSE(ads().interAdMC->getHouchiOn());
    EXPECT_EQ(ads().currentIntersitialId, "TinkerhausIV");
    frames(2);
    EXPECT_EQ(closes, 0) << "nothing runs before the close";

    sdk()->closeInterstitial();
    // The close is not checked at once; the frames give its status time to reach the ad manager.
    frames(2);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(musicPausedAtClose) << "sound on: the music is back before the callback";
    EXPECT_EQ(loadsAtClose, 0) << "the callback runs before the next load";
    EXPECT_EQ(callCount("loadInterstitialWithUnitId"), 1);

    // A stray or repeated close status runs nothing again; each close still asks for a load.
    sdk()->injectStatus(R"({"what":0})");
    frames(2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(callCount("loadInterstitialWithUnitId"), 2);
    EXPECT_TRUE(faults().empty());
}

TEST_F(InterstitialTest, WithSoundOffTheMusicIsPausedButNotResumed) {
    launchWithInterstitial(1);
    EXPECT_TRUE(ads().showIntersitial(counted()));
    EXPECT_TRUE(musicPaused()) << "the show pauses whatever the mute flag";
    sdk()->closeInterstitial();
    frames(2);
    EXPECT_EQ(closes, 1);
    // The value comes from inside the callback, so it shows that the close did not resume the
    // music before calling back.
    EXPECT_TRUE(musicPausedAtClose);
}

TEST_F(InterstitialTest, NothingReadyAnswersFalseAsksForALoadAndNeverRunsTheCallback) {
    launchQuiet();
    ads().initIntersitial();  // loading, not ready yet
    // Both baselines are taken after the first load request, so the differences below belong to
    // the refused show alone.
    const int loads = callCount("loadInterstitialWithUnitId");
    const int shows = callCount("showInterstitialWithUnitId");
    EXPECT_FALSE(ads().showIntersitial(counted()));
    EXPECT_EQ(usageLabels("inter_show"), (std::vector<std::string>{"fail"}));
    EXPECT_EQ(callCount("loadInterstitialWithUnitId"), loads + 1);
    EXPECT_EQ(callCount("showInterstitialWithUnitId"), shows);
    EXPECT_EQ(attributionEvents(StaticStringKey::INTERSITIAL_SHOW_COUNT_TOKEN), 0);
    // A refused show must not move the ad total, which counts shown ads only.
    EXPECT_EQ(ads().allAdsCountLocal, 0);
    // A later close status does not reach the refused caller.
    sdk()->injectStatus(R"({"what":0})");
    frames(2);
    EXPECT_EQ(closes, 0);
}

TEST_F(InterstitialTest, AFailingCallbackStillLeavesTheNextLoadRequested) {
    launchWithInterstitial();
    // The exception is raised during the close, before the next load is requested. The count of 1
    // below therefore shows that it does not stop the rest of the close handling.
    ads().showIntersitial([] { throw std::runtime_error("boom"); });
    sdk()->closeInterstitial();
    frames(2);
    EXPECT_EQ(callCount("loadInterstitialWithUnitId"), 1);
}

TEST_F(AdKindsTest, TheBannerIsAlignedAtTheBottomAndLiftedOnScreensMoreThanTwiceAsTallAsWide) {
    struct Case {
        int w, h;
        double y;
    };
    // The limit is strict: 2160 is exactly twice 1080 and stays at 0, while 2161 is lifted by 14.
    // For 1170 the limit is 2340, so 2532 is lifted too.
    const Case cases[] = {{1080, 2160, 0}, {1080, 2161, -14}, {1080, 1920, 0}, {1170, 2532, -14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        launchQuiet("android", c.w, c.h);
        rt->sdkRecord().clear();
        ads().initBanner();
        EXPECT_EQ(callTrail(),
                  (std::vector<std::string>{"ads:loadBannerWithUnitId", "ads:setBannerAlignWithOffset"}));
        auto align = callsNamed(VorlinAdvert::EXTENSION_ID, "setBannerAlignWithOffset").at(0);
        // Only the third argument depends on the screen; the first two are the same in every case.
        EXPECT_EQ(align.args, (std::vector<platform::Value>{34, 0, c.y}));
    }
}

TEST_F(AdKindsTest, ALoadedBannerShowsAtOnceAndHidesWithItsUsageEvents) {
    launchQuiet();
    ads().initBanner();
    runFor(1000);
    EXPECT_TRUE(sdk()->showing(Kind::Banner));
    EXPECT_EQ(usageLabels("banner_show").size(), 1u);
    rt->sdkRecord().clear();
    ads().hideBanner();
    EXPECT_EQ(callTrail(), (std::vector<std::string>{"usage:eventWithLabel banner_hide", "ads:hideBanner"}));
    EXPECT_FALSE(sdk()->showing(Kind::Banner));
    // The next scene start loads again, and the loaded banner is shown again.
    ads().reloadBanner();
    runFor(1000);
    EXPECT_TRUE(sdk()->showing(Kind::Banner));
    // The count is 2 although the record was cleared in between: usage labels are read from the
    // usage simulator's own list, which that clearing does not empty.
    EXPECT_EQ(usageLabels("banner_show").size(), 2u);
}

TEST_F(AdKindsTest, NativeShowSendsItsEventFirstAndShowsOnlyWhenReady) {
    launchQuiet();
    ads().initNative();
    rt->sdkRecord().clear();
    // A show that finds nothing ready still sends its event, then asks for another load and shows
    // nothing.
    ads().showNative(12, 340.5, 600, 500);  // still loading
    EXPECT_EQ(callTrail(),
              (std::vector<std::string>{"usage:eventWithLabel native_show", "ads:isReadyNativeWithUnitId",
                                        "ads:loadNativeWithUnitId"}));
    runFor(1000);
    EXPECT_TRUE(ads().isNativeReady());
    ads().showNative(12, 340.5, 600, 500);
    auto show = callsNamed(VorlinAdvert::EXTENSION_ID, "showNativeWithUnitId").at(0);
    // Position and size reach the native side as text, whole numbers without a decimal point, with
    // the ad unit last.
    EXPECT_EQ(show.args, (std::vector<platform::Value>{"12", "340.5", "600", "500", "TinkerhausNA"}));
    frames(2);
    EXPECT_TRUE(sdk()->showing(Kind::Native));
    rt->sdkRecord().clear();
    ads().hideNative();
    EXPECT_EQ(callTrail(), (std::vector<std::string>{"usage:eventWithLabel native_hide", "ads:hideNative"}));
    // A miss reloads.
    EXPECT_FALSE(ads().isNativeReady());
    // Hiding used up the loaded ad, so the readiness query misses and requests a load itself; it
    // is the only one since the record was cleared.
    EXPECT_EQ(callCount("loadNativeWithUnitId"), 1);
    EXPECT_EQ(usageLabels("native_show").size(), 2u);
    EXPECT_TRUE(faults().empty());
}

TEST_F(AdKindsTest, PlayableAdsAreNeverReady) {
    for (const char* profile : {"android", "ios", "desktop"}) {
        launchQuiet(profile);
        EXPECT_FALSE(ads().isPalyableAllReady()) << profile;
    }
}

TEST_F(AdKindsTest, VideoReadinessMissSendsItsEventAndReloadsAndAShowCountsAndPauses) {
    launchQuiet();
    startMusic();
    frames(1);
    // The query has side effects: a miss sends the "fail" label and requests a load, which makes
    // two loads together with the one from start-up.
    EXPECT_FALSE(ads().isVideoReady()) << "the start-up load is still under way";
    EXPECT_EQ(usageLabels("reward_btn_click"), (std::vector<std::string>{"fail"}));
    EXPECT_EQ(callCount("loadVideoWithUnitId"), 2);
    runFor(2000);
    ASSERT_TRUE(ads().isVideoReady());
    EXPECT_EQ(usageLabels("reward_btn_click").size(), 1u) << "a hit sends nothing";
    rt->sdkRecord().clear();
    ads().showReward("hint_video");
    // The show reuses the event name of the readiness miss, so the two differ only by label.
    EXPECT_EQ(callTrail(), (std::vector<std::string>{"usage:eventWithLabel reward_btn_click",
                                                     "attribution:trackEvent", "ads:showVideoWithUnitId"}));
    EXPECT_EQ(callsNamed(VorlinAdvert::EXTENSION_ID, "showVideoWithUnitId").at(0).args,
              (std::vector<platform::Value>{"TinkerhausRV", "hint_video"}));
    EXPECT_EQ(attributionEvents(StaticStringKey::VIDEO_SHOW_COUNT_TOKEN), 1);
    // The earlier miss added nothing to the total; only this show did.
    EXPECT_EQ(ads().allAdsCountLocal, 1);
    EXPECT_TRUE(musicPaused());
}

TEST_F(AdKindsTest, WithoutThePublisherExtensionNothingLoadsOrShows) {
    // Removing the extensions before the ad manager is made means that even the start-up video
    // load finds no publisher.
    beforeCreate = [this] { rt->extensions().clear(); };
    launchQuiet("android");
    ads().initBanner();
    ads().initIntersitial();
    ads().initNative();
    int closes = 0;
    EXPECT_FALSE(ads().showIntersitial([&] { ++closes; }));
    EXPECT_FALSE(ads().isVideoReady());
    ads().showNative(0, 0, 10, 10);
    // Leaves ample time for a delayed load or retry to appear before the record is checked for
    // being empty.
    runFor(5000);
    EXPECT_TRUE(calls(VorlinAdvert::EXTENSION_ID).empty());
    EXPECT_EQ(closes, 0);
}

}  // namespace

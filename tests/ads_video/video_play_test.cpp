// Playing a rewarded video through the front: which callbacks each outcome runs, always in a later
// tick, the music around the video, callers that are gone, and the readiness answer.
#include <gtest/gtest.h>

#include "VideoFixture.h"

namespace {

using Events = std::vector<std::string>;

// The three callback makers all push into the one events vector, so comparing it whole checks
// which callbacks ran, how often and in what order.
class VideoPlayTest : public VideoFixture {
  protected:
    // A launch whose video unit has loaded (the ad manager loads it during start-up).
    void launchReady() {
        // launch() drops the previous runtime and Main, so a loop over cases gives each one new
        // simulated SDKs and usage events counted from zero. The ASSERT returns from this helper
        // only, so the calling test carries on after a failed load.
        launch();
        dropSplash();  // no scene of its own touches the music meanwhile
        runFor(2000);
        ASSERT_TRUE(front().isAdAvailable());
    }
    // Callbacks that write what ran into `events`.
    VideoRewardsPlus::ViewedFunction viewed() {
        return [this](bool ok) { events.push_back(ok ? "viewed(true)" : "viewed(false)"); };
    }
    VideoRewardsPlus::Function rewardFail() {
        return [this] { events.push_back("rewardFail"); };
    }
    VideoRewardsPlus::Function playFail() {
        return [this] { events.push_back("playFail"); };
    }
    // Long enough for any scripted video to show, end and close.
    void untilClosed() { runFor(8000); }

    Events events;
};

// A watched video gives viewed(true) alone; a skip, or a close whose status is 0, empty, absent or
// a 1 with a trailing blank, gives rewardFail and then viewed(false); a show failure gives
// playFail and no reward_show event. Through playAd_Inter only viewed is expected: rewardFail and
// playFail are passed in but must stay silent.
TEST_F(VideoPlayTest, EachOutcomeRunsItsCallbacksInALaterTick) {
    struct Case {
        const char* name;
        bool inter;  // playAd_Inter in place of playAd
        Outcome outcome;
        int soundNg;
        Events expected;
        Events rewardShow;  // labels of the "reward_show" usage events
    };
    const Events none;
    const std::vector<Case> cases{
        {"watched", false, {Mode::Watch, {}}, 0, {"viewed(true)"}, {"success"}},
        {"skipped", false, {Mode::Skip, {}}, 0, {"rewardFail", "viewed(false)"}, {"fail"}},
        {"closed with 0", false, {Mode::CloseWith, "0"}, 0, {"rewardFail", "viewed(false)"}, {"fail"}},
        {"closed with an empty status",
         false,
         {Mode::CloseWith, ""},
         0,
         {"rewardFail", "viewed(false)"},
         {"fail"}},
        {"closed without a status",
         false,
         {Mode::CloseWith, std::nullopt},
         0,
         {"rewardFail", "viewed(false)"},
         {"fail"}},
        {"closed with 1 and more",
         false,
         {Mode::CloseWith, "1 "},
         0,
         {"rewardFail", "viewed(false)"},
         {"fail"}},
        {"failed to show", false, {Mode::ShowFailure, {}}, 0, {"playFail"}, none},
        {"watched, sound off", false, {Mode::Watch, {}}, 1, {"viewed(true)"}, {"success"}},
        {"failed to show, sound off", false, {Mode::ShowFailure, {}}, 1, {"playFail"}, none},
        {"interstitial watched", true, {Mode::Watch, {}}, 0, {"viewed(true)"}, {"success"}},
        {"interstitial skipped", true, {Mode::Skip, {}}, 0, {"viewed(false)"}, {"fail"}},
        {"interstitial failed to show", true, {Mode::ShowFailure, {}}, 0, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        launchReady();
        startMusic();
        // With sound off nothing pauses the music for the video; paused here, it must stay paused.
        if (c.soundNg == 1) main->soundMaster->chudanBGM();
        main->setSoundNg(c.soundNg);
        sdk()->setVideoOutcome(c.outcome);

        bool started = c.inter ? front().playAd_Inter("ad_inter", viewed(), rewardFail(), playFail())
                               : front().playAd("key_video", viewed(), rewardFail(), playFail());
        // The return value is true even in the cases whose show fails, so callers can't read the
        // outcome from it.
        EXPECT_TRUE(started);
        EXPECT_TRUE(events.empty()) << "nothing runs inside the call";
        // The click event is recorded inside the call, before the outcome is known, so it reads
        // success in the failing cases too.
        EXPECT_EQ(usageLabels("reward_btn_click"), Events{"success"});
        if (c.soundNg == 0) {
            EXPECT_TRUE(musicPaused()) << "the show pauses the music";
        }

        untilClosed();
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(usageLabels("reward_show"), c.rewardShow);
        // With sound on, the music paused at the show must be running again by now, after a failed
        // show as well; with sound off it keeps the pause set by hand above.
        EXPECT_EQ(musicPaused(), c.soundNg == 1) << "resumed after the video only when sound is on";
        const bool shown = c.outcome.mode != Mode::ShowFailure;
        EXPECT_EQ(rt->extensions().gameAnalytics()->designEvents(), shown ? Events{"show video"} : Events{});
        EXPECT_TRUE(rt->sdkRecord().faults().empty());

        // The play is over: a stray repeat of its last status calls nothing again.
        events.clear();
        // The repeat follows how the case ended: what 6 after a shown video, what 9 after a failed
        // show. It carries reward_status 1 even after a skip, so a callback left in place would
        // show up as viewed(true).
        sdk()->injectStatus(shown ? R"({"what":6,"reward_status":"1"})" : R"({"what":9})");
        // Callbacks run in a later tick, so checking without these frames would miss one that is
        // merely queued.
        frames(2);
        EXPECT_TRUE(events.empty());
    }
}

TEST_F(VideoPlayTest, AVideoCloseStartsTheNextLoadAndReadinessFollowsTheUnit) {
    launch();
    const int loadsAtStart = callCount(VorlinAdvert::EXTENSION_ID, "loadVideoWithUnitId");
    EXPECT_FALSE(front().isAdAvailable()) << "still loading";
    runFor(2000);
    const auto usageBefore = rt->extensions().usageStats()->labelEvents().size();
    EXPECT_TRUE(front().isAdAvailable());
    EXPECT_EQ(callCount(VorlinAdvert::EXTENSION_ID, "loadVideoWithUnitId"), loadsAtStart)
        << "asking starts no load";
    EXPECT_EQ(rt->extensions().usageStats()->labelEvents().size(), usageBefore) << "and sends no usage event";

    // Interactive keeps the video up until skipVideo, which leaves time to look at readiness
    // during the show.
    sdk()->setVideoOutcome({Mode::Interactive, {}});
    front().playAd("hint_video", viewed());
    frames(2);
    EXPECT_FALSE(front().isAdAvailable()) << "the show consumed the unit";
    sdk()->skipVideo();
    frames(2);
    EXPECT_EQ(events, Events{"viewed(false)"});
    EXPECT_EQ(callCount(VorlinAdvert::EXTENSION_ID, "loadVideoWithUnitId"), loadsAtStart + 1);
    runFor(2000);
    EXPECT_TRUE(front().isAdAvailable());

    // A load that fails is retried at once, three times at most; four failures leave no video.
    for (int i = 0; i < 4; ++i) sdk()->queueLoadOutcome(platform::ext::PublisherSdkSim::Kind::Video, false);
    // The failures are queued before this play because the load started by its close takes them:
    // one first attempt plus three retries use up all four.
    front().playAd("hint_video", viewed());
    frames(2);
    sdk()->skipVideo();
    runFor(3000);
    // A load was ready within 2000 ms above, so a fifth attempt would have made a video available
    // by now.
    EXPECT_FALSE(front().isAdAvailable());
}

TEST_F(VideoPlayTest, WithoutTheExtensionNothingIsAvailableAndPlayingIsHarmless) {
    launch("desktop");
    runFor(3000);
    EXPECT_FALSE(front().isAdAvailable());
    // playAd still returns true, yet no callback follows, not even playFail, so a caller must not
    // wait for one here.
    EXPECT_TRUE(front().playAd("key_video", viewed(), rewardFail(), playFail()));
    runFor(8000);
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlayTest, ACallerGoneBeforeTheOutcomeIsNeverCalled) {
    struct Case {
        const char* name;
        Outcome outcome;
        bool cancel;  // the caller cancels in place of going away
        Events rewardShow;
    };
    const std::vector<Case> cases{
        {"watched", {Mode::Watch, {}}, false, {"success"}},
        {"skipped", {Mode::Skip, {}}, false, {"fail"}},
        {"failed to show", {Mode::ShowFailure, {}}, false, {}},
        {"skipped, cancelled", {Mode::Skip, {}}, true, {"fail"}},
        {"failed to show, cancelled", {Mode::ShowFailure, {}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        launchReady();
        startMusic();
        sdk()->setVideoOutcome(c.outcome);
        // Only the lifetime of this object matters, not its value. reset() must release the last
        // reference, so the test requires that the front does not keep the caller alive.
        auto caller = std::make_shared<int>(0);
        front().playAd("key_video", viewed(), rewardFail(), playFail(), caller);
        if (c.cancel)
            front().cancelPlay();
        else
            caller.reset();
        untilClosed();
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(usageLabels("reward_show"), c.rewardShow) << "the close itself is still handled";
        EXPECT_FALSE(musicPaused());
    }
}

TEST_F(VideoPlayTest, ALaterPlayReplacesTheCallbacksOfAnEarlierOne) {
    launchReady();
    sdk()->setVideoOutcome({Mode::Interactive, {}});
    front().playAd(
        "key_video", [this](bool) { events.push_back("first"); }, [this] { events.push_back("first"); },
        [this] { events.push_back("first"); });
    frames(2);
    // The first video is up, so this show fails; the first caller hears nothing more.
    front().playAd("key_video", viewed(), rewardFail(), playFail());
    frames(2);
    sdk()->skipVideo();
    untilClosed();
    // The failed second show uses up the new callbacks, so the later close of the first video adds
    // a reward_show event but no viewed(false).
    EXPECT_EQ(events, Events{"playFail"});
    EXPECT_EQ(usageLabels("reward_show"), Events{"fail"}) << "the first video's close is still handled";
}

TEST_F(VideoPlayTest, AFailingCallbackKeepsTheRestOfTheCloseGoing) {
    launchReady();
    startMusic();
    sdk()->setVideoOutcome({Mode::Skip, {}});
    // A skip calls rewardFail before viewed, so the throw lands in mid-close: viewed(false) and
    // the music's resumption still have to follow, and the error goes to the log.
    front().playAd("key_video", viewed(), [this] {
        events.push_back("rewardFail");
        throw std::runtime_error("broken caller");
    });
    untilClosed();
    EXPECT_EQ(events, (Events{"rewardFail", "viewed(false)"}));
    EXPECT_FALSE(musicPaused());
    EXPECT_TRUE(logged("broken caller"));
}

TEST_F(VideoPlayTest, ACallbackMayStartTheNextPlay) {
    launchReady();
    sdk()->setVideoOutcome({Mode::Watch, {}});
    // The new play is registered while the first play's callback is still running. If the front
    // cleared its callbacks after this call returned, it would wipe the new ones and playFail
    // would be lost.
    front().playAd("hint_video", [this](bool ok) {
        events.push_back(ok ? "first(true)" : "first(false)");
        sdk()->setVideoOutcome({Mode::ShowFailure, {}});
        front().playAd("hint_video", viewed(), rewardFail(), playFail());
    });
    untilClosed();
    EXPECT_EQ(events, (Events{"first(true)", "playFail"}));
}

}  // namespace

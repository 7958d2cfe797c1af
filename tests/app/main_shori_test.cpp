// Suspension, resumption, the Android away check and the exit.
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "RecordingScene.h"
#include "ads/AdManager.h"
#include "app/MainShori.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "menus/TitleScene.h"
#include "platform/media/SoundChannel.h"

namespace {

using Events = std::vector<std::string>;

// The tests call the application's deactivate, activate and exiting and watch the effect on the
// save data, the frame rate, the sounds and the started scene. start() launches a profile, brings
// SceneA on and empties the journal, so later entries come only from the step under test. Time
// moves by hand: away() jumps the clock and runs a single frame, while runFor on the stepper lets
// a span go by. The journal and its onChudan hook are static, so the destructor resets them for
// the next test.
class MainShoriTest : public HubFixture {
  protected:
    void start(const std::string& profile = "android") {
        launch(profile);
        dropSplash();
        controller().registScence(SceneClass::of<SceneA>());
        controller().toScene(SceneClass::of<SceneA>());
        // Twenty frames are ample for a first change, which at 30 frames a second starts its scene
        // on the ninth step of the controller's gate.
        frames(20);
        ASSERT_EQ(controller().getStartClass(), SceneClass::of<SceneA>());
        SceneJournal::events().clear();
    }
    ~MainShoriTest() override {
        SceneJournal::events().clear();
        SceneJournal::onChudan() = nullptr;
    }
    // Whole seconds, the fraction cut off: the unit in which lastAppData and lastCMTime are kept.
    std::int64_t wallSeconds() { return clock().epochMillis() / 1000; }
    // Lets time pass in the background: the clock jumps, then one frame (timers only at rate 0).
    void away(std::int64_t seconds) {
        stepper->jump(static_cast<double>(seconds) * 1000);
        frames(1);
    }
};

TEST_F(MainShoriTest, SuspensionSavesAndStopsTheFrameRateLast) {
    start();
    int counter = main->so->loadedIterator();
    double rateInScene = -1;
    platform::Value lastAppDataInScene;
    // The hook is called while deactivate is still under way, so it catches the state between the
    // steps. Reading the same values after the call could not tell in which order they were set.
    SceneJournal::onChudan() = [&] {
        // The scene saves its progress here, before the suspension's own flush.
        rateInScene = rt->stage().frameRate();
        lastAppDataInScene = main->so->data["lastAppData"];
        main->so->flush();
    };
    rt->application().deactivate();
    EXPECT_EQ(main->chudanFlg, 1);
    EXPECT_EQ(rateInScene, 30) << "the frame rate goes to 0 last";
    EXPECT_TRUE(lastAppDataInScene.isUndefined()) << "the scene's flush comes before lastAppData";
    EXPECT_EQ(main->so->data["lastAppData"].toNumber(), static_cast<double>(wallSeconds()));
    EXPECT_EQ(main->so->loadedIterator(), counter + 2) << "the scene's flush and the suspension's";
    EXPECT_EQ(rt->stage().frameRate(), 0);
    // fps keeps the running rate while the stage itself stands at 0, and the stage is back at 30
    // after a resumption.
    EXPECT_EQ(main->fps, 30);

    SceneJournal::events().clear();
    // chudanFlg is 1 already. A repeated call must neither reach the scene again nor save again,
    // so the counter stays two above its start.
    rt->application().deactivate();
    EXPECT_TRUE(SceneJournal::events().empty()) << "a second deactivation does nothing";
    EXPECT_EQ(main->so->loadedIterator(), counter + 2);
}

TEST_F(MainShoriTest, ResumesWhereItWasUntilNineHundredSecondsAway) {
    struct Case {
        int seconds;
        int afterAd;  // the suspension came with a video ad
        bool backToTitle;
    };
    // 899 and 900 lie on either side of the limit, which belongs to the way back to the title.
    // With the video ad's flag set, even 5000 seconds leave the scene where it was.
    for (const Case& c : {Case{899, 0, false}, Case{900, 0, true}, Case{5000, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s" + (c.afterAd ? " after a video ad" : ""));
        // The desktop profile has no away check; on Android the application would ask to quit
        // during the longer absences, before activate is called.
        start("desktop");
        main->adManager->fukki_no_ad = c.afterAd;
        // Set to 0 so that the current time found after the return can come only from the reset.
        main->adManager->lastCMTime = 0;
        rt->application().deactivate();
        away(c.seconds);
        // Drops the entry of the suspension, so the lists below hold the resumption's calls alone.
        SceneJournal::events().clear();
        rt->application().activate();
        EXPECT_EQ(main->chudanFlg, 0);
        EXPECT_EQ(rt->stage().frameRate(), 30);
        // The flag holds for one resumption: it is 0 again in the ad case too, and the next
        // absence is measured by the ordinary limit.
        EXPECT_EQ(main->adManager->fukki_no_ad, 0);
        if (c.backToTitle) {
            EXPECT_EQ(SceneJournal::events(), (Events{"SceneA:_remove"}));
            EXPECT_EQ(controller().targetClass, SceneClass::of<TitleScene>());
            // The in-house interstitial's counters start again, on the runtime's clock.
            EXPECT_EQ(main->adManager->lastCMTime, static_cast<double>(wallSeconds()));
        } else {
            EXPECT_EQ(SceneJournal::events(), (Events{"SceneA:_active"}));
            EXPECT_EQ(controller().getStartClass(), SceneClass::of<SceneA>());
        }
    }
}

TEST_F(MainShoriTest, SoundsArePausedAtTheirPositionAndPlayOnAfterTheResumption) {
    start("desktop");
    main->soundMaster->playBGM(SoundMaster::kMusicId);
    // Sixty frames are about 2000 ms of music, and the effect then gets only three frames. The two
    // positions lie far apart and away from 0, so a mix-up or a restart from the beginning would
    // show.
    frames(60);
    main->soundMaster->playSE("SE_CLEAR");
    frames(3);
    auto music = main->soundMaster->sm->getBGM(SoundMaster::kMusicId);
    auto effect = main->soundMaster->sm->getSE("SE_CLEAR");
    for (const auto& sound : {music, effect}) {
        SCOPED_TRACE(sound->namae);
        ASSERT_EQ(sound->playFlg, 1);
    }
    const double musicAt = music->channel()->position(), effectAt = effect->channel()->position();
    ASSERT_GT(musicAt, 1900);

    rt->application().deactivate();
    // 300 seconds stay below the 900 that would lead to the title, so the same scene goes on with
    // its sounds.
    away(300);
    for (const auto& [sound, at] : {std::pair{music, musicAt}, std::pair{effect, effectAt}}) {
        SCOPED_TRACE(sound->namae);
        EXPECT_EQ(sound->chudanFlg, 1);
        EXPECT_EQ(sound->playFlg, 0);
        EXPECT_EQ(sound->channel(), nullptr) << "silent while away";
        EXPECT_NEAR(sound->chudan_position, at, 1);
    }

    rt->application().activate();
    for (const auto& [sound, at] : {std::pair{music, musicAt}, std::pair{effect, effectAt}}) {
        SCOPED_TRACE(sound->namae);
        ASSERT_EQ(sound->playFlg, 1);
        ASSERT_NE(sound->channel(), nullptr);
        // The channel was null while away, so this is one obtained after the resumption, and its
        // position has to come from chudan_position.
        EXPECT_NEAR(sound->channel()->position(), at, 1) << "on from where it was paused";
    }
    frames(30);
    // Thirty frames are 1000 ms; the tolerance of 40 is a little more than one frame.
    EXPECT_NEAR(music->channel()->position(), musicAt + 1000, 40);
}

TEST_F(MainShoriTest, ActivationWhileRunningOrDuringAVideoAdDoesNothing) {
    start();
    rt->application().activate();
    EXPECT_TRUE(SceneJournal::events().empty());

    // While auto_active_ng is 1 the call is refused outright and not made up for later: clearing
    // the flag alone does not resume, it takes another activate.
    main->adManager->auto_active_ng = 1;
    rt->application().deactivate();
    rt->application().activate();
    EXPECT_EQ(main->chudanFlg, 1) << "refused while a video ad plays";
    main->adManager->auto_active_ng = 0;
    rt->application().activate();
    EXPECT_EQ(main->chudanFlg, 0);
}

// Away from a suspension on a whole second, the check runs on the timer's first tick 10 s later
// and finds the application away as long as the case says.
TEST_F(MainShoriTest, AndroidAwayCheckRunsEveryTenSecondsAgainstItsLimit) {
    struct Case {
        int afterAd;
        int awayAtTheTick;
        bool quits;
    };
    // The limit is 900 seconds, or 1800 after a video ad, and the limit itself already quits. Each
    // is tried one second below and exactly on it.
    const std::vector<Case> cases{
        {0, 899, false}, {0, 900, true},  {1, 1799, false},
        {1, 1800, true}, {0, 5000, true},  // long past the limit: still nothing before the tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.awayAtTheTick) + " s" + (c.afterAd ? " after a video ad" : ""));
        start("android");
        main->adManager->fukki_no_ad = c.afterAd;
        clock().setEpochMillis(1800000000000LL);
        rt->application().deactivate();
        // The saved time is moved back so that the tick, 10 s after the suspension, finds the
        // wanted absence. For 899 that is 1800000010 - 899 = 1799999111.
        main->so->data.set("lastAppData", 1800000000.0 + 10 - c.awayAtTheTick);
        // 9990 ms stop just short of the tick at 10000; the 50 below carry the time past it.
        stepper->runFor(9990);
        EXPECT_FALSE(rt->application().exitRequested()) << "no check before the first tick";
        stepper->runFor(50);
        EXPECT_EQ(rt->application().exitRequested(), c.quits);
    }
}

TEST_F(MainShoriTest, AndroidQuitsAfterNineHundredSecondsInTheBackground) {
    start("android");
    rt->application().deactivate();
    away(890);
    EXPECT_FALSE(rt->application().exitRequested());
    // 890 and 10 make exactly 900. The check compares clock times and does not count ticks, so a
    // jump over many ticks gives the same result.
    away(10);
    EXPECT_TRUE(rt->application().exitRequested()) << "at the first timer tick past the limit";
    EXPECT_EQ(rt->application().exitCode(), 0);
}

TEST_F(MainShoriTest, AwayCheckAllowsLongerAfterAVideoAdAndStopsOnResume) {
    start("android");
    main->adManager->fukki_no_ad = 1;
    rt->application().deactivate();
    // 1000 seconds would be past the ordinary limit; the 800 that follow reach the 1800 allowed
    // after an ad.
    away(1000);
    EXPECT_FALSE(rt->application().exitRequested());
    away(800);
    EXPECT_TRUE(rt->application().exitRequested());

    start("android");
    rt->application().deactivate();
    away(100);
    rt->application().activate();
    away(2000);
    EXPECT_FALSE(rt->application().exitRequested()) << "the check is off once resumed";
}

TEST_F(MainShoriTest, DesktopHasNoAwayCheck) {
    start("desktop");
    rt->application().deactivate();
    away(5000);
    EXPECT_FALSE(rt->application().exitRequested());
}

TEST_F(MainShoriTest, ExitingQuitsAtOnce) {
    start();
    rt->application().exiting();
    EXPECT_TRUE(rt->application().exitRequested());
    EXPECT_EQ(rt->application().exitCode(), 0);
}

TEST_F(MainShoriTest, SilentLoopPlaysOnAndroidOnly) {
    start("android");
    ASSERT_NE(MainShori::dummyChannel, nullptr);
    EXPECT_EQ(MainShori::dummyChannel->volume(), 0);
    start("ios");
    // dummyChannel is static, so the second launch has to clear the channel that the Android
    // launch left in it.
    EXPECT_EQ(MainShori::dummyChannel, nullptr);
}

}  // namespace

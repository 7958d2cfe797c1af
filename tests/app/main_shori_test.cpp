// Suspension, resumption, the Android away check and the exit.
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "RecordingScene.h"
#include "ads/AdManager.h"
#include "app/MainShori.h"
#include "menus/TitleScene.h"
#include "platform/media/SoundChannel.h"

namespace {

using Events = std::vector<std::string>;

class MainShoriTest : public HubFixture {
  protected:
    void start(const std::string& profile = "android") {
        launch(profile);
        dropSplash();
        controller().registScence(SceneClass::of<SceneA>());
        controller().toScene(SceneClass::of<SceneA>());
        frames(20);
        ASSERT_EQ(controller().getStartClass(), SceneClass::of<SceneA>());
        SceneJournal::events().clear();
    }
    ~MainShoriTest() override {
        SceneJournal::events().clear();
        SceneJournal::onChudan() = nullptr;
    }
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
    EXPECT_EQ(main->fps, 30);

    SceneJournal::events().clear();
    rt->application().deactivate();
    EXPECT_TRUE(SceneJournal::events().empty()) << "a second deactivation does nothing";
    EXPECT_EQ(main->so->loadedIterator(), counter + 2);
}

TEST_F(MainShoriTest, ResumesWhereItWasUntilNineHundredSecondsAway) {
    struct Case {
        int seconds;
        bool backToTitle;
    };
    for (const Case& c : {Case{899, false}, Case{900, true}}) {
        start("desktop");
        rt->application().deactivate();
        away(c.seconds);
        SceneJournal::events().clear();
        rt->application().activate();
        EXPECT_EQ(main->chudanFlg, 0);
        EXPECT_EQ(rt->stage().frameRate(), 30);
        if (c.backToTitle) {
            EXPECT_EQ(SceneJournal::events(), (Events{"SceneA:_remove"})) << c.seconds << " s";
            EXPECT_EQ(controller().targetClass, SceneClass::of<TitleScene>());
        } else {
            EXPECT_EQ(SceneJournal::events(), (Events{"SceneA:_active"})) << c.seconds << " s";
            EXPECT_EQ(controller().getStartClass(), SceneClass::of<SceneA>());
        }
    }
}

TEST_F(MainShoriTest, ActivationWhileRunningOrDuringAVideoAdDoesNothing) {
    start();
    rt->application().activate();
    EXPECT_TRUE(SceneJournal::events().empty());

    main->adManager->auto_active_ng = 1;
    rt->application().deactivate();
    rt->application().activate();
    EXPECT_EQ(main->chudanFlg, 1) << "refused while a video ad plays";
    main->adManager->auto_active_ng = 0;
    rt->application().activate();
    EXPECT_EQ(main->chudanFlg, 0);
}

TEST_F(MainShoriTest, AndroidQuitsAfterNineHundredSecondsInTheBackground) {
    start("android");
    rt->application().deactivate();
    away(890);
    EXPECT_FALSE(rt->application().exitRequested());
    away(10);
    EXPECT_TRUE(rt->application().exitRequested()) << "at the first timer tick past the limit";
    EXPECT_EQ(rt->application().exitCode(), 0);
}

TEST_F(MainShoriTest, AwayCheckAllowsLongerAfterAVideoAdAndStopsOnResume) {
    start("android");
    main->adManager->fukki_no_ad = 1;
    rt->application().deactivate();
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
    EXPECT_EQ(MainShori::dummyChannel, nullptr);
}

}  // namespace

// The scene controller: the lifecycle order under changes, the curtain's swap and hold, the
// frame-rate gate, parking, suspension forwarding, misuse, and the back key by scene.
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "RecordingScene.h"
#include "ads/AdManager.h"
#include "app/Loading.h"
#include "app/MyClickManager.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "app/StartScene.h"
#include "bridges/TweetANEiOS.h"
#include "menus/TitleScene.h"
#include "platform/display/Sprite.h"
#include "platform/display/Timeline.h"
#include "platform/ext/AdIdIosSim.h"
#include "platform/input/Keyboard.h"

namespace {

// The tests register recording scenes, ask the controller for a change with toScene, addScene or
// toTaikiFukki, and run the frames by hand. In a plain change the scene left is told at once, the
// curtain closes and swaps the scenes in its 8th frame, and the new scene starts when a gate has
// counted enough frames within a time window. The scenes write their calls to the static
// SceneJournal, which the fixture clears for the next test. BackKeyTest builds on that fixture and
// records which scene the back key reaches. Unknown names a scene class that is left unregistered.
struct Unknown {
    static constexpr const char* value = "UnknownScene";
};

using Events = std::vector<std::string>;

class SceneControllerTest : public HubFixture {
  protected:
    // Launches and drops the splash, whose own request for the title would otherwise come in
    // between. The scenes have to be registered before toScene, which throws for an unregistered
    // class. No scene is started here, so the next change is still the first one of the run.
    void start(int fps = 30) {
        launch("android", fps);
        dropSplash();
        controller().registScence(SceneClass::of<SceneA>());
        controller().registScence(SceneClass::of<SceneB>());
        controller().registScence(SceneClass::of<SceneC>());
        SceneJournal::events().clear();
    }
    ~SceneControllerTest() override {
        SceneJournal::events().clear();
        SceneJournal::onChudan() = nullptr;
        SceneJournal::junbiCalls() = 0;
        SceneJournal::aheadCalls() = 0;
    }

    // Frames until the scene asked for has started (at most `limit`); returns the count.
    int framesUntilStarted(const SceneClass& c, int limit = 200) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            // The count includes the frame that starts the scene, so a result of 1 means the very
            // next frame.
            if (controller().getStartClass() == c) return n;
        }
        // Both the checks for more than 0 and those for an exact number fail on -1, so a scene
        // that does not start in time is not overlooked.
        return -1;
    }
    // Frames until the curtain has swapped the scenes (the new scene is built).
    int framesUntilSwap(int limit = 50) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            // targetScene is empty while the curtain closes and is filled by the swap. The scene
            // it holds is built but, as a rule, not yet started.
            if (controller().targetScene) return n;
        }
        return -1;
    }
    // Starts `c` as the first scene of the run and clears the journal.
    void settleOn(const SceneClass& c) {
        // This also uses up the easier gate of the first change, so the changes a test makes
        // afterwards are held to the ordinary one: 21 steps at 30 frames a second instead of 9.
        controller().toScene(c);
        ASSERT_GT(framesUntilStarted(c), 0);
        SceneJournal::events().clear();
    }
    static const Events& journal() { return SceneJournal::events(); }
};

TEST_F(SceneControllerTest, PlainChangeRunsTheLifecycleInOrder) {
    start();
    settleOn(SceneClass::of<SceneA>());
    controller().toScene(SceneClass::of<SceneB>());
    EXPECT_EQ(journal(), (Events{"SceneA:_remove"})) << "the scene left hears of it at once";
    EXPECT_TRUE(controller().getStartClass().empty()) << "no started scene during a change";
    EXPECT_TRUE(main->contains(controller().beforeScene.get())) << "it stays on screen under the curtain";

    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    // The old scene is deleted before the new one is built, so a new scene cannot count on
    // anything the old one still held.
    EXPECT_EQ(journal(), (Events{"SceneA:_remove", "SceneA:_delete", "SceneB:new", "SceneB:_start"}));
    EXPECT_EQ(controller().beforeScene, nullptr);
    // The scene object is let go, but its class can still be asked for.
    EXPECT_EQ(controller().getBeforeClass(), SceneClass::of<SceneA>());
    frames(10);
    EXPECT_FALSE(main->contains(controller().loading.get())) << "the curtain leaves at its last frame";
}

// The class to build gets a call in each frame of the curtain's closing, before its build; the
// built scene in each frame it waits for its start: not in the frame that builds it, nor in the
// frame that starts it.
TEST_F(SceneControllerTest, TheSceneWorksAheadInEachFrameItWaits) {
    start();
    settleOn(SceneClass::of<SceneA>());
    // The change made by settleOn has counted as well, so both counters start again here.
    SceneJournal::junbiCalls() = 0;
    SceneJournal::aheadCalls() = 0;
    controller().toScene(SceneClass::of<SceneB>());
    for (int frame = 1; frame <= 7; ++frame) {
        frames(1);
        ASSERT_FALSE(controller().targetScene);
        EXPECT_EQ(SceneJournal::aheadCalls(), frame);
    }
    frames(1);
    ASSERT_TRUE(controller().targetScene) << "built in the 8th frame";
    EXPECT_EQ(SceneJournal::aheadCalls(), 7) << "none in the build's frame";
    EXPECT_EQ(SceneJournal::junbiCalls(), 0) << "the build's frame";
    int waited = 0;
    while (controller().getStartClass().empty() && waited < 100) {
        const int before = SceneJournal::junbiCalls();
        frames(1);
        ++waited;
        const bool started = !controller().getStartClass().empty();
        // Each frame of waiting adds one call, except the one that starts the scene.
        EXPECT_EQ(SceneJournal::junbiCalls(), before + (started ? 0 : 1)) << "frame " << waited;
    }
    // 8 frames to the swap and 13 after it make 21, the number of steps the gate asks for at 30
    // frames a second. Of these 13 the last is the start, which leaves 12 calls.
    EXPECT_EQ(waited, 13);
    EXPECT_EQ(SceneJournal::junbiCalls(), 12);
    frames(5);
    EXPECT_EQ(SceneJournal::junbiCalls(), 12) << "none once started";
    EXPECT_EQ(SceneJournal::aheadCalls(), 7);
}

TEST_F(SceneControllerTest, SecondRequestBeforeTheSwapBuildsOnlyTheSecondClass) {
    start();
    settleOn(SceneClass::of<SceneA>());
    controller().toScene(SceneClass::of<SceneB>());
    // Four frames are short of the swap in the 8th, so SceneB has not been built when the second
    // request comes.
    frames(4);
    controller().toScene(SceneClass::of<SceneC>());
    EXPECT_EQ(controller().loading->currentFrame(), 2) << "the curtain starts again";
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneC>()), 0);
    // SceneB leaves no entry at all, and SceneA hears a single _remove although two changes were
    // asked for.
    EXPECT_EQ(journal(), (Events{"SceneA:_remove", "SceneA:_delete", "SceneC:new", "SceneC:_start"}));
}

TEST_F(SceneControllerTest, RequestBetweenTheSwapAndTheGateLeavesTheUnstartedScene) {
    start();
    settleOn(SceneClass::of<SceneA>());
    controller().toScene(SceneClass::of<SceneB>());
    ASSERT_EQ(framesUntilSwap(), 8);
    ASSERT_TRUE(controller().getStartClass().empty());
    controller().toScene(SceneClass::of<SceneC>());
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneC>()), 0);
    // SceneB was built, so it has to be taken down properly: it gets _remove and _delete without a
    // _start before them. A scene must be able to bear being removed before it has started.
    EXPECT_EQ(journal(), (Events{"SceneA:_remove", "SceneA:_delete", "SceneB:new", "SceneB:_remove",
                                 "SceneB:_delete", "SceneC:new", "SceneC:_start"}));
}

TEST_F(SceneControllerTest, TheSwapDropsTheClickHandlersOfTheSceneLeft) {
    start();
    settleOn(SceneClass::of<SceneA>());
    auto button = std::make_shared<platform::Sprite>();
    controller().getStartScene()->addChild(button);
    // The handler itself is empty; hitCheck serves here to tell whether the manager still knows
    // the button.
    main->myClickManager->addEventListener(button, [](platform::Event&) {});
    controller().toScene(SceneClass::of<SceneB>());
    EXPECT_TRUE(main->myClickManager->hitCheck(button)) << "kept under the curtain until the swap";
    ASSERT_EQ(framesUntilSwap(), 8);
    EXPECT_FALSE(main->myClickManager->hitCheck(button));
}

TEST_F(SceneControllerTest, ASceneStartsWithTheCurtainBadgeOnItsFirstFrame) {
    start();
    settleOn(SceneClass::of<SceneA>());
    // A badge with frames of its own, moved on while the curtain holds.
    auto badge = controller().loading->_in();
    ASSERT_NE(badge, nullptr);
    // Three frames give the badge somewhere else to stand. With a single frame the check for frame
    // 1 at the end would pass by itself.
    auto frames3 = std::make_shared<platform::Timeline>();
    frames3->totalFrames = 3;
    badge->setTimeline(frames3);
    controller().toScene(SceneClass::of<SceneB>());
    ASSERT_EQ(framesUntilSwap(), 8);
    // Moved on after the swap and before the start, so frame 1 at the end can come only from the
    // start of the scene.
    badge->gotoAndStop(3);
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    EXPECT_EQ(badge->currentFrame(), 1);
}

TEST_F(SceneControllerTest, AChangeDropsTheSoundsThatAreNotPlaying) {
    start();
    settleOn(SceneClass::of<SceneA>());
    auto& sm = *main->soundMaster->sm;
    auto effect = sm.getSE("SE_KATI");
    main->soundMaster->playSE("SE_KATI");
    // Waits for the effect to play out, but for 300 frames at most, which is ten seconds.
    for (int i = 0; i < 300 && effect->playFlg == 1; ++i) frames(1);
    ASSERT_EQ(effect->playFlg, 0);
    ASSERT_TRUE(effect->hasSoundObject()) << "a played-out effect keeps its sound object";
    main->soundMaster->playBGM(SoundMaster::kMusicId);
    controller().toScene(SceneClass::of<SceneB>());
    // No frame has run since toScene, so the request itself drops the sounds and not the swap that
    // follows.
    EXPECT_FALSE(effect->hasSoundObject());
    EXPECT_EQ(sm.getBGM(SoundMaster::kMusicId)->playFlg, 1) << "a playing sound is kept";
}

TEST_F(SceneControllerTest, TheFirstSceneBuiltFetchesTheAdvertisingIdAndStartsMainOnce) {
    launch("ios");
    dropSplash();
    controller().registScence(SceneClass::of<SceneA>());
    controller().registScence(SceneClass::of<SceneB>());
    auto uuidCalls = [this] {
        int n = 0;
        // The comparison gives 1 or 0, so the sum is the number of calls with that name.
        for (const auto& c : calls(TweetANEiOS::EXTENSION_ID)) n += c.name == "getUUID";
        return n;
    };
    auto mainStarts = [this] {
        return std::count(logLines.begin(), logLines.end(), std::string("Main: _start"));
    };
    EXPECT_EQ(main->adManager->ad_id, "");
    EXPECT_EQ(mainStarts(), 0);
    controller().toScene(SceneClass::of<SceneA>());
    // Stops at the swap, one gate step before SceneA can start. The fetch and Main's start found
    // below therefore belong to the building of the scene and not to its own start.
    ASSERT_EQ(framesUntilSwap(), 8);
    EXPECT_EQ(main->adManager->ad_id, platform::ext::AdIdIosSim::kUuid);
    EXPECT_EQ(uuidCalls(), 1);
    EXPECT_EQ(mainStarts(), 1);

    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneA>()), 0);
    // A marker: a second fetch would write the identifier over it.
    main->adManager->ad_id = "kept";
    controller().toScene(SceneClass::of<SceneB>());
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    EXPECT_EQ(main->adManager->ad_id, "kept");
    EXPECT_EQ(uuidCalls(), 1);
    EXPECT_EQ(mainStarts(), 1);
}

TEST_F(SceneControllerTest, AMovieInterstitialResetsTheAdCountersOnTheRuntimesClock) {
    start();
    auto& ads = *main->adManager;
    ads.useInterMovieFlg = 1;
    // Only the controller's own reset: Main's start callback would reset the same counters.
    ads.callMovieInterFunctionStart = nullptr;
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"start", [this] { EXPECT_TRUE(controller().showInterAD_NOW()); }},
        {"end", [this] { controller()._interMovieEndFunction(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters get values other than 0, so that the zeros below prove a reset in both
        // cases.
        ads.kirikaeCntNow = 3;
        ads.houchiFPSCntNow = 40;
        ads.lastCMTime = 0;
        clock().setEpochMillis(1800000000500LL);
        c.run();
        // The clock stands half a second past the whole second; the time is kept in seconds and
        // the fraction is cut off.
        EXPECT_EQ(ads.lastCMTime, 1800000000);
        EXPECT_EQ(ads.kirikaeCntNow, 0);
        EXPECT_EQ(ads.houchiFPSCntNow, 0);
    }
}

TEST_F(SceneControllerTest, GateCountsAtEachFrameRate) {
    struct Case {
        int fps;
        int firstStart;  // gate step that starts the first scene (share 0.6 within 0.5 s)
        int laterStart;  // and a later one (0.7 within 1 s)
    };
    // The step is the frame rate times the window times the share, taken up to the next whole
    // frame. At 30: 30 x 0.5 x 0.6 = 9 and 30 x 1 x 0.7 = 21. At 24: 7.2 gives 8 and 16.8 gives
    // 17.
    for (const Case& c : {Case{30, 9, 21}, Case{24, 8, 17}}) {
        start(c.fps);
        controller().toScene(SceneClass::of<SceneA>());
        int swap = framesUntilSwap();
        EXPECT_EQ(swap, 8) << c.fps << " fps";
        EXPECT_EQ(controller().loading->currentFrame(), 11) << "held";
        // The gate counts from the request and not from the swap. At 24 frames a second its 8th
        // step falls in the swap's own frame, so the scene has started already; waiting for it
        // would run another frame and give 9.
        int started = controller().getStartClass() == SceneClass::of<SceneA>()
                          ? swap
                          : swap + framesUntilStarted(SceneClass::of<SceneA>());
        EXPECT_EQ(started, c.firstStart) << c.fps << " fps, first change";
        EXPECT_DOUBLE_EQ(controller().onetime_fps_ok_per, 0) << "the one-time gate is spent";

        controller().toScene(SceneClass::of<SceneB>());
        EXPECT_EQ(framesUntilStarted(SceneClass::of<SceneB>()), c.laterStart)
            << c.fps << " fps, later change";
        EXPECT_DOUBLE_EQ(controller().use_fps_ok_per, 0.7);
    }
}

TEST_F(SceneControllerTest, SlowFramesRestartTheCount) {
    start();
    settleOn(SceneClass::of<SceneA>());
    controller().toScene(SceneClass::of<SceneB>());
    ASSERT_EQ(framesUntilSwap(), 8);
    // One frame two seconds late: the count reaches 21 only after the window of 1 s.
    stepper->jump(2000);
    // The 8 frames up to the swap count too, so 12 more make 20.
    frames(12);  // gate step 20
    ASSERT_TRUE(controller().getStartClass().empty());
    frames(1);  // step 21: too late, the count starts again from here
    EXPECT_TRUE(controller().getStartClass().empty());
    // The count goes back to 0 instead of waiting for faster frames, and none of the slow run's
    // steps is carried over: a full 21 are needed again.
    EXPECT_EQ(controller().fpsCnt, 0);
    EXPECT_EQ(framesUntilStarted(SceneClass::of<SceneB>()), 21);
}

// The 21st gate step, the one that reaches the count, comes exactly so many milliseconds after the
// count began.
TEST_F(SceneControllerTest, TheGateWindowEndsWithItsThousandthMillisecond) {
    struct Case {
        int reachedAfterMs;
        bool starts;
    };
    for (const Case c : {Case{1000, true}, Case{1001, false}}) {
        SCOPED_TRACE(c.reachedAfterMs);
        start();
        settleOn(SceneClass::of<SceneA>());
        controller().toScene(SceneClass::of<SceneB>());
        ASSERT_EQ(framesUntilSwap(), 8);
        frames(12);  // gate step 20
        ASSERT_EQ(controller().fpsCnt, 20);
        const int began = controller().fpsCheckTime;
        // The next frame shall end at began + reachedAfterMs + 0.5, so the present time and the
        // one interval that frames(1) adds are taken off. The half millisecond keeps the
        // whole-number timer clear of rounding: 1000.5 is read as 1000.
        stepper->jump(began + c.reachedAfterMs + 0.5 - stepper->exactNow() - stepper->frameInterval());
        frames(1);
        ASSERT_EQ(rt->getTimer() - began, c.reachedAfterMs);
        EXPECT_EQ(controller().getStartClass() == SceneClass::of<SceneB>(), c.starts);
        // After a start the count stays at the 21 it reached; one millisecond too late it is
        // thrown away.
        EXPECT_EQ(controller().fpsCnt, c.starts ? 21 : 0);
    }
}

TEST_F(SceneControllerTest, UnregisteredClassIsRefusedAndTheSceneGoesOn) {
    start();
    settleOn(SceneClass::of<SceneA>());
    try {
        controller().toScene(SceneClass::of<RecordingScene<Unknown>>());
        FAIL() << "no error";
    } catch (const SceneControllerError& e) {
        EXPECT_STREQ(e.what(), "★ERROR:UnknownSceneはシーンコントローラーに登録されていません！！");
    }
    // The class is checked before the running scene is told anything, so a refused request leaves
    // no _remove behind.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(controller().getStartClass(), SceneClass::of<SceneA>());
}

TEST_F(SceneControllerTest, ParkingAndReturning) {
    start();
    settleOn(SceneClass::of<SceneA>());
    // The started scene is parked and not dropped: it gets _taiki in place of _remove and _delete,
    // and it lives on for a return.
    controller().addScene(SceneClass::of<SceneB>());
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    EXPECT_EQ(journal(), (Events{"SceneA:_taiki", "SceneB:new", "SceneB:_start"}));
    EXPECT_EQ(controller().getTaikiClass(), SceneClass::of<SceneA>());
    EXPECT_FALSE(main->contains(controller().getTaikiScene().get())) << "a parked scene leaves the display";

    // Now SceneA and SceneB are both parked, which is as many as the controller takes.
    controller().addScene(SceneClass::of<SceneC>());
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneC>()), 0);
    try {
        controller().addScene(SceneClass::of<SceneA>());
        FAIL() << "a third park";
    } catch (const SceneControllerError& e) {
        EXPECT_STREQ(e.what(), "★ERROR:addSceneは二回まで！！！");
    }

    SceneJournal::events().clear();
    // Goes back to the scene parked last. SceneB gets _fukki with no new build and no _start, and
    // SceneA, parked before it, is deleted ahead of that call.
    controller().toTaikiFukki();
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    EXPECT_EQ(journal(), (Events{"SceneC:_remove", "SceneC:_delete", "SceneA:_delete", "SceneB:_fukki"}))
        << "the scene still parked after the return is dropped";
    EXPECT_TRUE(controller().getTaikiClass().empty());

    SceneJournal::events().clear();
    // Unlike one addScene too many, a return with nothing parked is refused without an exception,
    // and the running scene does not hear of it.
    controller().toTaikiFukki();
    EXPECT_TRUE(journal().empty()) << "nothing parked: refused";
    EXPECT_EQ(controller().getStartClass(), SceneClass::of<SceneB>());
}

TEST_F(SceneControllerTest, SuspensionReachesOnlyTheStartedScene) {
    start();
    settleOn(SceneClass::of<SceneA>());
    rt->application().deactivate();
    rt->application().activate();
    EXPECT_EQ(journal(), (Events{"SceneA:_chudan", "SceneA:_active"}));

    SceneJournal::events().clear();
    controller().toScene(SceneClass::of<SceneB>());
    frames(3);
    rt->application().deactivate();
    frames(40);  // suspended: the curtain and the gate stand still
    // The request puts the curtain on frame 2 and three frames bring it to 5; the 40 frames during
    // the suspension add nothing.
    EXPECT_EQ(controller().loading->currentFrame(), 5);
    rt->application().activate();
    ASSERT_GT(framesUntilStarted(SceneClass::of<SceneB>()), 0);
    EXPECT_EQ(journal(), (Events{"SceneA:_remove", "SceneA:_delete", "SceneB:new", "SceneB:_start"}))
        << "a suspension during the curtain reaches no scene";

    // A resumption reaches only the scene that was suspended.
    SceneJournal::events().clear();
    controller()._active();
    EXPECT_TRUE(journal().empty());
}

TEST_F(SceneControllerTest, FailingSceneSuspensionIsSwallowed) {
    start();
    settleOn(SceneClass::of<SceneA>());
    // The error leaves the scene in the middle of deactivate. The frame rate is set to 0 as the
    // last step, so if the error were let through, the game would run on in the background.
    SceneJournal::onChudan() = [] { throw std::runtime_error("scene failed"); };
    rt->application().deactivate();
    EXPECT_EQ(main->chudanFlg, 1);
    EXPECT_EQ(rt->stage().frameRate(), 0) << "the suspension went on";
}

TEST_F(SceneControllerTest, SplashAsksForTheTitleAfterOneAndAHalfSeconds) {
    launch();
    auto isSplash = [this] {
        // The splash is looked for by its type among the children of main, so the check holds
        // wherever it stands in the display order.
        for (const auto& child : main->children())
            if (std::dynamic_pointer_cast<zw_splash>(child)) return true;
        return false;
    };
    // 44 frames at 30 a second are about 1467 ms, the last frame before the limit.
    frames(44);
    EXPECT_TRUE(isSplash());
    EXPECT_TRUE(controller().targetClass.empty());
    frames(1);  // 1500 ms
    EXPECT_FALSE(isSplash());
    EXPECT_EQ(controller().targetClass, SceneClass::of<TitleScene>());
    // The request's own frame is the gate's first step; the title starts on its ninth.
    EXPECT_EQ(framesUntilStarted(SceneClass::of<TitleScene>()), 8);
    EXPECT_EQ(controller().firstLoadFlg, 1);
}

// Puts a recorder in place of each route's handler, so a test sees which scene the key would reach
// without that scene acting on it.
class BackKeyTest : public SceneControllerTest {
  protected:
    void start() {
        // The base launches first, and the routes are changed afterwards on the main object of
        // that launch. Another launch would need them changed again.
        SceneControllerTest::start();
        for (auto& route : main->backKeyRoutes) {
            std::string name = route.sceneClass.name();
            // The name is copied into the handler, because the local string is gone by the time
            // the key arrives.
            route.keyDown = [this, name](platform::MovieClip&) { routed.push_back(name); };
        }
    }
    void back() {
        // The key is only queued here; the frame that follows delivers it.
        rt->queueBackKey();
        frames(1);
    }
    std::vector<std::string> routed;
};

TEST_F(BackKeyTest, GoesToTheStartedGameSceneOnly) {
    start();
    back();  // no scene yet (the splash's time)
    EXPECT_TRUE(routed.empty());
    EXPECT_FALSE(rt->application().exitRequested()) << "the back key never closes the game by itself";

    controller().toScene(SceneClass::of<TitleScene>());
    frames(3);
    // A change leaves no started scene, so the key finds no route, although TitleScene has one.
    back();  // during the change
    EXPECT_TRUE(routed.empty());
    ASSERT_GT(framesUntilStarted(SceneClass::of<TitleScene>()), 0);
    back();
    EXPECT_EQ(routed, (std::vector<std::string>{"TitleScene"}));

    rt->queueKey('A');  // another key: nothing, and no default either
    frames(1);
    EXPECT_EQ(routed.size(), 1u);

    controller().toScene(SceneClass::of<StartScene>());
    ASSERT_GT(framesUntilStarted(SceneClass::of<StartScene>()), 0);
    back();
    // The list stays at one entry because StartScene has no route, and the key is swallowed here
    // too instead of closing the game.
    EXPECT_EQ(routed.size(), 1u) << "StartScene takes no back key";
    EXPECT_FALSE(rt->application().exitRequested());
}

TEST_F(BackKeyTest, EveryGameSceneHasItsRoute) {
    start();
    std::vector<std::string> names;
    for (const auto& route : main->backKeyRoutes) names.push_back(route.sceneClass.name());
    // The comparison covers the order as well, so a further scene with a back key has to be
    // entered here in its place.
    EXPECT_EQ(names, (std::vector<std::string>{"TitleScene", "SelectScene", "GameScene", "ViewScene"}));
}

}  // namespace

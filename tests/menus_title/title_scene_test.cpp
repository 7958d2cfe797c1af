// The title screen on the whole hub: the logo's beats and the music on the first visit and on a
// return, the start accepted only on the animation's last frame, the automatic start, the privacy
// button, and the quit confirmation (its resting frame, the back key, yes quitting).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/BitmapDataMaster.h"
#include "app/FadePop.h"
#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SceneClass.h"
#include "app/SnapshotCheck.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "menus/SelectScene.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "platform/app/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/EventType.h"
#include "platform/input/InputDispatcher.h"
#include "platform/media/SoundChannel.h"
#include "platform/net/UrlOpener.h"
#include "platform/render/RasterCache.h"
#include "platform/render/Renderer.h"

namespace {

class TitleSceneTest : public HubFixture {
  protected:
    void SetUp() override {
        launch();
        ASSERT_TRUE(untilStarted(SceneClass::of<TitleScene>()));
    }

    // Runs frames (watching the sounds) until the class is the started scene.
    bool untilStarted(const SceneClass& c, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (controller().getStartClass() == c) return true;
            frame();
        }
        return controller().getStartClass() == c;
    }
    std::shared_ptr<TitleScene> title() {
        return std::dynamic_pointer_cast<TitleScene>(controller().getStartScene());
    }
    platform::MovieClip& anim() { return *title()->_anim; }
    std::shared_ptr<platform::MovieClip> logo() {
        return anim().getChildByNameAs<platform::MovieClip>("_logo");
    }

    // One frame; every effect started in it is recorded with the logo's frame at that moment.
    void frame() {
        frames(1);
        noteSounds();
    }
    void noteSounds() {
        for (const char* id : {"SE_KATI", "SE_KATI2", "SE_HIRAKU", "SE_TOZIRU", "SE_BUTTON"}) {
            auto se = main->soundMaster->sm->getSE(id);
            const void* ch = se ? se->channel().get() : nullptr;
            auto& last = channels_[id];
            if (ch && ch != last) {
                auto t = title();
                auto l = t && t->_anim ? t->_anim->getChildByNameAs<platform::MovieClip>("_logo") : nullptr;
                played.emplace_back(id, l ? l->currentFrame() : 0);
            }
            last = ch;
        }
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool untilAnimFrame(int f, int limit = 300) {
        for (int i = 0; i < limit && anim().currentFrame() != f; ++i) frame();
        return anim().currentFrame() == f;
    }
    std::vector<std::string> playedIds() const {
        std::vector<std::string> ids;
        for (const auto& [id, f] : played) ids.push_back(id);
        return ids;
    }
    void tap(double x, double y) {
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerDown(x, y); });
        frame();
        rt->queueInput([x, y](platform::InputDispatcher& d) { d.pointerUp(x, y); });
        frame();
    }
    void backKey() {
        rt->queueBackKey();
        frame();
    }

    // Every stored file with its content.
    std::map<std::string, std::vector<std::uint8_t>> storedFiles() {
        std::map<std::string, std::vector<std::uint8_t>> out;
        for (const auto& n : files->fileNames()) {
            auto data = files->readFile(n);
            if (data) out[n] = data.value();
        }
        return out;
    }

    std::vector<std::pair<std::string, int>> played;  // (effect, logo frame)
    std::map<std::string, const void*> channels_;
};

// The confirmation rests on frame 28 and ends on 34; close_flg: 0 no answer, 1 yes (kind 2),
// 2 yes (kind 1, quitting), 3 no.
constexpr int kResting = 28, kLast = 34;
constexpr int kNoAnswer = 0, kYes = 1, kQuit = 2, kNo = 3;

const std::vector<std::pair<std::string, int>> kBeats = {
    {"SE_KATI", 11}, {"SE_KATI2", 13}, {"SE_KATI", 16}, {"SE_KATI2", 19}};

TEST_F(TitleSceneTest, LogoBeatsAndMusicOnTheFirstVisitAndOnAReturn) {
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        EXPECT_TRUE(logo()->visible == false);  // English: the English logo shows
        EXPECT_TRUE(anim().getChildByName("_logo_en")->visible);
        played.clear();
        ASSERT_TRUE(untilAnimFrame(65));
        EXPECT_EQ(played, kBeats);
        EXPECT_NE(main->soundMaster->sm->nowBGM, "select_bgm");
        EXPECT_TRUE(untilAnimFrame(66));
        EXPECT_EQ(main->soundMaster->sm->nowBGM, "select_bgm");
        if (visit == 1) {
            ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>()));
            controller().toScene(SceneClass::of<TitleScene>());
            // The gate of a later change holds the built title for many frames.
            ASSERT_TRUE(untilStarted(SceneClass::of<TitleScene>()));
        }
    }
}

TEST_F(TitleSceneTest, PrivacyButtonShowsFromFrame54AndOpensThePolicyPage) {
    auto pri = anim().getChildByName("priBtn");
    ASSERT_TRUE(untilAnimFrame(53));
    EXPECT_FALSE(pri->visible);
    frame();
    EXPECT_TRUE(pri->visible);
    ASSERT_EQ(StaticStringKey::PUBLISHER_SITE.rfind("https://", 0), 0u);  // from the configuration
    const std::string page = StaticStringKey::PUBLISHER_SITE + "/privacy-policy/";
    platform::UrlOpener::clearRecord();
    tap(320, 1040);
    EXPECT_EQ(platform::UrlOpener::opened(), std::vector<std::string>{page});

    // Once the title is being left, the button does nothing.
    ASSERT_TRUE(untilAnimFrame(78));
    title()->next_btn();
    ASSERT_EQ(title()->ido_flg, 2);
    platform::UrlOpener::clearRecord();
    title()->_pri_btn();
    EXPECT_TRUE(platform::UrlOpener::opened().empty());
}

TEST_F(TitleSceneTest, StartIsAcceptedOnlyOnTheLastFrame) {
    ASSERT_TRUE(untilAnimFrame(77));
    title()->next_btn();
    EXPECT_EQ(title()->ido_flg, 0);  // ignored, not remembered
    frame();
    ASSERT_EQ(anim().currentFrame(), 78);
    EXPECT_EQ(title()->ido_flg, 0);
    played.clear();
    tap(320, 800);  // the start plate
    EXPECT_EQ(title()->ido_flg, 2);
    EXPECT_FALSE(anim().visible);
    EXPECT_EQ(playedIds(), std::vector<std::string>{"SE_KATI"});
    EXPECT_TRUE(untilStarted(SceneClass::of<SelectScene>()));
}

TEST_F(TitleSceneTest, StartsByItselfOnceFiveSecondsHavePassed) {
    auto t = title();
    int leftAt = -1;
    for (int i = 0; i < 400 && t->ido_flg == 0; ++i) {
        frame();
        if (t->ido_flg != 0) leftAt = rt->getTimer() - t->autoStartCheckTime;
    }
    ASSERT_GE(leftAt, 5000);
    EXPECT_LT(leftAt, 5040);  // the first frame on which 5000 ms had passed
    EXPECT_TRUE(untilStarted(SceneClass::of<SelectScene>()));
}

// On the last frame with the reveal over, the frame step starts the title exactly at 5000 ms.
TEST_F(TitleSceneTest, TheAutomaticStartComesAtFiveThousandMillisecondsAndNotBefore) {
    ASSERT_TRUE(untilAnimFrame(78));
    ASSERT_EQ(title()->fade_pop->_is_stat(), 0) << "the hidden reveal is over";
    struct Case {
        int sinceStartMs;
        int ido_flg;
    };
    platform::Event e(platform::events::ENTER_FRAME);
    for (const Case c : {Case{4999, 0}, Case{5000, 2}}) {
        SCOPED_TRACE(c.sinceStartMs);
        title()->autoStartCheckTime = rt->getTimer() - c.sinceStartMs;
        title()->play_loop(e);
        EXPECT_EQ(title()->ido_flg, c.ido_flg);
    }
}

TEST_F(TitleSceneTest, LeavingStopsTheBackgroundFadesTheMusicAndCoversFromTheTop) {
    // The quit confirmation, opened and closed once, stands above the fade until the start.
    backKey();
    run(30);
    backKey();
    ASSERT_TRUE(untilAnimFrame(78));
    auto t = title();
    auto anim1 = anim().getChildByNameAs<platform::MovieClip>("anim1");
    auto anim2 = anim().getChildByNameAs<platform::MovieClip>("anim2");
    ASSERT_TRUE(anim1->isPlaying());
    ASSERT_TRUE(anim2->isPlaying());
    ASSERT_NE(t->getChildAt(t->numChildren() - 1), t->fade_pop);
    auto music = main->soundMaster->sm->getBGM(SoundMaster::kMusicId);
    ASSERT_EQ(music->playFlg, 1);
    const double full = music->channel()->volume();

    t->next_btn();
    EXPECT_FALSE(anim1->isPlaying());
    EXPECT_FALSE(anim2->isPlaying());
    EXPECT_EQ(t->getChildAt(t->numChildren() - 1), t->fade_pop);
    EXPECT_EQ(t->fade_pop->_is_mode(), 1);
    // The music fades out over 1000 ms: ten steps of 100 ms of play.
    EXPECT_EQ(music->fadeFlg, 1);
    EXPECT_EQ(music->fadeLen, 10);
    run(4);
    EXPECT_LT(music->channel()->volume(), full);
    EXPECT_GT(music->channel()->volume(), full * 0.5);
}

TEST_F(TitleSceneTest, AChangeAwayStopsTheMusicAtOnce) {
    ASSERT_TRUE(untilAnimFrame(70));
    auto music = main->soundMaster->sm->getBGM(SoundMaster::kMusicId);
    ASSERT_EQ(music->playFlg, 1);
    controller().toScene(SceneClass::of<SelectScene>());
    EXPECT_EQ(music->playFlg, 0);
    EXPECT_EQ(main->soundMaster->sm->nowBGM, "");
}

TEST_F(TitleSceneTest, BackKeyOpensTheConfirmationAndClosesItOnceItRests) {
    backKey();
    auto pop = title()->title_back_pop;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->kind(), 1);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(title()->getChildAt(title()->numChildren() - 1), pop);  // on top
    run(5);
    backKey();  // still opening: nothing
    EXPECT_EQ(pop->_is_stat(), 1);
    run(30);
    ASSERT_EQ(pop->currentFrame(), kResting);
    played.clear();
    backKey();
    EXPECT_EQ(pop->_is_stat(), 0);
    EXPECT_EQ(pop->close_flg, kNo);
    EXPECT_EQ(playedIds(), std::vector<std::string>{"SE_TOZIRU"});
    run(10);
    EXPECT_EQ(pop->currentFrame(), kLast);
    EXPECT_FALSE(pop->visible);
    EXPECT_FALSE(rt->application().exitRequested());

    backKey();  // the same confirmation opens again
    EXPECT_EQ(title()->title_back_pop, pop);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(pop->close_flg, kNoAnswer);
    EXPECT_TRUE(pop->visible);
}

TEST_F(TitleSceneTest, BackKeyDuringTheFadeOutOpensTheConfirmationUntilTheSceneChanges) {
    ASSERT_TRUE(untilAnimFrame(78));
    auto t = title();
    t->next_btn();
    ASSERT_EQ(t->ido_flg, 2);
    backKey();
    auto pop = t->title_back_pop;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(t->getChildAt(t->numChildren() - 1), pop) << "above the fade";
    ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>()));
    EXPECT_FALSE(main->contains(pop.get())) << "the scene change takes it away";
    EXPECT_FALSE(rt->application().exitRequested());
}

TEST_F(TitleSceneTest, YesQuitsWithExitCodeZeroAndWritesNothing) {
    backKey();
    auto pop = title()->title_back_pop;
    run(30);
    ASSERT_EQ(pop->currentFrame(), kResting);
    const auto before = storedFiles();
    played.clear();
    tap(198, 682);  // yes
    EXPECT_TRUE(rt->application().exitRequested());
    EXPECT_EQ(rt->application().exitCode(), 0);
    EXPECT_EQ(pop->close_flg, kQuit);
    EXPECT_EQ(playedIds(), std::vector<std::string>{"SE_BUTTON"});
    EXPECT_EQ(storedFiles(), before);
}

// The confirmation's buttons act only while it rests on frame 28, for both kinds of owner.
TEST_F(TitleSceneTest, ConfirmationAnswersOnlyOnItsRestingFrame) {
    ASSERT_TRUE(untilAnimFrame(30));  // the logo's beats are over
    struct Case {
        int frame;
        bool answers;
    };
    for (const Case c : {Case{2, false}, Case{8, false}, Case{23, false}, Case{27, false}, Case{28, true}}) {
        for (bool yes : {true, false}) {
            SCOPED_TRACE("frame " + std::to_string(c.frame) + (yes ? " yes" : " no"));
            auto pop = TitleBackPop::create(2);
            main->addChild(pop);
            pop->_open();
            noteSounds();
            for (int i = 0; i < 40 && pop->currentFrame() != c.frame; ++i) frame();
            ASSERT_EQ(pop->currentFrame(), c.frame);
            played.clear();
            if (yes)
                pop->_yes_btn();
            else
                pop->_no_btn();
            const int want = !c.answers ? kNoAnswer : (yes ? kYes : kNo);
            EXPECT_EQ(pop->close_flg, want);
            EXPECT_EQ(pop->_is_stat(), c.answers ? 0 : 1);
            frame();
            const std::vector<std::string> sound{yes ? "SE_BUTTON" : "SE_TOZIRU"};
            EXPECT_EQ(playedIds(), c.answers ? sound : std::vector<std::string>{});
            if (yes && c.answers) {
                run(5);
                EXPECT_EQ(pop->currentFrame(), kResting);  // stays for its owner
            }
            EXPECT_FALSE(rt->application().exitRequested());
            pop->_remove();
            main->removeChild(pop);
        }
    }
}

TEST_F(TitleSceneTest, ConfirmationShowsItsQuestionAndButtonsOnTheirFrames) {
    auto pop = TitleBackPop::create(1);
    main->addChild(pop);
    pop->_open();
    auto shown = [&](const char* n) { return pop->getChildByName(n)->visible; };
    std::vector<std::pair<int, std::vector<bool>>> seen;  // frame -> s3, s5, s6
    for (int i = 0; i < 40; ++i) {
        seen.push_back({pop->currentFrame(), {shown("s3"), shown("s5"), shown("s6")}});
        frame();
    }
    for (const auto& [f, v] : seen) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(v[0], f >= 8);
        EXPECT_EQ(v[1], f >= 23);
        EXPECT_EQ(v[2], f >= 23);
    }
    EXPECT_EQ(pop->getChildByNameAs<platform::MovieClip>("s3")->currentLabel(), "en");
}

}  // namespace

namespace {

// The leave's snapshot is drawn ahead once the title rests, its looping clips left to the leave:
// whether the start comes at once or after a while, the snapshot shows the title as it stood.
TEST_F(TitleSceneTest, TheLeavesSnapshotShowsTheTitleAsItStood) {
    for (int rest : {0, 1, 20}) {
        SCOPED_TRACE(rest);
        launch();
        ASSERT_TRUE(untilStarted(SceneClass::of<TitleScene>()));
        ASSERT_TRUE(untilAnimFrame(78));
        run(rest);
        auto t = title();
        t->next_btn();
        ASSERT_EQ(t->ido_flg, 2);
        // As it stood: the animation shown, the transition not yet.
        anim().visible = true;
        t->fade_pop->visible = false;
        const int most = snapshotcheck::differenceFromScratch(
            snapshotcheck::cutSnapshot(*main->bitmapDataMaster), *t, rt->renderer().pool());
        anim().visible = false;
        t->fade_pop->visible = true;
        EXPECT_LE(most, 2);
    }
}

}  // namespace

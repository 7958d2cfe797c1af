// The selection screen itself: the panel it opens on, what a first run shows, the screen-edge
// offset, the panel switch with its slide, bounce and landing sounds, the sound switch, the
// house-view button and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SelectFixture.h"
#include "app/BitmapDataMaster.h"
#include "app/SnapshotCheck.h"
#include "app/StageBuilder.h"
#include "menus/HaitiAnime.h"
#include "menus/SelectStar.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "menus/ViewScene.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/input/InputDispatcher.h"
#include "platform/library/Library.h"
#include "platform/render/RasterCache.h"
#include "platform/render/Renderer.h"

namespace {

class SelectSceneTest : public SelectFixture {
  protected:
    std::string text(const std::shared_ptr<platform::MovieClip>& holder, const std::string& name) {
        auto t = holder ? holder->getChildByNameAs<platform::TextField>(name) : nullptr;
        return t ? t->text() : "<none>";
    }
    int filledStars(int position) {
        int n = 0;
        for (int j = 1; j <= 3; ++j) {
            auto st = scene()->itiran_no->getChildByNameAs<SelectStar>("no_" + std::to_string(position) +
                                                                       "_" + std::to_string(j));
            n += st && st->shown() == SelectStar::FILLED;
        }
        return n;
    }
};

TEST_F(SelectSceneTest, OpensOnThePanelOfAPendingFirstClearElseOfTheStageLastOpened) {
    struct Case {
        const char* name;
        int clearWorld, clearStage, nextWorld, nextStage;
        int panel;
        bool placement;
    };
    const std::vector<Case> cases{
        {"plain entry", 0, 0, 0, 0, 1, false},
        {"stage 20 last opened", 0, 0, 4, 5, 1, false},
        {"stage 21", 0, 0, 5, 1, 2, false},
        {"stage 23", 0, 0, 5, 3, 2, false},
        {"stage 40", 0, 0, 8, 5, 2, false},
        {"stage 41", 0, 0, 9, 1, 3, false},
        {"first clear of stage 12 before stage 41 last opened", 3, 2, 9, 1, 1, true},
        {"first clear of stage 60", 12, 5, 0, 0, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter([&](Record& r) {
            main->NEXT_WORLD = c.nextWorld;
            main->NEXT_STAGE = c.nextStage;
            if (c.clearWorld > 0) {
                r.set("clear_world", c.clearWorld).set("clear_stage", c.clearStage);
                setState(r, c.clearWorld, c.clearStage, 3);
            }
        });
        auto s = scene();
        EXPECT_EQ(s->target_pannel, c.panel);
        for (int p = 1; p <= 3; ++p) {
            SCOPED_TRACE("panel " + std::to_string(p));
            EXPECT_EQ(s->itiran[p]->visible, p == c.panel);
            if (p == c.panel) {
                EXPECT_EQ(s->itiran[p]->x, 320);
                EXPECT_EQ(s->itiran[p]->y, 526);
            }
        }
        EXPECT_EQ(text(s->index_mc, "index_txt"), std::to_string(c.panel) + "/3");
        EXPECT_EQ(s->haiti_anim != nullptr, c.placement);
    }
}

TEST_F(SelectSceneTest, AFirstRunShowsEveryStageLockedWithThePadlockOfItsKind) {
    enter();
    auto s = scene();
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(text(s->headerMC, "kagi_txt_" + std::to_string(k)), "×1");
    EXPECT_EQ(text(s->view_btn, "kansei_do"), "０/６０");
    EXPECT_EQ(s->view_btn->currentLabel(), "en");
    // Unlock kinds of the stage table: 1_1 copper, 4_5 silver, 4_4 gold.
    for (auto [w, st, kind] : {std::tuple{1, 1, 1}, {4, 5, 2}, {4, 4, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "_" + std::to_string(st));
        auto b = box(w, st);
        ASSERT_TRUE(b->kagi_mc->visible);
        ASSERT_EQ(b->kagi_mc->numChildren(), 1);
        auto lock = std::dynamic_pointer_cast<platform::Bitmap>(b->kagi_mc->getChildAt(0));
        ASSERT_TRUE(lock);
        EXPECT_EQ(lock->bitmapData, main->bitmapDataMaster->getZyoMae(kind));
        auto image = std::dynamic_pointer_cast<platform::Bitmap>(b->hako_mc->getChildAt(0));
        EXPECT_EQ(image->bitmapData, main->bitmapDataMaster->getHako(w, st, 1));
        EXPECT_FALSE(b->new_mc->visible);
        EXPECT_FALSE(b->clear_mc->visible);
    }
    for (int n = 1; n <= 60; ++n) EXPECT_EQ(s->button_mc[n]->kagi_mc->visible, true) << n;
    // Difficulties of panel 1: 1_1 one star, 4_4 three, 4_5 two.
    EXPECT_EQ(filledStars(1), 1);
    EXPECT_EQ(filledStars(19), 3);
    EXPECT_EQ(filledStars(20), 2);
    run(60);
    EXPECT_EQ(s->review_pop, nullptr);
    EXPECT_FALSE(s->aboutusobj->visible);
    EXPECT_FALSE(s->tipspopwindow->visible);
}

// The boxes' pictures are made ahead, a few on each frame: each one is its stage's own, locked or
// open as the stage's state asks, on the panel shown and on the others.
TEST_F(SelectSceneTest, EveryBoxShowsThePictureOfItsOwnStageInItsState) {
    enter([](Record& r) {
        r.at("clear_data").at(2).set(1, 0);
        r.at("clear_data").at(7).set(3, 3);
    });
    run(60);
    platform::Library alone;
    for (auto [w, st, n] : {std::tuple{1, 1, 1}, {2, 1, 2}, {7, 3, 2}, {12, 5, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "_" + std::to_string(st));
        auto image = std::dynamic_pointer_cast<platform::Bitmap>(box(w, st)->hako_mc->getChildAt(0));
        ASSERT_TRUE(image && image->bitmapData);
        auto own = StageBuilder::of(alone).stage(w, st);
        ASSERT_TRUE(own);
        EXPECT_EQ(image->bitmapData->pixels(), own->box(n)->pixels());
    }
}

// A touch off the buttons, on the screen's backdrop, reaches nothing of the screen.
TEST_F(SelectSceneTest, ATouchOnTheBackdropReachesNothingOfTheScreen) {
    enter();
    auto s = scene();
    for (auto [x, y] : {std::pair{320.0, 990.0}, {20.0, 1030.0}}) {
        auto hit = platform::InputDispatcher::hitTest(rt->stagePtr(), x, y);
        for (auto* at = hit.get(); at; at = at->parentRaw()) EXPECT_NE(at, s.get()) << x << ", " << y;
    }
    // The buttons still take theirs.
    auto next = s->moveBtn_2->getBounds(nullptr);
    auto hit =
        platform::InputDispatcher::hitTest(rt->stagePtr(), next.x + next.width / 2, next.y + next.height / 2);
    bool inButton = false;
    for (auto* at = hit.get(); at; at = at->parentRaw()) inButton = inButton || at == s->moveBtn_2.get();
    EXPECT_TRUE(inButton);
}

TEST_F(SelectSceneTest, TheHouseViewButtonCountsTheClearsInFullWidthDigits) {
    enter([](Record& r) {
        for (int n = 0; n < 12; ++n) setState(r, n / 5 + 1, n % 5 + 1, 3);
        r.set("reviewFlg", 1).set("aboutusFlg", 1);
    });
    EXPECT_EQ(scene()->clear_su, 12);
    EXPECT_EQ(text(scene()->view_btn, "kansei_do"), "１２/６０");
}

TEST_F(SelectSceneTest, HeaderAndHouseButtonMoveUpByTheEdgeOffsetButNeverMoreThan100From132) {
    enter({}, 640, 1120);
    const double headerY = scene()->headerMC->y, viewY = scene()->view_btn->y;
    struct Case {
        int height, hosei, up;
    };
    for (const Case& c : {Case{1382, 131, 131}, Case{1384, 132, 100}, Case{1422, 151, 100}}) {
        SCOPED_TRACE(c.height);
        enter({}, 640, c.height);
        EXPECT_EQ(scene()->hosei, c.hosei);
        EXPECT_EQ(scene()->headerMC->y, headerY - c.up);
        EXPECT_EQ(scene()->view_btn->y, viewY - c.up);
    }
}

TEST_F(SelectSceneTest, PanelSwitchSlidesElevenFramesThenBouncesTheBoxesInWithEightLandings) {
    enter();
    auto s = scene();
    auto old = s->itiran[1];
    played.clear();
    tapOn(*s->moveBtn_2);  // the click lands on the second frame, whose loop moves the panel once
    EXPECT_EQ(countPlayed("SE_SWICH"), 1);
    EXPECT_EQ(s->target_pannel, 2);
    EXPECT_EQ(text(s->index_mc, "index_txt"), "2/3");
    EXPECT_EQ(s->move_stat, 2);
    EXPECT_GT(s->moveBtn_2->currentFrame(), 1);  // the pressed button plays from its frame 2
    EXPECT_DOUBLE_EQ(old->x, 310);
    EXPECT_NEAR(old->alpha, 0.9, 1e-9);
    EXPECT_FALSE(s->itiran[2]->visible);
    for (int k = 1; k <= 20; ++k) ASSERT_EQ(filledStars(k), 0) << "stars emptied for the switch";
    run(9);  // ten slide steps: 1 - 0.1 x 10 is still above 0
    EXPECT_EQ(s->move_stat, 2);
    EXPECT_DOUBLE_EQ(old->x, 220);
    EXPECT_GE(old->alpha, 0);
    frame();  // the eleventh
    EXPECT_EQ(s->move_stat, 3);
    EXPECT_EQ(old->x, 3000);
    EXPECT_FALSE(old->visible);
    EXPECT_EQ(old->alpha, 1);
    EXPECT_TRUE(s->itiran[2]->visible);
    for (int n = 21; n <= 40; ++n) EXPECT_FALSE(s->button_mc[n]->visible);

    // The bounce: position k starts on phase frame 2 x (row + stage - 1) and settles ten frames later.
    played.clear();
    const int phaseStart = frameNo;
    std::vector<int> started(21, 0);
    for (int f = 1; f <= 26; ++f) {
        frame();
        for (int k = 1; k <= 20; ++k)
            if (!started[k] && s->button_mc[20 + k]->_is_stat() != HakoMC::STAT_REST) started[k] = f;
        if (f < 26) {
            EXPECT_EQ(s->move_stat, 3) << f;
        }
    }
    EXPECT_EQ(s->move_stat, 0);
    const std::vector<int> expectedStart{0, 2, 4,  6,  8,  10, 4,  6,  8,  10, 12,
                                         6, 8, 10, 12, 14, 8,  10, 12, 14, 16};
    EXPECT_EQ(started, expectedStart);
    std::vector<std::pair<int, std::string>> landings;
    for (const auto& [f, id] : played) landings.emplace_back(f - phaseStart, id);
    const std::vector<std::pair<int, std::string>> expectedLandings{
        {2, "SE_OKU1"},  {4, "SE_OKU2"},  {6, "SE_OKU3"},  {8, "SE_OKU4"},
        {10, "SE_OKU5"}, {12, "SE_OKU1"}, {14, "SE_OKU2"}, {16, "SE_OKU3"}};
    EXPECT_EQ(landings, expectedLandings);
    for (int n = 21; n <= 40; ++n) {
        auto b = s->button_mc[n];
        EXPECT_TRUE(b->visible);
        EXPECT_EQ(b->alpha, 1);
        EXPECT_EQ(b->scaleY, 1);
    }
    // Panel 2's difficulties (stage table): 4_4 is not here; 5_3 (position 3) has three stars.
    EXPECT_EQ(filledStars(3), 3);
    EXPECT_EQ(filledStars(1), 2);

    // The next switch goes on with the cycle.
    s->moveTo(SelectScene::MOVE_NEXT);
    run(11 + 26);
    std::vector<std::string> second;
    for (const auto& [f, id] : played)
        if (f > phaseStart + 26 && id.rfind("SE_OKU", 0) == 0) second.push_back(id);
    EXPECT_EQ(second, (std::vector<std::string>{"SE_OKU4", "SE_OKU5", "SE_OKU1", "SE_OKU2", "SE_OKU3",
                                                "SE_OKU4", "SE_OKU5", "SE_OKU1"}));
    EXPECT_EQ(s->target_pannel, 3);
}

TEST_F(SelectSceneTest, PreviousFromTheFirstPanelWrapsToTheThirdAndNextFromTheThirdToTheFirst) {
    enter();
    auto s = scene();
    s->moveTo(SelectScene::MOVE_PREV);
    EXPECT_EQ(s->target_pannel, 3);
    EXPECT_EQ(s->move_stat, 1);
    frame();
    EXPECT_DOUBLE_EQ(s->itiran[1]->x, 330) << "the old panel slides right for previous";
    s->moveTo(SelectScene::MOVE_NEXT);  // refused while a switch runs
    EXPECT_EQ(s->target_pannel, 3);
    run(40);
    ASSERT_EQ(s->move_stat, 0);
    s->moveTo(SelectScene::MOVE_NEXT);
    EXPECT_EQ(s->target_pannel, 1);
    EXPECT_EQ(text(s->index_mc, "index_txt"), "1/3");
}

TEST_F(SelectSceneTest, SoundSwitchActsOnlyOnItsRestingFrames) {
    enter();
    auto s = scene();
    auto btn = s->headerMC->getChildByNameAs<platform::MovieClip>("soundBtn");
    ASSERT_EQ(btn->currentFrame(), 12) << "sound on rests on frame 12";
    tapOn(*btn);
    EXPECT_EQ(s->soundFlg, 1);
    EXPECT_EQ(main->soundNg(), 1);
    EXPECT_EQ(main->so->data["soundNg"].toInt(), 1);
    EXPECT_EQ(main->soundMaster->sm->getBGM(SoundMaster::kMusicId)->offFlg, 1);
    s->_sound_btn();  // between the resting frames: nothing
    EXPECT_EQ(s->soundFlg, 1);
    run(15);
    EXPECT_EQ(btn->currentFrame(), 1) << "muted rests on frame 1";
    tapOn(*btn);
    EXPECT_EQ(s->soundFlg, 0);
    run(15);
    EXPECT_EQ(btn->currentFrame(), 12);
    EXPECT_EQ(main->soundNg(), 0);
}

TEST_F(SelectSceneTest, HouseViewButtonSavesAndLeavesForTheHouseView) {
    enter([&](Record&) {
        main->NEXT_WORLD = 5;
        main->NEXT_STAGE = 3;
    });
    auto s = scene();
    s->kagi_su[2] = 7;  // the scene's own copy goes into the record
    tapOn(*s->view_btn);
    EXPECT_EQ(s->ido_flg, SelectScene::IDO_VIEW);
    EXPECT_TRUE(sent("Behavior/progress/click"));
    EXPECT_EQ(main->NEXT_WORLD, 0);
    EXPECT_EQ(main->NEXT_STAGE, 0);
    EXPECT_EQ(keys(main->so->data, 2), 7);
    EXPECT_FALSE(s->headerMC->visible);
    s->moveTo(SelectScene::MOVE_NEXT);  // leaving: refused
    EXPECT_EQ(s->move_stat, 0);
    EXPECT_TRUE(untilStarted(SceneClass::of<ViewScene>(), false));
    EXPECT_EQ(keys(storedRecord(), 2), 7);
}

TEST_F(SelectSceneTest, BackKeyOpensTheBackToTitleConfirmationAndYesSavesAndLeaves) {
    enter();
    auto s = scene();
    backKey();
    auto pop = s->title_back_pop;
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->kind(), 2);
    EXPECT_EQ(s->getChildAt(s->numChildren() - 1), pop);
    ASSERT_TRUE(untilFrame(*pop, TitleBackPop::kRestingFrame));
    backKey();  // no
    EXPECT_EQ(pop->_is_stat(), 0);
    run(10);
    backKey();  // the same confirmation again
    EXPECT_EQ(s->title_back_pop, pop);
    ASSERT_TRUE(untilFrame(*pop, TitleBackPop::kRestingFrame));
    s->kagi_su[3] = 4;
    pop->_yes_btn();
    frame();
    EXPECT_EQ(s->ido_flg, SelectScene::IDO_TITLE);
    EXPECT_EQ(keys(main->so->data, 3), 4);
    backKey();  // leaving: ignored
    EXPECT_EQ(pop->_is_stat(), 0);
    EXPECT_TRUE(untilStarted(SceneClass::of<TitleScene>(), false));
}

TEST_F(SelectSceneTest, BackKeyDoesNothingDuringTheFadeIn) {
    launch();
    dropSplash();
    frames(3);
    ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>(), true));
    ASSERT_EQ(scene()->fade_pop->_is_stat(), 1);
    backKey();
    EXPECT_EQ(scene()->title_back_pop, nullptr);
}

TEST_F(SelectSceneTest, SuspensionWritesTheScenesCopiesIntoTheRecord) {
    enter();
    auto s = scene();
    s->clear_data[2][3] = 0;
    s->kagi_su[1] = 5;
    rt->application().deactivate();
    frame();
    Record stored = storedRecord();
    EXPECT_EQ(state(stored, 2, 3), 0);
    EXPECT_EQ(keys(stored, 1), 5);
}

}  // namespace

// After a first clear the screen is shown under the curtain before its start, what the start hides
// after its snapshot held hidden and the placement clip's drawings shown one by one: however early
// the frame-rate gate lets the start come, the started screen shows what a full wait shows.
TEST_F(SelectSceneTest, AStartComingBeforeTheWorkAheadEndsShowsWhatAFullWaitShows) {
    auto shown = [this] {
        auto s = scene();
        std::vector<bool> v;
        for (const auto& o : std::vector<std::shared_ptr<platform::DisplayObject>>{
                 s->headerMC, s->view_btn, s->moveBtn_1, s->moveBtn_2, s->index_mc, s->itiran[1],
                 s->itiran[2], s->itiran[3], s->haiti_anim})
            v.push_back(o && o->visible);
        std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
            v.push_back(o.visible);
            if (auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o))
                for (const auto& child : c->children()) walk(*child);
        };
        if (s->haiti_anim) walk(*s->haiti_anim);
        return v;
    };
    std::vector<bool> full;
    // The gate's window in seconds: 0.5 (the default) waits the whole curtain; shorter ones start
    // the screen after fewer frames, with work ahead still to do.
    for (double seconds : {0.5, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4}) {
        SCOPED_TRACE(seconds);
        enter([&](Record& r) {
            r.set("clear_world", 3).set("clear_stage", 2);
            setState(r, 3, 2, 3);
            controller().onetime_set_fps_ok_sec(seconds);
        });
        ASSERT_TRUE(scene()->haiti_anim);
        EXPECT_TRUE(scene()->visible);
        if (full.empty())
            full = shown();
        else
            EXPECT_EQ(shown(), full);
    }
}

namespace {

class SelectSnapshotTest : public SelectSceneTest {
  protected:
    // The transition's snapshot against the screen as it stood when drawn (what the transition has
    // hidden since shown again, the transition itself left out), drawn from scratch.
    int snapshotDifference() {
        auto s = scene();
        std::vector<std::pair<std::shared_ptr<platform::DisplayObject>, bool>> held;
        for (const auto& o : std::vector<std::shared_ptr<platform::DisplayObject>>{
                 s->headerMC, s->view_btn, s->moveBtn_1, s->moveBtn_2, s->index_mc,
                 s->itiran[s->target_pannel]})
            if (o) held.emplace_back(o, true);
        held.emplace_back(s->fade_pop, false);
        std::vector<bool> was;
        for (const auto& [o, v] : held) {
            was.push_back(o->visible);
            o->visible = v;
        }
        const int most = snapshotcheck::differenceFromScratch(
            snapshotcheck::cutSnapshot(*main->bitmapDataMaster), *s, rt->renderer().pool());
        for (std::size_t i = 0; i < held.size(); ++i) held[i].first->visible = was[i];
        return most;
    }
};

}  // namespace

// The start's snapshot is drawn ahead under the curtain in steps, the leave's while the screen stands
// still: whichever steps were done when it is needed (the frame-rate gate may start the screen early),
// it shows what the screen shows, the panel switched to included.
TEST_F(SelectSnapshotTest, SnapshotsShowTheScreenWhateverWasDrawnAhead) {
    for (double seconds : {0.5, 0.05, 0.2}) {
        SCOPED_TRACE(seconds);
        quit();
        files = platform::MemoryFileSystem::create();
        launch("android", 30, 0, 0);
        dropSplash();
        frames(3);
        main->NEXT_WORLD = 5;  // the second panel
        main->NEXT_STAGE = 1;
        controller().onetime_set_fps_ok_sec(seconds);
        ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>(), true));
        EXPECT_LE(snapshotDifference(), 2);
    }
    // The leave right when a panel switch ends, and a while after.
    for (int rest : {0, 10}) {
        SCOPED_TRACE(rest);
        enter([&](Record&) {
            main->NEXT_WORLD = 5;
            main->NEXT_STAGE = 1;
        });
        tapOn(*scene()->moveBtn_2);
        for (int i = 0; i < 60 && scene()->move_stat != SelectScene::MOVE_NONE; ++i) frame();
        run(rest);
        tapOn(*scene()->view_btn);
        ASSERT_EQ(scene()->ido_flg, SelectScene::IDO_VIEW);
        EXPECT_LE(snapshotDifference(), 2);
    }
}

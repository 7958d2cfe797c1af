// The play scene's set-up, saving and exits: the restore of saved progress (interchangeable slots,
// a record that does not fit the rules), the texts, the layout on three screen shapes, what each
// exit saves and where it leads, a placement saved while its part still flies, the slide menu, the
// sound switch and the back key.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "menus/SelectScene.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "play/BackPop.h"
#include "play/ClearMC.h"
#include "play/ClearPop.h"
#include "play/DogaPop.h"
#include "play/MyScrollHorizontal.h"
#include "play/ResetPop.h"

namespace {

using platform::Value;

// Writes the saved progress of a stage: part p's slot at index p, and the undo stack.
void saveProgress(Value& data, int w, int s, const std::vector<int>& slots, const std::vector<int>& order,
                  int state) {
    auto& chudan = data.at("chudan_data").at(std::size_t(w)).at(std::size_t(s));
    auto& back = data.at("back_data").at(std::size_t(w)).at(std::size_t(s));
    for (std::size_t i = 0; i < slots.size(); ++i) chudan.set(i + 1, slots[i]);
    back.set(0, int(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) back.set(i + 1, order[i]);
    data.at("clear_data").at(std::size_t(w)).set(std::size_t(s), state);
}

void emptyProgress(Value& data, int w, int s) {
    for (const char* key : {"chudan_data", "back_data"})
        for (int i = 0; i <= 50; ++i)
            data.at(key).at(std::size_t(w)).at(std::size_t(s)).set(std::size_t(i), 0);
}

std::vector<int> slice(const Value& list, int n) {
    std::vector<int> out;
    for (int i = 0; i <= n; ++i) out.push_back(list[std::size_t(i)].toInt());
    return out;
}

class PlaySceneTest : public PlayFixture {
  protected:
    std::vector<bool> slotsShown() {
        std::vector<bool> v;
        for (int k = 1; k <= game().max_parts; ++k) v.push_back(game().ans_parts[std::size_t(k)]->visible);
        return v;
    }
    std::vector<bool> trayShown() {
        std::vector<bool> v;
        for (int k = 1; k <= game().max_parts; ++k) v.push_back(game().runner_parts[std::size_t(k)]->visible);
        return v;
    }
    // Frames until a new scene of the class has started (not the one that is leaving).
    bool untilStarted(const SceneClass& c, int limit = 300) {
        const auto leaving = controller().getStartScene();
        auto arrived = [&] {
            return controller().getStartClass() == c && controller().getStartScene() != leaving;
        };
        for (int i = 0; i < limit && !arrived(); ++i) step();
        return arrived();
    }
};

// ------------------------------------------------------------------ restore

TEST_F(PlaySceneTest, RestoreShowsTheFilledSlotsAndTheTrayPartsLeft) {
    struct Case {
        int w, s;
        std::vector<int> slots, order;
        std::vector<bool> shown, tray;
        std::string counter;
        const char* what;
    };
    const std::vector<Case> cases = {
        {1,
         1,
         {1, 0, 0, 0, 5, 0, 0},
         {5, 1},
         {1, 0, 0, 0, 1, 0, 0},
         {0, 1, 1, 1, 0, 1, 1},
         "2/7",
         "own slots"},
        // The goldfish are interchangeable: part 5 in slot 6 shows slot 6, slot 5 stays empty.
        {1,
         3,
         {1, 2, 0, 0, 6, 0, 0, 0},
         {1, 2, 5},
         {1, 1, 0, 0, 0, 1, 0, 0},
         {0, 0, 1, 1, 0, 1, 1, 1},
         "3/8",
         "a part in an interchangeable slot"},
        // Part 3 in slot 4, which it may not fill: taken as an empty stage.
        {1,
         1,
         {0, 0, 4, 0, 0, 0, 0},
         {3},
         {0, 0, 0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1, 1},
         "0/7",
         "a saved slot that no longer fits the rules"},
        // Two parts in one slot.
        {1,
         3,
         {1, 2, 0, 0, 5, 5, 0, 0},
         {1, 2, 5, 6},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {1, 1, 1, 1, 1, 1, 1, 1},
         "0/8",
         "a slot named twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.w, c.s, [&](Value& data) { saveProgress(data, c.w, c.s, c.slots, c.order, 2); });
        EXPECT_EQ(slotsShown(), c.shown);
        EXPECT_EQ(trayShown(), c.tray);
        EXPECT_EQ(game().nokori_txt->text(), c.counter);
        EXPECT_EQ(game().clear_stat, 2);
    }
    EXPECT_TRUE(logged("does not fit its rules"));
}

TEST_F(PlaySceneTest, NumberNameAndStateOfAFirstEntry) {
    struct Case {
        int w, s;
        const char* number;
        const char* name;
    };
    for (const Case& c :
         {Case{1, 1, "No.01", "Vestibule"}, Case{2, 5, "No.10", nullptr}, Case{12, 5, "No.60", nullptr}}) {
        open(c.w, c.s);
        EXPECT_EQ(game().no_txt->text(), c.number);
        if (c.name) {
            EXPECT_EQ(game().heya_txt->text(), c.name);
        }
        EXPECT_FALSE(game().heya_txt->text().empty());
        // Never entered: played as entered (1), the record unchanged until a save.
        EXPECT_EQ(game().clear_stat, 1);
        EXPECT_EQ(main->so->data["clear_data"][std::size_t(c.w)][std::size_t(c.s)].toInt(), 0);
        EXPECT_EQ(game().currentLabel(), "en");
        EXPECT_EQ(game().nukasi_mc->visible, false);
    }
}

// A resumed stage whose progress already blocks a slot shows the warning at once, silently.
TEST_F(PlaySceneTest, AResumedBlockShowsTheWarningWithoutASound) {
    open(1, 3, [](Value& data) { saveProgress(data, 1, 3, {1, 2, 0, 0, 0, 0, 7, 0}, {1, 2, 7}, 2); });
    EXPECT_EQ(game().nukasi_flg, 1);
    EXPECT_TRUE(game().nukasi_mc->visible);
    EXPECT_EQ(playedCount("SE_TUTI"), 0);
}

// ------------------------------------------------------------------ layout

// The touch limit is read from the tray's designed place before the screen-edge shift; the top
// controls go up and the tray down by half the extra height, the right-hand controls right and the
// back button left by half the extra width, and the touch and mask areas widen by all of it.
TEST_F(PlaySceneTest, LayoutOnTallAndWideScreens) {
    struct Case {
        int w, h;
        int hosei, hosei_x;
    };
    for (const Case& c : {Case{640, 1120, 0, 0}, Case{1080, 2340, 133, 0}, Case{1536, 2048, 0, 100}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        launch("android", 30, c.w, c.h);
        dropSplash();
        open(1, 1);
        EXPECT_EQ(game().hosei, c.hosei);
        EXPECT_EQ(game().hosei_x, c.hosei_x);
        EXPECT_EQ(game().herf_limit, 880);
        EXPECT_EQ(game().container_smc->y, 950 + c.hosei);
        EXPECT_EQ(game().mask_smc->y, 950 + c.hosei);
        EXPECT_EQ(game()._bar->y, 869 + c.hosei);
        EXPECT_EQ(game().back_btn->y, 58 - c.hosei);
        EXPECT_EQ(game().back_btn->x, 56 - c.hosei_x);
        EXPECT_EQ(game().menu_mc->y, 58 - c.hosei);
        EXPECT_EQ(game().menu_mc->x, 584 + c.hosei_x);
        EXPECT_EQ(game().dogaBtn->x, 490 + c.hosei_x);
        EXPECT_EQ(game().modoruBtn->x, 582 + c.hosei_x);
        EXPECT_EQ(game().modoruBtn->y, 818);
        for (const auto& holder : {game().zoomTarget, game().mask_mc, game().mask_smc, game().container_smc})
            EXPECT_DOUBLE_EQ(holder->getChildByName("_area")->width(), 640 + 2.0 * c.hosei_x);
        // The strip begins at the visible left edge and the tray's first part sits in view.
        EXPECT_EQ(game().scroll_target->x, -320 - c.hosei_x);
        EXPECT_EQ(game().trayPosition(1).x, 70 - c.hosei_x);
        quit();
    }
}

// The screen is placed and shown under the curtain before the start, its stage's strip and outline
// made: however early the frame-rate gate lets the start come, the screen is placed once and shown.
TEST_F(PlaySceneTest, AStartComingBeforeTheWorkAheadEndsPlacesTheScreenOnceAndShowsIt) {
    // The gate's window in seconds: 0.5 (the default) waits the whole curtain.
    for (double seconds : {0.05, 0.1, 0.15, 0.2, 0.3, 0.5}) {
        SCOPED_TRACE(seconds);
        launch("android", 30, 1080, 2340);
        dropSplash();
        open(1, 1, [&](Value&) { controller().onetime_set_fps_ok_sec(seconds); });
        EXPECT_TRUE(game().visible);
        EXPECT_EQ(game().back_btn->y, 58 - 133);
        EXPECT_EQ(game().menu_mc->y, 58 - 133);
        EXPECT_EQ(game().container_smc->y, 950 + 133);
        EXPECT_EQ(game()._bar->y, 869 + 133);
        for (const auto& o : {game().updown_btn_1, game().updown_btn_2, game().end_btn})
            EXPECT_FALSE(o->visible);
        ASSERT_TRUE(game().anser_target && game().scroll_target);
        EXPECT_EQ(game().anser_target->parent().get(), game().zoomTarget.get());
        EXPECT_EQ(game().trayPosition(1).x, 70);
        quit();
    }
}

// ------------------------------------------------------------------ saving and exits

TEST_F(PlaySceneTest, APlacementSavedWhileItsPartStillFlies) {
    open(1, 1);
    auto& part = pickUp(5);
    const auto slot = game().slotPosition(5);
    part.x = slot.x + 25;
    part.y = slot.y;
    release({part.x, part.y + game().catch_h_harf});
    ASSERT_EQ(part.stat, CatchParts::kUniting);
    rt->application().deactivate();
    const Value stored = storedRecord();
    EXPECT_EQ(slice(stored["chudan_data"][1][1], 7), (std::vector<int>{0, 0, 0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(slice(stored["back_data"][1][1], 7), (std::vector<int>{1, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stored["clear_data"][1][1].toInt(), 1);
}

TEST_F(PlaySceneTest, EachExitSavesAndLeadsToItsScene) {
    struct Case {
        const char* what;
        std::function<void(GameScene&)> answer;
        SceneClass next;
        std::vector<int> chudan, back;
        int state;
    };
    const std::vector<Case> cases = {
        {"back: leave dialog yes",
         [](GameScene& g) {
             g._back_btn();
             g.back_pop->close_flg = BackPop::CLOSE_YES;
         },
         SceneClass::of<SelectScene>(),
         {0, 1, 0, 0, 0, 5, 0, 0},
         {2, 5, 1, 0, 0, 0, 0, 0},
         2},
        {"reset: reset dialog yes",
         [](GameScene& g) {
             g._reset_btn();
             g.reset_pop->close_flg = ResetPop::CLOSE_YES;
         },
         SceneClass::of<GameScene>(),
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1, 1, [](Value& data) { emptyProgress(data, 1, 1); });
        place(5, 5);
        place(1, 1);
        c.answer(game());
        step();
        EXPECT_GT(game().ido_flg, 0);
        // Saved at once, with the fade just begun.
        EXPECT_EQ(slice(main->so->data["chudan_data"][1][1], 7), c.chudan);
        EXPECT_EQ(slice(main->so->data["back_data"][1][1], 7), c.back);
        EXPECT_EQ(main->so->data["clear_data"][1][1].toInt(), c.state);
        EXPECT_FALSE(game().container_smc->visible);
        EXPECT_TRUE(game()._return_check());
        const auto left = scene();
        ASSERT_TRUE(untilStarted(c.next)) << "never reached " << c.next.name();
        if (c.next == SceneClass::of<GameScene>()) {
            // A fresh play scene of the same stage, everything in the tray.
            EXPECT_NE(scene(), left);
            EXPECT_EQ(game().nokori_txt->text(), "0/7");
        }
        const Value stored = storedRecord();
        EXPECT_EQ(slice(stored["chudan_data"][1][1], 7), c.chudan);
        EXPECT_EQ(stored["clear_data"][1][1].toInt(), c.state);
        dropSplash();
    }
}

// Placing the last part completes the stage: the first clear books one key of the stage's kind and
// saves; closing the clear pop-up goes back to the selection, a retry replays the stage empty with
// the state kept, and the title dialog's yes leads to the title.
TEST_F(PlaySceneTest, TheClearAndItsExits) {
    struct Case {
        const char* what;
        int answer;  // ClearPop close_flg, or 0 for the title dialog's yes
        SceneClass next;
        std::vector<int> back;
    };
    const std::vector<Case> cases = {
        {"close", ClearPop::CLOSE_SELECT, SceneClass::of<SelectScene>(), {7, 5, 1, 2, 3, 4, 6, 7}},
        {"retry", ClearPop::CLOSE_RETRY, SceneClass::of<GameScene>(), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"title", 0, SceneClass::of<TitleScene>(), {7, 5, 1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(1, 1, [](Value& data) {
            emptyProgress(data, 1, 1);
            data.at("clear_data").at(1).set(1, 0);
        });
        const int keys = main->so->data["kagi_su"][1].toInt();
        for (int p : {5, 1, 2, 3, 4, 6}) place(p, p);
        EXPECT_EQ(game().clear_flg, 0);
        place(7, 7);
        EXPECT_EQ(game().clear_flg, 1);
        EXPECT_EQ(game().clear_stat, 3);
        // Booked and saved at the clear; the first clear of 1_1 earns one key of kind 1.
        EXPECT_EQ(main->so->data["kagi_su"][1].toInt(), keys + 1);
        EXPECT_EQ(main->so->data["clear_world"].toInt(), 1);
        EXPECT_EQ(main->so->data["clear_stage"].toInt(), 1);
        EXPECT_EQ(main->so->data["clear_data"][1][1].toInt(), 3);
        EXPECT_TRUE(game()._return_check());
        for (int i = 0; i < 400 && game().clear_flg != 2; ++i) step();
        ASSERT_EQ(game().clear_flg, 2);
        if (c.answer > 0) {
            game().clear_pop->close_flg = c.answer;
        } else {
            for (int i = 0; i < 200 && game().clear_pop->currentFrame() != game().clear_pop->totalFrames();
                 ++i)
                step();
            game()._keyDown();
            ASSERT_TRUE(game().title_back_pop);
            game().title_back_pop->close_flg = TitleBackPop::CLOSE_YES;
        }
        ASSERT_TRUE(untilStarted(c.next)) << "never reached " << c.next.name();
        const Value stored = storedRecord();
        EXPECT_EQ(slice(stored["back_data"][1][1], 7), c.back);
        EXPECT_EQ(stored["clear_data"][1][1].toInt(), 3);
        EXPECT_EQ(stored["kagi_su"][1].toInt(), keys + 1);
        dropSplash();
    }
    // A replay of the cleared stage books nothing more.
    open(1, 1, [](Value& data) { emptyProgress(data, 1, 1); });
    const int keys = main->so->data["kagi_su"][1].toInt();
    for (int p : {5, 1, 2, 3, 4, 6, 7}) place(p, p);
    EXPECT_EQ(game().clear_flg, 1);
    EXPECT_EQ(main->so->data["kagi_su"][1].toInt(), keys);
}

// The clear banner's sounds on their frames, the play buttons gone at its frame 27, the clear
// pop-up opened in the 90th frame (3 s at 30 fps) in which the banner rests on its last frame.
TEST_F(PlaySceneTest, ClearBannerFramesAndThePopUpsTiming) {
    open(1, 1, [](Value& data) { emptyProgress(data, 1, 1); });
    for (int p : {5, 1, 2, 3, 4, 6}) place(p, p);
    const int star = main->so->data["clear_star"].toInt();
    place(7, 7);
    ASSERT_EQ(game().clear_flg, 1);
    ASSERT_TRUE(game().clear_mc);
    EXPECT_EQ(main->so->data["clear_star"].toInt(), star + 1);  // the difficulty of 1_1
    auto banner = game().clear_mc;
    probe = [banner] { return banner->currentFrame(); };
    playedAt.clear();
    int resting = 0;
    bool buttonsGoneAt27 = false;
    for (int i = 0; i < 400 && game().clear_flg == 1; ++i) {
        step();
        if (banner->currentFrame() == 27)
            buttonsGoneAt27 = !game().back_btn->visible && !game().dogaBtn->visible &&
                              !game().menu_mc->visible && !game().modoruBtn->visible;
        if (banner->currentFrame() == banner->totalFrames()) ++resting;
        if (banner->currentFrame() < 27) {
            EXPECT_TRUE(game().back_btn->visible);
        }
    }
    EXPECT_EQ(game().clear_flg, 2);
    EXPECT_EQ(resting, 90);
    EXPECT_TRUE(buttonsGoneAt27);
    EXPECT_EQ(game().clear_pop->_is_stat(), 1);
    std::vector<std::pair<std::string, int>> banners;
    for (const auto& e : playedAt)
        if (e.first != "SE_CRACK") banners.push_back(e);
    EXPECT_EQ(banners, (std::vector<std::pair<std::string, int>>{
                           {"SE_KIRAKIRA", 3}, {"SE_HANABI", 9}, {"SE_HANABI", 17}, {"SE_HANABI", 27}}));
    EXPECT_EQ(playedCount("SE_CRACK"), 1);
    // The counter, the name and the tray stay.
    EXPECT_TRUE(game().nokori_txt->visible);
    EXPECT_TRUE(game().container_smc->visible);
}

// The hidden stage-step buttons: next and previous stage across rooms, leaving like a reset.
TEST_F(PlaySceneTest, HiddenStageStepButtons) {
    struct Case {
        int w, s, button, toW, toS;
    };
    for (const Case& c :
         {Case{1, 5, 1, 2, 1}, Case{12, 5, 1, 1, 1}, Case{1, 1, 2, 12, 5}, Case{2, 1, 2, 1, 5}}) {
        open(c.w, c.s);
        EXPECT_FALSE(game().updown_btn_1->visible);
        platform::Event e;
        e.target = c.button == 1 ? game().updown_btn_1 : game().updown_btn_2;
        game()._updown_btn(&e);
        EXPECT_EQ(main->NEXT_WORLD, c.toW);
        EXPECT_EQ(main->NEXT_STAGE, c.toS);
        EXPECT_EQ(game().ido_flg, 2);
        step();
    }
}

// ------------------------------------------------------------------ menu, sound, back key

TEST_F(PlaySceneTest, SlideMenuOpensAndClosesOnlyFromItsRestingFrames) {
    open(1, 1);
    auto& menu = *game().menu_mc;
    auto arrow = std::dynamic_pointer_cast<platform::MovieClip>(
        std::dynamic_pointer_cast<platform::MovieClip>(menu.getChildByName("_obi"))
            ->getChildByName("yazirusi_mc"));
    EXPECT_EQ(menu.currentFrame(), 1);
    game()._hiraku_btn(nullptr);
    EXPECT_EQ(menu.currentFrame(), 2);
    EXPECT_EQ(arrow->currentFrame(), 2);
    step(3);
    game()._hiraku_btn(nullptr);  // while sliding: nothing
    step(10);
    EXPECT_EQ(menu.currentFrame(), 11);
    // Picking a part up closes the open menu.
    pickUp(3);
    EXPECT_EQ(menu.currentFrame(), 12);
    EXPECT_EQ(arrow->currentFrame(), 1);
    EXPECT_EQ(playedCount("SE_BUTTON"), 0);
}

TEST_F(PlaySceneTest, SoundSwitchMutesAndStoresTheFlagWithoutAFlush) {
    open(1, 1);
    auto oto = std::dynamic_pointer_cast<platform::MovieClip>(
        std::dynamic_pointer_cast<platform::MovieClip>(game().menu_mc->getChildByName("_obi"))
            ->getChildByName("otoBtn"));
    EXPECT_EQ(oto->currentFrame(), 12);
    game()._sound_btn();
    EXPECT_EQ(game().soundFlg, 1);
    EXPECT_EQ(main->so->data["soundNg"].toInt(), 1);
    EXPECT_EQ(oto->currentFrame(), 13);
    game()._sound_btn();  // not on a resting frame: ignored
    EXPECT_EQ(game().soundFlg, 1);
    step(15);
    EXPECT_EQ(oto->currentFrame(), 1);
    game()._sound_btn();
    EXPECT_EQ(game().soundFlg, 0);
    step(15);
    EXPECT_EQ(oto->currentFrame(), 12);
}

TEST_F(PlaySceneTest, BackKeyClosesTheOpenDialogFirstThenOpensTheLeaveDialog) {
    open(1, 1);
    game()._reset_btn();
    ASSERT_EQ(game().reset_pop->_is_stat(), 1);
    step(30);
    // The key goes to the open reset dialog (its no), not to the leave dialog.
    game()._keyDown();
    EXPECT_FALSE(game().back_pop);
    game().reset_pop->stat = 0;
    game()._keyDown();
    ASSERT_TRUE(game().back_pop);
    EXPECT_EQ(game().back_pop->_is_stat(), 1);
    EXPECT_EQ(game().ido_flg, 0);
}

}  // namespace

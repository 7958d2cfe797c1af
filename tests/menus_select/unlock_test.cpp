// Taps on the boxes and the pop-ups they open: which pop-up each stage state opens, the unlock with
// a key, the no-key pop-up's offer and the key video's three outcomes, the pop-ups keeping touches
// from the boxes, and the stage pop-up's texts, preview and replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectFixture.h"
#include "ads/AdManager.h"
#include "app/BitmapDataMaster.h"
#include "menus/KaihoPop.h"
#include "menus/NotEnoughKeyPop.h"
#include "menus/ReviewPop.h"
#include "menus/StagePop.h"
#include "menus/TitleBackPop.h"
#include "menus/TitleScene.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "play/GameScene.h"

namespace {

// The fixture that the pop-up tests share. The tests enter the select screen with a prepared
// record, tap through the real touch path, then read the result from the scene's fields, the
// record in memory, the record in storage and the lists of events and sounds.
class UnlockTest : public SelectFixture {
  protected:
    static std::string text(const platform::DisplayObjectContainer& pop,
                            std::initializer_list<const char*> path) {
        auto t = StagePop::field(pop, path);
        return t ? t->text() : "<none>";
    }
    // The touch target is the child "_btn" inside the named holder. A failed ASSERT here leaves
    // just this helper, so the calling test runs on and its later checks fail too.
    void tapButton(const platform::DisplayObjectContainer& pop, const char* button) {
        auto b = StagePop::holder(pop, {button, "_btn"});
        ASSERT_TRUE(b) << button;
        tapOn(*b);
    }
    // An absent child counts as not shown, so a false result does not tell a missing child from an
    // invisible one.
    bool shown(const platform::DisplayObjectContainer& pop, const char* child) {
        auto c = pop.getChildByName(child);
        return c && c->visible;
    }
    // A launch with the online key-free-unlock switch on (or not) and the video unit loading
    // normally (or never).
    void enterWithVideo(bool freekey, bool videoLoads, const std::function<void(Record&)>& prepare) {
        // This has to be set before enter() is called. The flags are captured by value because the
        // function is stored in a member and outlives this line.
        beforeCreate = [this, freekey, videoLoads] {
            if (freekey) sdk()->setOnlineRecord(std::string(R"({"freekey":"on"})"), 100);
            if (!videoLoads) sdk()->setLoadDelay(platform::ext::PublisherSdkSim::Kind::Video, 1e9);
        };
        enter(prepare);
        // Availability needs some frames of loading, so the pop-up must not be opened before this
        // wait. It gives up after 300 frames without failing by itself; the caller's check on the
        // offer then fails. Without a video there is nothing to wait for.
        if (videoLoads)
            for (int i = 0; i < 300 && !main->videoRewards->isAdAvailable(); ++i) frame();
    }
    // The no-key pop-up for 1_1 (kind 1, no key of it), resting with its offer made.
    std::shared_ptr<NotEnoughKeyPop> openNoKey() {
        // Needs a record in which 1_1 is locked and no key of kind 1 is held. If the tap opened
        // something else the result is null, which callers check before using it. The returned
        // pointer also keeps the pop-up alive after its scene.
        tapBox(1, 1);
        auto pop = scene()->notenoughkey_pop;
        if (pop) untilFrame(*pop, NotEnoughKeyPop::kRestingFrame);
        return pop;
    }
    // The other two kinds keep one key each, so the tests also show that a key of another kind
    // does not open the box.
    static void noKindOneKey(Record& r) { setKeys(r, 0, 1, 1); }
    // The record's own save counter. Tests read it before an action and compare the difference, so
    // saves made earlier do not matter.
    int flushes() const { return main->so->data["savelastIterator"].toInt(); }
};

TEST_F(UnlockTest, ABoxOpensThePopUpOfItsStagesState) {
    struct Case {
        const char* name;
        int state;
        int kindOneKeys;
        const char* opens;
    };
    // State 100 is locked and the key count decides between two pop-ups; with states 0 to 3 the
    // stage is open and the key count plays no part.
    const std::vector<Case> cases{
        {"locked, a key of its kind held", 100, 1, "KaihoPop"},
        {"locked, two keys held", 100, 2, "KaihoPop"},
        {"locked, no key of its kind", 100, 0, "NotEnoughKeyPop"},
        {"new", 0, 1, "StagePop"},
        {"entered", 1, 1, "StagePop"},
        {"a part placed", 2, 1, "StagePop"},
        {"cleared", 3, 1, "StagePop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter([&](Record& r) {
            setState(r, 1, 2, c.state);
            setKeys(r, c.kindOneKeys, 1, 1);
        });
        auto s = scene();
        tapBox(1, 2);
        EXPECT_TRUE(sent("Stage/2/click"));
        // The first pointer that is set names the pop-up. The scene is entered anew for each row,
        // so a pointer left by an earlier row cannot be picked up.
        const std::string opened = s->kaiho_pop          ? "KaihoPop"
                                   : s->notenoughkey_pop ? "NotEnoughKeyPop"
                                   : s->stage_pop        ? "StagePop"
                                                         : "none";
        EXPECT_EQ(opened, c.opens);
        std::shared_ptr<BasePop> pop;
        if (s->kaiho_pop) pop = s->kaiho_pop;
        if (s->notenoughkey_pop) pop = s->notenoughkey_pop;
        if (s->stage_pop) pop = s->stage_pop;
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->_is_stat(), 1);
        // The last child is drawn over its siblings, so the pop-up has to be moved there to cover
        // the boxes.
        EXPECT_EQ(s->getChildAt(s->numChildren() - 1), pop) << "lifted on top";
        ASSERT_TRUE(untilFrame(*pop, pop->dialogFrames().resting));
        EXPECT_EQ(text(*pop, {"s3", "no_mc", "no_txt"}), "No.02");
        EXPECT_EQ(text(*pop, {"s3", "name_txt"}), "Sneakers");
        // The unlock pop-up carries the key kind and the stage itself, while for the other two the
        // scene's target fields hold the tapped box. Later steps read from these different places.
        if (s->kaiho_pop) {
            EXPECT_EQ(s->kaiho_pop->siyo_key, 1);
            EXPECT_EQ(s->kaiho_pop->my_stage, 2);
        } else {
            EXPECT_EQ(s->target_world, 1);
            EXPECT_EQ(s->target_stage, 2);
        }
    }
}

TEST_F(UnlockTest, UnlockingWithTheLastKeySavesFirstThenPlaysTheKeyAndOpensTheStage) {
    // The default record holds one key of kind 1, so spending it must bring the count to exactly
    // 0.
    enter();
    auto s = scene();
    tapBox(1, 1);
    auto pop = s->kaiho_pop;
    ASSERT_TRUE(pop);
    ASSERT_TRUE(untilFrame(*pop, KaihoPop::kRestingFrame));
    const int before = flushes();
    // Cleared here so that the sounds of opening the pop-up are not counted with those of the
    // unlock button.
    played.clear();
    tapButton(*pop, "s5");
    EXPECT_EQ(countPlayed("SE_BUTTON"), 1);
    // kaiho_anim_stat runs 1 while the pop-up closes, 2 while the key and box clips play, then 0
    // when the box clip has finished.
    EXPECT_EQ(s->kaiho_anim_stat, 1);
    EXPECT_EQ(s->kagi_su[1], 0);
    EXPECT_EQ(s->clear_data[1][1], 0);
    EXPECT_EQ(StagePop::field(*s->headerMC, {"kagi_txt_1"})->text(), "×0");
    // Exactly one save covers both the spent key and the opened stage. Two saves would leave a
    // moment at which storage held one change without the other.
    EXPECT_EQ(flushes(), before + 1);
    EXPECT_EQ(keys(main->so->data, 1), 0);
    EXPECT_EQ(state(main->so->data, 1, 1), 0);
    EXPECT_TRUE(sent("Stage/1/select"));
    EXPECT_EQ(main->NEXT_WORLD, 1);
    EXPECT_EQ(main->NEXT_STAGE, 1);
    EXPECT_FALSE(box(1, 1)->kagi_mc->visible);
    // Index 1 is the key clip and index 0 the box clip. Both are added to the room's container, so
    // they share the box's coordinates, and the box clip sits directly above the key.
    auto keyClip = s->kaiho_anim_mc[1];
    auto boxClip = s->kaiho_anim_mc[0];
    ASSERT_TRUE(keyClip && boxClip);
    EXPECT_EQ(keyClip->parent(), s->itiran[1]);
    EXPECT_EQ(s->itiran[1]->getChildIndex(boxClip), s->itiran[1]->getChildIndex(keyClip) + 1);
    // Offsets are measured from the box: a box at x 100, y 200 puts the key at 131, 154 and the
    // box clip at 83, 127.
    EXPECT_DOUBLE_EQ(keyClip->x, box(1, 1)->x + 31);
    EXPECT_DOUBLE_EQ(keyClip->y, box(1, 1)->y - 46);
    EXPECT_DOUBLE_EQ(boxClip->x, box(1, 1)->x - 17);
    EXPECT_DOUBLE_EQ(boxClip->y, box(1, 1)->y - 73);
    EXPECT_EQ(boxClip->currentFrame(), 2);

    // Taps and the back key are refused while it runs.
    tapOn(*s->moveBtn_2);
    EXPECT_EQ(s->move_stat, 0);
    backKey();
    EXPECT_EQ(s->title_back_pop, nullptr);

    // The key starts once the pop-up has closed, turns on 45, the box opens, then the cover fade.
    for (int i = 0; i < 20 && s->kaiho_anim_stat == 1; ++i) frame();
    ASSERT_EQ(s->kaiho_anim_stat, 2);
    EXPECT_EQ(pop->currentFrame(), KaihoPop::kLastFrame);
    EXPECT_EQ(countPlayed("SE_KAGI"), 1);
    ASSERT_TRUE(untilFrame(*keyClip, 45));
    EXPECT_TRUE(boxClip->isPlaying());
    EXPECT_TRUE(box(1, 1)->new_mc->visible) << "drawn again as a new stage";
    ASSERT_TRUE(untilFrame(*boxClip, 69));
    EXPECT_EQ(s->kaiho_anim_stat, 0);
    EXPECT_EQ(s->ido_flg, SelectScene::IDO_PLAY);
    EXPECT_FALSE(s->headerMC->visible);
    EXPECT_TRUE(untilStarted(SceneClass::of<GameScene>(), false));
    // Read back from storage, unlike the checks on main->so->data above, which see the copy in
    // memory.
    Record stored = storedRecord();
    EXPECT_EQ(keys(stored, 1), 0);
    EXPECT_EQ(state(stored, 1, 1), 0);
}

TEST_F(UnlockTest, TheUnlockIsInStorageBeforeItsAnimationPlays) {
    // Two keys instead of one: a remaining count of 1 shows that one key was taken off, where 0
    // could also come from clearing the count.
    enter([](Record& r) { setKeys(r, 2, 1, 1); });
    tapBox(1, 1);
    ASSERT_TRUE(untilFrame(*scene()->kaiho_pop, KaihoPop::kRestingFrame));
    tapButton(*scene()->kaiho_pop, "s5");
    // State 1 means that the key clip has not started, so whatever storage holds now was written
    // before the animation.
    ASSERT_EQ(scene()->kaiho_anim_stat, 1);
    Record stored = storedRecord();  // the application ends here
    EXPECT_EQ(keys(stored, 1), 1);
    EXPECT_EQ(state(stored, 1, 1), 0);
}

TEST_F(UnlockTest, NoKeyPopUpOffersAVideoOnlyWithTheSwitchOnAndAVideoReady) {
    // A null adEvent means that no event starting with "Ad/" may be sent at all, not just that one
    // event is missing. yesAndClose chooses between the pair s5 and s6 and the lone close button
    // s7; the two sets are never shown together.
    struct Case {
        const char* name;
        bool freekey, videoLoads;
        const char* text;
        bool yesAndClose;
        const char* adEvent;
        bool usageFail;
    };
    const std::vector<Case> cases{
        {"switch off", false, true, "", false, nullptr, false},
        {"switch on, no video", true, false, "Watch the whole video to get it later", false, nullptr, true},
        {"switch on, video ready", true, true, "Do you want to get the key by watch a video?", true,
         "Ad/key_video/impression", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWithVideo(c.freekey, c.videoLoads, noKindOneKey);
        EXPECT_EQ(main->adManager->playableAdOpenFlag, c.freekey);
        auto pop = openNoKey();
        ASSERT_TRUE(pop);
        EXPECT_EQ(text(*pop, {"s3", "bottom_text"}), c.text);
        EXPECT_EQ(shown(*pop, "s5"), c.yesAndClose);
        EXPECT_EQ(shown(*pop, "s6"), c.yesAndClose);
        EXPECT_EQ(shown(*pop, "s7"), !c.yesAndClose);
        bool anyAd = false;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        for (const auto& e : vorlinEvents()) anyAd = anyAd || e.rfind("Ad/", 0) == 0;
        if (c.adEvent)
            EXPECT_TRUE(sent(c.adEvent));
        else
            EXPECT_FALSE(anyAd);
        // The whole list is compared, so a true row needs exactly one label, "fail". A false row
        // says just that the list is not that.
        EXPECT_EQ(usageLabels("reward_btn_click") == std::vector<std::string>{"fail"}, c.usageFail);
        // The lone close button closes it.
        if (!c.yesAndClose) {
            tapButton(*pop, "s7");
            EXPECT_EQ(pop->_is_stat(), 0);
            run(8);
            EXPECT_FALSE(pop->visible);
        }
    }
}

TEST_F(UnlockTest, TheKeyVideosThreeOutcomes) {
    struct Case {
        const char* name;
        Outcome outcome;
        bool unlocks;
        const char* message;
    };
    const std::vector<Case> cases{
        {"watched", {Mode::Watch, {}}, true, nullptr},
        {"skipped", {Mode::Skip, {}}, false, "The video is not completed, unable to unlock now"},
        {"failed to show", {Mode::ShowFailure, {}}, false, "Loading failed, please try again later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterWithVideo(true, true, noKindOneKey);
        auto s = scene();
        // Set before the tap, since the simulated video needs to know how it will end once it is
        // shown.
        sdk()->setVideoOutcome(c.outcome);
        auto pop = openNoKey();
        ASSERT_TRUE(pop);
        ASSERT_TRUE(shown(*pop, "s5"));
        const int before = flushes();
        played.clear();
        tapButton(*pop, "s5");
        frame();
        EXPECT_TRUE(sent("Ad/key_video/click"));
        EXPECT_TRUE(sent("Stage/1/select"));
        EXPECT_EQ(main->adManager->getkeyRewardFlag, 1);
        EXPECT_EQ(pop->play_flg, 0);
        // Waits for whichever comes first: the message window becoming visible (skipped or failed)
        // or ido_flg leaving 0 (unlocked). The limit of 600 frames keeps a video that never
        // reports from hanging the test.
        for (int i = 0; i < 600 && s->tipspopwindow->visible == false && s->ido_flg == 0; ++i) frame();
        if (c.unlocks) {
            EXPECT_EQ(s->clear_data[1][1], 0);
            EXPECT_EQ(s->kagi_su[1], 0) << "no key spent";
            // The key of kind 2 is untouched as well, so the reward opens the stage directly
            // instead of adding a key and spending it.
            EXPECT_EQ(s->kagi_su[2], 1);
            EXPECT_EQ(state(main->so->data, 1, 1), 0);
            EXPECT_EQ(flushes(), before + 1);
            // The clips already stand on late frames and no key sound was played: after a video
            // the unlock animation is skipped. Frame 69 is also where the box clip ends in the
            // unlock with a key.
            EXPECT_EQ(s->kaiho_anim_mc[1]->currentFrame(), 59);
            EXPECT_EQ(s->kaiho_anim_mc[0]->currentFrame(), 69);
            EXPECT_EQ(s->ido_flg, SelectScene::IDO_PLAY) << "the cover fade starts on the next frame";
            EXPECT_EQ(countPlayed("SE_KAGI"), 0);
            EXPECT_EQ(main->NEXT_WORLD, 1);
            EXPECT_EQ(main->NEXT_STAGE, 1);
            EXPECT_TRUE(untilStarted(SceneClass::of<GameScene>(), false));
        } else {
            EXPECT_TRUE(s->tipspopwindow->visible);
            EXPECT_EQ(text(*s->tipspopwindow, {"tips_label"}), c.message);
            // More frames pass before the state is checked, so that an unlock arriving late would
            // still be noticed.
            run(30);
            EXPECT_EQ(s->clear_data[1][1], 100);
            EXPECT_EQ(state(main->so->data, 1, 1), 100);
            EXPECT_EQ(flushes(), before) << "nothing saved";
            EXPECT_EQ(s->ido_flg, 0);
            // OK hides the message; the box can be tried again.
            tapOn(*s->tipspopwindow->getChildByName("yes_btn"));
            EXPECT_FALSE(s->tipspopwindow->visible);
            tapBox(1, 1);
            // The same pop-up object is opened again, so closing it must leave it fit for another
            // use.
            EXPECT_EQ(pop->_is_stat(), 1);
        }
    }
}

TEST_F(UnlockTest, AVideoRewardArrivingAfterTheScreenIsGoneUnlocksNothing) {
    enterWithVideo(true, true, noKindOneKey);
    sdk()->setVideoOutcome({Mode::Watch, {}});
    auto pop = openNoKey();
    ASSERT_TRUE(pop && shown(*pop, "s5"));
    tapButton(*pop, "s5");
    frame();
    ASSERT_TRUE(sdk()->showing(platform::ext::PublisherSdkSim::Kind::Video));
    // The screen is left (a long absence sends the game to the title) while the video plays.
    std::weak_ptr<SelectScene> gone = scene();
    // The test gives up its own hold on the pop-up, so that nothing here keeps part of the old
    // screen alive when the title starts.
    pop.reset();
    ASSERT_TRUE(untilStarted(SceneClass::of<TitleScene>(), true));
    EXPECT_TRUE(gone.expired());
    // Long enough for the video to play out. The check that it no longer shows matters, since
    // otherwise an unchanged stage could just mean that the reward had not come yet.
    run(300);
    EXPECT_FALSE(sdk()->showing(platform::ext::PublisherSdkSim::Kind::Video));
    EXPECT_EQ(state(main->so->data, 1, 1), 100);
    EXPECT_EQ(state(storedRecord(), 1, 1), 100);
}

TEST_F(UnlockTest, TheRewardUnlocksTheStageWhoseVideoWasWatchedOnlyWhileItIsLocked) {
    enterWithVideo(true, true, [](Record& r) { setKeys(r, 0, 0, 0); });
    auto s = scene();
    auto pop = openNoKey();
    ASSERT_TRUE(pop && shown(*pop, "s5"));
    // In this mode the test ends the video itself, which leaves time to change the scene while it
    // is still up.
    sdk()->setVideoOutcome({Mode::Interactive, {}});
    tapButton(*pop, "s5");
    frame();
    // The tap stores the stage of the video apart from target_world and target_stage, so a later
    // tap on another box cannot redirect the reward.
    ASSERT_EQ(s->video_world, 1);
    // Meanwhile the stage was opened another way, and another box was the last one tapped.
    s->clear_data[1][1] = 0;
    s->target_world = 1;
    s->target_stage = 2;
    // The reward is delivered by hand. It belongs to 1_1, which is open by now, so nothing may
    // happen. Using the target fields instead would open 1_2, which is still locked.
    s->_rewardEnd(true);
    frame();
    EXPECT_EQ(s->clear_data[1][2], 100) << "the other stage stays locked";
    EXPECT_EQ(s->ido_flg, 0);
    EXPECT_EQ(s->kaiho_anim_stat, 0);
    sdk()->closeVideo();
}

TEST_F(UnlockTest, APopUpTakesTheTouchesOfTheBoxesUntilItHasHiddenItself) {
    enum Which { Stage, Unlock, NoKey, BackToTitle, Rating };
    struct Case {
        const char* name;
        Which which;
    };
    const std::vector<Case> cases{{"stage pop-up", Stage},
                                  {"unlock pop-up", Unlock},
                                  {"no-key pop-up", NoKey},
                                  {"back-to-title confirmation", BackToTitle},
                                  {"rating pop-up", Rating}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter([&](Record& r) {
            // 3_2 is open in every case, so if a tap on it got through below, it would have a
            // stage pop-up to open.
            setState(r, 3, 2, 0);
            if (c.which == Stage) setState(r, 1, 2, 0);
            if (c.which == NoKey) noKindOneKey(r);
            if (c.which == Rating)
                for (int st = 1; st <= 3; ++st) setState(r, 1, st, 3);
        });
        auto s = scene();
        frame();
        std::shared_ptr<BasePop> pop;
        switch (c.which) {
            case Stage:
                tapBox(1, 2);
                pop = s->stage_pop;
                break;
            case Unlock:
                tapBox(1, 2);
                pop = s->kaiho_pop;
                break;
            case NoKey:
                tapBox(1, 2);
                pop = s->notenoughkey_pop;
                break;
            case BackToTitle:
                backKey();
                pop = s->title_back_pop;
                break;
            case Rating:
                pop = s->review_pop;
                break;
        }
        ASSERT_TRUE(pop);
        // Gives the pop-up time to finish opening, so the taps below meet it at rest; the test
        // after this one covers the closing frames.
        run(60);
        const auto eventsBefore = vorlinEvents().size();
        const int targetWorld = s->target_world, targetStage = s->target_stage;
        // A box tap that arrives sends a click event and changes the targets, so an equal event
        // count and equal targets show that these three taps were stopped.
        for (auto [w, st] : {std::pair{3, 2}, {1, 1}, {4, 5}}) tapBox(w, st);
        EXPECT_EQ(vorlinEvents().size(), eventsBefore) << "no box tap reached the screen";
        EXPECT_EQ(s->target_world, targetWorld);
        EXPECT_EQ(s->target_stage, targetStage);
        int opened = 0;
        // The list is typed by the base class because the five pointers have different types.
        // Exactly one may be set: the pop-up that this case opened.
        for (std::shared_ptr<BasePop> p : std::initializer_list<std::shared_ptr<BasePop>>{
                 s->stage_pop, s->kaiho_pop, s->notenoughkey_pop, s->title_back_pop, s->review_pop})
            opened += p != nullptr;
        EXPECT_EQ(opened, 1) << "no second pop-up";
    }
}

TEST_F(UnlockTest, TheStagePopUpWhileClosingStillTakesTheTouchesAndPlayOpensTheStageItShows) {
    enter([](Record& r) {
        setState(r, 1, 2, 0);
        setState(r, 3, 2, 0);
    });
    auto s = scene();
    tapBox(1, 2);
    auto pop = s->stage_pop;
    ASSERT_TRUE(untilFrame(*pop, StagePop::kRestingFrame));
    tapButton(*pop, "s6");  // close
    EXPECT_EQ(pop->_is_stat(), 0);
    frame();
    // The close button starts the closing frames and does not hide the pop-up at once. Until its
    // last frame it is still visible and has to go on blocking the boxes.
    ASSERT_TRUE(pop->visible);
    const auto eventsBefore = vorlinEvents().size();
    tapBox(3, 2);  // during the closing frames
    EXPECT_EQ(vorlinEvents().size(), eventsBefore);
    ASSERT_TRUE(untilFrame(*pop, StagePop::kLastFrame));
    EXPECT_FALSE(pop->visible);
    // Closed with the close button, the same stage number in another room opens.
    tapBox(3, 2);
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(pop->my_world, 3);
    ASSERT_TRUE(untilFrame(*pop, StagePop::kRestingFrame));
    // Stages are numbered through all rooms: 1_2 is No.02 and 3_2 is No.12, as ten stages come
    // before room 3. The select event uses the same number.
    EXPECT_EQ(text(*pop, {"s3", "no_mc", "no_txt"}), "No.12");
    tapButton(*pop, "s5");
    frame();
    EXPECT_EQ(main->NEXT_WORLD, 3);
    EXPECT_EQ(main->NEXT_STAGE, 2);
    EXPECT_TRUE(sent("Stage/12/select"));
    EXPECT_EQ(s->ido_flg, SelectScene::IDO_PLAY);
    EXPECT_EQ(pop->currentFrame(), StagePop::kRestingFrame) << "play leaves it resting under the fade";
    EXPECT_TRUE(untilStarted(SceneClass::of<GameScene>(), false));
}

TEST_F(UnlockTest, StagePopUpShowsProgressAndPreviewAndAReplayOfACleardStageStartsEmpty) {
    enter([](Record& r) {
        setState(r, 1, 1, 3);
        setState(r, 1, 2, 2);
        auto& chudan = r.at("chudan_data");
        auto& back = r.at("back_data");
        // Slot k is given k + 1, so slots 0 to 8 hold 1 to 9. None starts at 0, which makes any
        // slot that play empties stand out.
        for (int k = 0; k <= 8; ++k) {
            chudan.at(1).at(1).set(k, k + 1);
            back.at(1).at(1).set(k, k + 1);
        }
        // The 5 in slot 0 is the count that the pop-up shows as "5/14"; the values in the other
        // slots differ from it, so reading a wrong slot would change the text.
        back.at(1).at(2).set(0, 5).set(1, 3);
        chudan.at(1).at(2).set(3, 9);
        r.set("reviewFlg", 1);
    });
    auto s = scene();
    auto bm = main->bitmapDataMaster;

    // In progress: 1_2 has 14 parts, 5 placed; the open box at scale 1.5 from (-170, -130).
    tapBox(1, 2);
    auto pop = s->stage_pop;
    ASSERT_TRUE(untilFrame(*pop, StagePop::kRestingFrame));
    EXPECT_EQ(text(*pop, {"s3", "nokori_txt"}), "5/14");
    auto preview = std::dynamic_pointer_cast<platform::Bitmap>(
        StagePop::holder(*pop, {"hatena", "_anim"})->getChildAt(0));
    EXPECT_EQ(preview->bitmapData, bm->getHirakuAnimBmp(1, 2, 2));
    EXPECT_EQ(preview->scaleX, 1.5);
    EXPECT_EQ(preview->x, -170);
    EXPECT_EQ(preview->y, -130);
    auto room =
        std::dynamic_pointer_cast<platform::Bitmap>(StagePop::holder(*pop, {"s3", "_haikei"})->getChildAt(0));
    EXPECT_EQ(room->bitmapData, bm->getHaikeiBmp(1));
    EXPECT_EQ(pop->getChildByNameAs<platform::MovieClip>("s3")->currentLabel(), "en");
    tapButton(*pop, "s6");
    ASSERT_TRUE(untilFrame(*pop, StagePop::kLastFrame));

    // Cleared: 1_1 has 7 parts: "0/7" and the finished object at scale 1, centred.
    tapBox(1, 1);
    ASSERT_TRUE(untilFrame(*pop, StagePop::kRestingFrame));
    // Slot 0 of this stage was given 1, yet the text says 0: a cleared stage is shown as a fresh
    // start whatever progress its record still holds.
    EXPECT_EQ(text(*pop, {"s3", "nokori_txt"}), "0/7");
    preview = std::dynamic_pointer_cast<platform::Bitmap>(
        StagePop::holder(*pop, {"hatena", "_anim"})->getChildAt(0));
    EXPECT_EQ(preview->bitmapData, bm->getHirakuAnimBmp(1, 1, 3));
    EXPECT_EQ(preview->scaleX, 1);
    // Half the size to the left and above puts the centre on the origin: a picture 200 wide lies
    // at x -100.
    EXPECT_DOUBLE_EQ(preview->x, -preview->bitmapData->width() / 2.0);
    EXPECT_DOUBLE_EQ(preview->y, -preview->bitmapData->height() / 2.0);

    // Play empties its progress from 0 to the part count, and saves.
    tapButton(*pop, "s5");
    frame();
    const Record& r = main->so->data;
    // The range includes both ends: slot 0 and slots 1 to 7 for the seven parts, eight slots in
    // each of the two arrays.
    for (int k = 0; k <= 7; ++k) {
        EXPECT_EQ(r["chudan_data"][1][1][k].toInt(), 0) << k;
        EXPECT_EQ(r["back_data"][1][1][k].toInt(), 0) << k;
    }
    EXPECT_EQ(r["back_data"][1][1][8].toInt(), 9) << "beyond the part count: left alone";
    EXPECT_EQ(r["back_data"][1][2][0].toInt(), 5) << "a stage in progress keeps its progress";
    EXPECT_EQ(state(r, 1, 1), 3) << "the play scene sets the state itself";
    // Read from storage, which shows that the emptied progress was saved when play was tapped,
    // before the play scene runs.
    Record stored = storedRecord();
    EXPECT_EQ(stored["back_data"][1][1][0].toInt(), 0);
}

TEST_F(UnlockTest, BackKeyClosesOnlyTheOpenPopUpOnItsRestingFrame) {
    enter([](Record& r) { setState(r, 1, 2, 0); });
    auto s = scene();
    tapBox(1, 2);
    auto pop = s->stage_pop;
    // Five frames leave the pop-up still opening. A back key pressed now is dropped, not
    // remembered: the pop-up stays open until the key is pressed again at rest.
    run(5);
    backKey();  // still opening
    EXPECT_EQ(pop->_is_stat(), 1);
    ASSERT_TRUE(untilFrame(*pop, StagePop::kRestingFrame));
    backKey();
    EXPECT_EQ(pop->_is_stat(), 0);
    // With no pop-up open the same key brings up the back-to-title confirmation, so one press must
    // not do both.
    EXPECT_EQ(s->title_back_pop, nullptr) << "only the pop-up closed";
}

}  // namespace

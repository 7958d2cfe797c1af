// What follows a first clear and the fade-in: the placement animation with its timing, sound and
// music, and its being played once; the rating pop-up and its two steps; the about-us panel; the
// cross-promotion check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SelectFixture.h"
#include "app/StaticStringKey.h"
#include "menus/HaitiAnime.h"
#include "menus/ReviewPop.h"
#include "menus/StagePop.h"
#include "platform/net/UrlOpener.h"

namespace {

// The helpers here edit the save record and are meant for the function passed to enter(), which
// runs after the launch and before the selection screen is entered, so the screen opens on the
// edited values.
class OffersTest : public SelectFixture {
  protected:
    // Stages 1_1 .. cleared, in stage-number order.
    static void clearStages(Record& r, int count) {
        // The zero-based n turns into world and stage at five stages a world: n = 6 gives 6 / 5 +
        // 1 = 2 and 6 % 5 + 1 = 2, stage 2_2. State 3 is the cleared state.
        for (int n = 0; n < count; ++n) setState(r, n / 5 + 1, n % 5 + 1, 3);
    }
    // A pending first clear needs both parts: the clear_world and clear_stage pair names the stage
    // whose object is still to be placed, and the stage itself must already be in the cleared
    // state.
    static void firstClearOf(Record& r, int world, int stage) {
        r.set("clear_world", world).set("clear_stage", stage);
        setState(r, world, stage, 3);
    }
    std::string musicNow() const { return main->soundMaster->sm->nowBGM; }
    // The tests meet 1 while the music fades out and 2 while it fades back in; -1 means there is
    // no music object to ask.
    int musicFade() const {
        auto bgm = main->soundMaster->sm->getBGM(SoundMaster::kMusicId);
        return bgm ? bgm->fadeFlg : -1;
    }
};

TEST_F(OffersTest, AFirstClearDropsTheObjectIntoTheHouseHalfASecondAfterTheFadeInThenOffersTheRating) {
    enter([](Record& r) {
        // Stages 1_1 and 1_2 plus the pending 2_3 make three clears, enough for the rating pop-up,
        // so the test can see it held back until the clip has finished.
        clearStages(r, 2);
        firstClearOf(r, 2, 3);
    });
    auto s = scene();
    auto clip = s->haiti_anim;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->x, 320);
    EXPECT_EQ(clip->y, 560);
    EXPECT_EQ(clip->scaleX, 2);
    EXPECT_EQ(clip->currentFrame(), 1);
    // Stage 2_3 is number (2 - 1) * 5 + 3 = 8, and the first panel holds stages 1 to 20.
    EXPECT_EQ(s->target_pannel, 1);
    // The marker of 2_3 stands at the clip's origin; 2_3 is on the ground floor.
    auto naiso = clip->naiso_mc;
    auto marker = naiso->getChildByName("iti_2_3");
    // The plan is shifted by the negative of the marker's position, which brings the marker to the
    // origin whichever stage was cleared.
    EXPECT_EQ(naiso->x, -marker->x);
    EXPECT_EQ(naiso->y, -marker->y);
    EXPECT_TRUE(naiso->getChildByName("f_1")->visible);
    EXPECT_FALSE(naiso->getChildByName("f_2")->visible);
    EXPECT_EQ(s->review_pop, nullptr) << "the offers wait for the clip";

    // fps_h frames (15 at 30 fps) counted from the frame after the fade-in ended.
    played.clear();
    // Stops one frame short of the start: the pending pair must still be set after 14 frames and
    // is zeroed by the fifteenth, together with the clip's change to stat 1.
    run(14);
    EXPECT_EQ(clip->stat, 0);
    EXPECT_EQ(s->clear_world, 2);
    frame();
    EXPECT_EQ(clip->stat, 1);
    EXPECT_EQ(s->clear_world, 0);
    EXPECT_EQ(s->clear_stage, 0);
    EXPECT_EQ(musicFade(), 1) << "the music fades out";
    int koton = 0;
    // Stepping one frame at a time catches the clip frame on which the sound is first counted; the
    // limit of 80 ends the loop if the clip never reaches frame 71.
    for (int i = 0; i < 80 && clip->currentFrame() != 71; ++i) {
        frame();
        if (countPlayed("SE_KOTON") == 1 && koton == 0) koton = clip->currentFrame();
    }
    EXPECT_EQ(koton, 34);
    ASSERT_EQ(clip->currentFrame(), 71);
    EXPECT_FALSE(clip->visible);
    EXPECT_EQ(clip->x, 3000);
    EXPECT_EQ(clip->stat, 0) << "finished on the frame it shows its last frame";
    EXPECT_EQ(musicNow(), "select_bgm");
    EXPECT_EQ(musicFade(), 2) << "and fades back in";
    ASSERT_TRUE(s->review_pop) << "three clears: the rating pop-up on that same frame";
    EXPECT_EQ(s->review_pop->_is_stat(), 1);
}

TEST_F(OffersTest, APlacementNotYetStartedPlaysAgainOnTheNextVisitAndOneStartedNever) {
    enter([](Record& r) { firstClearOf(r, 9, 2); });
    // Stage 9_2 is number 8 * 5 + 2 = 42, so the third panel, 41 to 60, opens.
    EXPECT_EQ(scene()->target_pannel, 3);
    EXPECT_FALSE(scene()->haiti_anim->naiso_mc->getChildByName("f_1")->visible) << "room 9 is upstairs";
    rt->application().deactivate();  // saved before the clip starts
    frame();
    Record r = storedRecord();
    EXPECT_EQ(r["clear_world"].toInt(), 9);
    EXPECT_EQ(r["clear_stage"].toInt(), 2);

    // By default enter() begins on fresh storage, so the record read back is put in by hand. The
    // old scene is gone after each launch, hence scene() is asked again every time.
    enter([&](Record& rec) { rec = r; });
    ASSERT_TRUE(scene()->haiti_anim);
    // One frame more than the 15 of the delay, so the clip is running and the pair already zeroed
    // when the record is saved.
    run(16);
    ASSERT_EQ(scene()->haiti_anim->stat, 1);
    rt->application().deactivate();
    frame();
    r = storedRecord();
    EXPECT_EQ(r["clear_world"].toInt(), 0);
    EXPECT_EQ(r["clear_stage"].toInt(), 0);
    enter([&](Record& rec) { rec = r; });
    EXPECT_EQ(scene()->haiti_anim, nullptr);
}

TEST_F(OffersTest, TheRatingPopUpWaitsForAnAnswerThenClosesAndIsNeverOfferedAgain) {
    // With no first clear pending there is no clip to wait for, and the pop-up is there as soon as
    // the fade-in ends.
    enter([](Record& r) { clearStages(r, 3); });
    auto s = scene();
    auto pop = s->review_pop;
    ASSERT_TRUE(pop);
    EXPECT_EQ(s->getChildAt(s->numChildren() - 1), pop);
    ASSERT_TRUE(untilFrame(*pop, ReviewPop::kRestingFrame));
    EXPECT_TRUE(pop->_anim->visible);
    EXPECT_FALSE(pop->_anim2->visible);
    backKey();  // no answer yet: cannot be closed
    frame();
    EXPECT_EQ(pop->_is_stat(), 1);
    EXPECT_EQ(pop->currentFrame(), ReviewPop::kRestingFrame);

    played.clear();
    auto later = StagePop::holder(*pop->_anim, {"one_a", "btn_sinai"});
    ASSERT_TRUE(later);
    tapOn(*later);
    EXPECT_EQ(countPlayed("SE_BUTTON"), 1);
    EXPECT_EQ(main->so->data["reviewFlg"].toInt(), 1);
    EXPECT_TRUE(pop->_anim->getChildByName("two_a")->visible);
    EXPECT_FALSE(pop->_anim->getChildByName("two_b")->visible);
    backKey();  // the second step is still running
    EXPECT_EQ(pop->_is_stat(), 1);
    // The back key is accepted only once the inner clip has reached its last frame, which is why
    // the same key failed just above.
    ASSERT_TRUE(untilFrame(*pop->_anim, pop->_anim->totalFrames()));
    backKey();
    EXPECT_EQ(pop->_is_stat(), 0);
    // The state drops to 0 at once, but the pop-up still plays its closing frames; only on the
    // last one is it hidden and parked at x 3000.
    ASSERT_TRUE(untilFrame(*pop, ReviewPop::kLastFrame));
    EXPECT_FALSE(pop->visible);
    EXPECT_EQ(pop->x, 3000);

    rt->application().deactivate();  // the answer reaches storage with the next flush
    frame();
    Record r = storedRecord();
    enter([&](Record& rec) { rec = r; });
    run(30);
    EXPECT_EQ(scene()->review_pop, nullptr);
}

TEST_F(OffersTest, RatingOpensTheStorePageAndThanks) {
    enter([](Record& r) { clearStages(r, 4); });
    auto pop = scene()->review_pop;
    ASSERT_TRUE(pop && untilFrame(*pop, ReviewPop::kRestingFrame));
    // Emptied first so that the exact comparison below sees only the page opened by this tap.
    platform::UrlOpener::clearRecord();
    tapOn(*StagePop::holder(*pop->_anim, {"one_a", "btn_review"}));
    EXPECT_EQ(platform::UrlOpener::opened(),
              std::vector<std::string>{"market://details?id=" + StaticStringKey::BUNDLE_ID});
    auto two_b = pop->_anim->getChildByNameAs<platform::MovieClip>("two_b");
    EXPECT_TRUE(two_b->visible);
    EXPECT_EQ(two_b->currentLabel(), "en");
    EXPECT_FALSE(pop->_anim->getChildByName("two_a")->visible);
    ASSERT_TRUE(untilFrame(*pop->_anim, pop->_anim->totalFrames()));
    tapOn(*pop->_anim->getChildByName("btn_ok"));
    EXPECT_EQ(pop->_is_stat(), 0);
}

TEST_F(OffersTest, AboutUsAfterTenClearsUnlessAllSixtyAreClearedWithTheEndPanelPending) {
    struct Case {
        const char* name;
        int clears;
        bool aboutUs;
    };
    for (const Case& c : {Case{"nine clears", 9, false}, Case{"ten clears", 10, true},
                          Case{"sixty clears, end panel pending", 60, false}}) {
        SCOPED_TRACE(c.name);
        enter([&](Record& r) {
            clearStages(r, c.clears);
            // With the rating already answered, its pop-up, due from three clears on, stays out of
            // the way of the about-us panel.
            r.set("reviewFlg", 1);
        });
        EXPECT_EQ(scene()->aboutusobj->visible, c.aboutUs);
        EXPECT_FALSE(scene()->endcrossobj->visible);
    }
    // The panel: its card opens the publisher's site, its button closes it for good.
    auto s = scene();
    // Entered afresh because the loop ended on the sixty-clear case, where the panel is hidden.
    enter([](Record& r) {
        clearStages(r, 10);
        r.set("reviewFlg", 1);
    });
    s = scene();
    platform::UrlOpener::clearRecord();
    tapOn(*s->aboutusobj->getChildByName("alphabg"));
    EXPECT_EQ(platform::UrlOpener::opened(), std::vector<std::string>{StaticStringKey::PUBLISHER_SITE});
    tapOn(*s->aboutusobj->getChildByName("btn_yes"));
    EXPECT_FALSE(s->aboutusobj->visible);
    EXPECT_EQ(main->so->data["aboutusFlg"].toInt(), 1);
}

TEST_F(OffersTest, CrossPromotionIsCountedOncePerRunOnALaterLaunch) {
    beforeCreate = [this] {
        sdk()->setOnlineRecord(std::string(R"({"gmg_switch":"true","cross_param":{"id":3}})"), 100);
    };
    // Makes enter() skip the new file system, so the second call finds the storage of the first
    // and counts as a later launch.
    keepStorage = true;
    enter();  // the first launch: no cross promotion
    EXPECT_TRUE(usageLabels("gmg_show").empty());
    enter();  // a later launch
    frame();
    // Comparing with a list of exactly one label also fails on a second count, not just on a
    // missing one.
    EXPECT_EQ(usageLabels("gmg_show"), std::vector<std::string>{"succ"});
    ASSERT_TRUE(untilStarted(SceneClass::of<SelectScene>(), true));
    ASSERT_TRUE(untilFadeEnds());
    EXPECT_EQ(usageLabels("gmg_show"), std::vector<std::string>{"succ"});
}

}  // namespace

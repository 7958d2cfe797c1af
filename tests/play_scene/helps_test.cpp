// The play scene's helps: the blocked-order warning, undo (at once, or after an interstitial), and
// the hint earned with a rewarded video (the marker on the slot the rules choose, the hint pop-up),
// with the simulated publisher SDK.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "ads/AdManager.h"
#include "ads/VideoRewardsPlus.h"
#include "platform/ext/PublisherSdkSim.h"
#include "play/DogaGoPop.h"
#include "play/DogaPop.h"
#include "play/HintMC.h"

namespace {

using platform::Value;
using Sim = platform::ext::PublisherSdkSim;

class HelpsTest : public PlayFixture {
  protected:
    // Stage 1_3: cabinet 1, tank 2 on it, the lid 7 on the tank; gravel 3, plant 4, the goldfish
    // 5 and 6 (interchangeable) and the ornament 8 go in before the lid, which closes them off.
    void SetUp() override {
        open(1, 3);
        // As the stage selection's first build in a run does.
        main->adManager->initIntersitial();
    }
    // An undo tap; an interstitial it shows is closed at once.
    void undo() {
        game()._parts_return_btn();
        noteSounds();
        step();
        if (sim() && sim()->showing(Sim::Kind::Interstitial)) {
            sim()->closeInterstitial();
            step(3);
        }
    }
    std::shared_ptr<Sim> sim() { return rt->extensions().publisher(); }
    // Publisher events of sort "Stage" with this type.
    int events(const std::string& type) {
        int n = 0;
        for (const auto& e : calls("com.vorlin.ane")) {
            bool stage = false, typed = false;
            for (const auto& a : e.args) {
                stage = stage || a.toString() == "Stage";
                typed = typed || a.toString() == type;
            }
            if (stage && typed) ++n;
        }
        return n;
    }
    // Frames until the ad manager has a unit of the kind ready.
    bool untilReady(const std::function<bool()>& ready, int limit = 600) {
        for (int i = 0; i < limit && !ready(); ++i) step();
        return ready();
    }
};

TEST_F(HelpsTest, TheWarningShowsWhenASlotIsClosedOffAndAnUndoThatFreesItHidesIt) {
    place(1, 1);
    place(2, 2);
    EXPECT_EQ(game().nukasi_flg, 0);
    place(7, 7);  // the lid: gravel, plant, fish and ornament can no longer go in
    EXPECT_EQ(game().nukasi_flg, 1);
    EXPECT_TRUE(game().nukasi_mc->visible);
    EXPECT_EQ(game().nukasi_mc->currentLabel(), "en");
    EXPECT_EQ(playedCount("SE_TUTI"), 1);
    undo();
    EXPECT_EQ(game().hame_no_arr[7], 0);
    EXPECT_EQ(game().nukasi_flg, 0);
    EXPECT_FALSE(game().nukasi_mc->visible);
}

TEST_F(HelpsTest, UndoTakesPartsBackInReverseOrderIncludingAnInterchangeableSlot) {
    place(1, 1);
    place(2, 2);
    place(5, 6);  // goldfish 5 into the other goldfish's slot
    ASSERT_EQ(game().hame_no_arr[5], 6);
    EXPECT_TRUE(game().ans_parts[6]->visible);
    EXPECT_FALSE(game().ans_parts[5]->visible);
    struct Step {
        int part, slot;
        std::string counter;
    };
    for (const Step& s : {Step{5, 6, "2/8"}, Step{2, 2, "1/8"}, Step{1, 1, "0/8"}}) {
        undo();
        EXPECT_EQ(game().hame_no_arr[std::size_t(s.part)], 0);
        EXPECT_FALSE(game().ans_parts[std::size_t(s.slot)]->visible);
        EXPECT_TRUE(game().runner_parts[std::size_t(s.part)]->visible);
        EXPECT_EQ(game().nokori_txt->text(), s.counter);
    }
    EXPECT_EQ(game().back_arr, std::vector<int>(9, 0));
    // State 2 stays though nothing is placed any more.
    EXPECT_EQ(game().clear_stat, 2);
    // With nothing placed: the event and the sound, nothing more.
    played.clear();
    const int back = events("back");
    undo();
    EXPECT_EQ(events("back"), back + 1);
    EXPECT_EQ(playedCount("SE_OSENAI"), 1);
}

// An undo tap while the last placed part still flies into its slot is ignored before its event,
// its sound and its ad; once the part has arrived the tap takes it back.
TEST_F(HelpsTest, AnUndoTapWhileTheLastPartFliesIsIgnored) {
    place(1, 1);
    auto& part = pickUp(2);
    const auto slot = game().slotPosition(2);
    part.x = slot.x + 25;
    part.y = slot.y;
    release({part.x, part.y + game().catch_h_harf});
    ASSERT_EQ(game().hame_no_arr[2], 2);
    played.clear();
    const int back = events("back");
    game()._parts_return_btn();
    noteSounds();
    EXPECT_EQ(events("back"), back);
    EXPECT_EQ(playedCount("SE_OSENAI"), 0);
    EXPECT_FALSE(sim() && sim()->showing(Sim::Kind::Interstitial));
    EXPECT_EQ(game().hame_no_arr[2], 2);
    settle();
    undo();
    EXPECT_EQ(game().hame_no_arr[2], 0);
    EXPECT_EQ(events("back"), back + 1);
}

// With an interstitial ready the undo waits for it to close; the music comes back with it.
TEST_F(HelpsTest, UndoAfterAnInterstitialTakesThePartBackWhenItCloses) {
    ASSERT_TRUE(sim());
    ASSERT_TRUE(untilReady([&] { return main->adManager->isIntersitialReadyL1(); }));
    place(1, 1);
    game()._parts_return_btn();
    step(2);
    EXPECT_TRUE(sim()->showing(Sim::Kind::Interstitial));
    EXPECT_EQ(game().hame_no_arr[1], 1);
    sim()->closeInterstitial();
    for (int i = 0; i < 60 && game().hame_no_arr[1] != 0; ++i) step();
    EXPECT_EQ(game().hame_no_arr[1], 0);
    EXPECT_EQ(game().nokori_txt->text(), "0/8");
    // A second close status takes nothing more back.
    place(1, 1);
    sim()->closeInterstitial();
    step(3);
    EXPECT_EQ(game().hame_no_arr[1], 1);
}

TEST_F(HelpsTest, AWatchedHintVideoMarksTheNextSlotAndOpensTheHintPopUp) {
    ASSERT_TRUE(sim());
    sim()->setVideoOutcome({Sim::VideoOutcome::Mode::Watch, {}});
    ASSERT_TRUE(untilReady([&] { return main->videoRewards->isAdAvailable(); }));
    place(1, 1);
    game()._doga_btn();
    for (int i = 0; i < 300 && !(game().hint_mc && game().hint_mc->_is_stat() == 1); ++i) step();
    ASSERT_TRUE(game().hint_mc);
    // The tank (priority 2) is next.
    EXPECT_EQ(game().hint_mc->select_parts, 2);
    EXPECT_EQ(game().hint_mc->x, game().def_pos[2].x);
    EXPECT_EQ(game().hint_mc->parentRaw(), game().anser_target.get());
    ASSERT_TRUE(game().dogago_pop);
    EXPECT_EQ(game().dogago_pop->_is_stat(), 1);
    EXPECT_GT(main->so->data["reward_time"].toNumber(), 0);
    // Placing the part into the marked slot closes the marker.
    game().dogago_pop->stat = 0;
    place(2, 2);
    EXPECT_EQ(game().hint_mc->_is_stat(), 0);
}

TEST_F(HelpsTest, WithoutAVideoTheHintButtonExplainsInItsPopUp) {
    // A device without the ad extension: no video is ever ready.
    launch("desktop");
    dropSplash();
    open(1, 3);
    game()._doga_btn();
    ASSERT_TRUE(game().doga_pop);
    EXPECT_EQ(game().doga_pop->_is_stat(), 1);
    EXPECT_FALSE(game().hint_mc);
    EXPECT_TRUE(game()._return_check());
}

// A reward when no empty slot can be filled (the lid closes them off) marks nothing: the warning
// says why.
TEST_F(HelpsTest, ARewardWithNoSlotToHintShowsTheWarningInstead) {
    place(1, 1);
    place(2, 2);
    place(7, 7);
    played.clear();
    game()._rewardEnd(true);
    noteSounds();
    EXPECT_FALSE(game().hint_mc);
    EXPECT_FALSE(game().dogago_pop);
    EXPECT_TRUE(game().nukasi_mc->visible);
    EXPECT_EQ(playedCount("SE_TUTI"), 1);
}

}  // namespace

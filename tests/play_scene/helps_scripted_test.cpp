// Scripted runs of the built executable through the play scene's helps, as a player uses them: the
// undo button, the hint button with its rewarded video, the reset and back pop-ups from the menu
// band and the back button, and the blocked-order warning. Positions come from `dump-tree`, the
// record from `dump-save`; the expected hint and dead end come from the shipped part-rule tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e/StagePlan.h"
#include "support/BuildOrder.h"
#include "support/ScriptedSession.h"

namespace {

using scripted::Box;
using scripted::find;
using scripted::json;

constexpr int kSecond = 30;  // frames: the stage runs at 30 frames a second

class HelpsScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (scripted::Session::binary().empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    void open(int w, int s) {
        game.script = "frames 100\nplay " + std::to_string(w) + " " + std::to_string(s) + "\nframes 120\n";
    }
    // The record after a suspension, which stores the stage's progress.
    json savedAfterSuspension(json* treeToo = nullptr) {
        const std::string kept = game.script;
        game.add("deactivate\nactivate\n");
        json record = game.save(treeToo);
        game.script = kept;
        return record;
    }
    std::string counter(const json& t) {
        const json* n =
            scripted::findNode(t, [](const json& n) { return n.value("name", "") == "nokori_txt"; });
        return n ? n->value("text", "") : "";
    }
    // Taps the object at `path` once it is shown.
    void tapShown(const std::vector<std::string>& path, int settle) {
        const Box b = find(game.tree(), path);
        ASSERT_TRUE(b.found && b.shown) << path.back() << " is not shown\n" << game.error;
        game.tap(b, settle);
    }

    scripted::Session game;
};

TEST_F(HelpsScriptedRun, Stage1_1UndoHintResetAndBack) {
    open(1, 1);
    const auto order = buildOrder(1, 1);
    ASSERT_EQ(order.size(), 7u);
    ASSERT_TRUE(game.placeAll({order.begin(), order.begin() + 3})) << game.error;
    json t;
    json record = savedAfterSuspension(&t);
    ASSERT_FALSE(record.is_discarded()) << game.error;
    ASSERT_EQ(record["back_data"][1][1][0].get<int>(), 3) << "three parts placed";
    EXPECT_EQ(counter(t), "3/7");

    // Undo: the last placed part goes back to the tray (after the interstitial, when one shows).
    game.tap(find(t, {"modoruBtn"}), 5);
    game.add("sdk-interstitial-close\nframes 40\n");
    record = savedAfterSuspension(&t);
    const int third = order[2];
    EXPECT_EQ(record["back_data"][1][1][0].get<int>(), 2) << "the record shows two placed";
    EXPECT_EQ(record["back_data"][1][1][3].get<int>(), 0);
    EXPECT_EQ(record["chudan_data"][1][1][std::size_t(third)].get<int>(), 0);
    EXPECT_EQ(record["chudan_data"][1][1][std::size_t(order[1])].get<int>(), order[1]);
    EXPECT_EQ(counter(t), "2/7");
    EXPECT_TRUE(find(t, {"parts_" + std::to_string(third)}).shown);
    EXPECT_FALSE(find(t, {"ans_" + std::to_string(third)}).shown);

    // The hint: the video watched to its end, the marker over the slot the tables' hint order gives
    // next (the undone part's slot), blinking a second shown and a second hidden.
    e2e::StagePlan plan(e2e::stageRules(1, 1));
    plan.apply({order[0], order[0]});
    plan.apply({order[1], order[1]});
    const int hinted = plan.hintMove().slot;
    ASSERT_EQ(hinted, third);
    game.add("sdk-video-outcome watch\n");
    game.tap(find(t, {"dogaBtn"}), 6 * kSecond);  // the simulated video's five seconds and its close
    // The marker blinks from the close on; it is looked at in steps of a third of a second until
    // its shown second comes.
    t = game.tree();
    for (int i = 0; i < 6 && !find(t, {"@HintMC"}).shown; ++i) {
        game.frames(kSecond / 3);
        t = game.tree();
    }
    const Box marker = find(t, {"@HintMC"});
    const Box slot = find(t, {"ans_" + std::to_string(hinted)});
    ASSERT_TRUE(marker.found && marker.shown) << "the marker shows after the video";
    EXPECT_NEAR(marker.x, slot.x, 1);
    EXPECT_NEAR(marker.y, slot.y, 1);
    EXPECT_FALSE(slot.shown);
    const Box go = find(t, {"@DogaGoPop", "s5", "_btn"});
    ASSERT_TRUE(go.found && go.shown) << "the hint pop-up offers its button";
    game.frames(kSecond);
    EXPECT_FALSE(find(game.tree(), {"@HintMC"}).shown) << "the marker blinks";
    game.frames(kSecond);
    EXPECT_TRUE(find(game.tree(), {"@HintMC"}).shown) << "the marker blinks";
    game.tap(go, 30);
    t = game.tree();
    EXPECT_FALSE(find(t, {"@DogaGoPop"}).shown);
    EXPECT_EQ(counter(t), "2/7") << "a hint places nothing";

    // Reset through the menu band's reset button and ResetPop's yes: the stage starts again empty.
    game.tap(find(t, {"hirakuBtn"}), 30);
    tapShown({"resetBtn"}, 40);
    tapShown({"@ResetPop", "s5", "_btn"}, 150);
    record = savedAfterSuspension(&t);
    ASSERT_TRUE(find(t, {"@GameScene"}).found) << "the stage is open again";
    EXPECT_EQ(record["back_data"][1][1][0].get<int>(), 0) << "nothing placed";
    for (int p = 1; p <= 7; ++p) {
        EXPECT_EQ(record["chudan_data"][1][1][std::size_t(p)].get<int>(), 0) << p;
        EXPECT_FALSE(find(t, {"ans_" + std::to_string(p)}).shown) << p;
        EXPECT_TRUE(find(t, {"parts_" + std::to_string(p)}).found) << p;
    }
    EXPECT_EQ(counter(t), "0/7");
    EXPECT_FALSE(find(t, {"@HintMC"}).shown);

    // Back through BackPop's yes: the selection screen.
    game.tap(find(t, {"back_btn"}), 40);
    tapShown({"@BackPop", "s5", "_btn"}, 200);
    t = game.tree();
    EXPECT_TRUE(find(t, {"@SelectScene"}).found) << "back on the selection screen";
    EXPECT_FALSE(find(t, {"@GameScene"}).found);
}

// Stage 1_3: with the pump (1) and the tank (2) in, the lid (7) still fits, but leaves the gravel's
// slot (3) refused for good: the warning shows on its arrival, and the undo takes the lid back and
// hides it.
TEST_F(HelpsScriptedRun, APlacementThatBlocksASlotWarnsAndItsUndoClearsTheWarning) {
    e2e::StagePlan plan(e2e::stageRules(1, 3));
    plan.apply({1, 1});
    plan.apply({2, 2});
    ASSERT_EQ(plan.blockedSlot(), 0);
    ASSERT_TRUE(plan.fits({7, 7}));
    plan.apply({7, 7});
    ASSERT_EQ(plan.blockedSlot(), 3) << "the tables make the lid block the gravel";

    open(1, 3);
    ASSERT_TRUE(game.placeAll({1, 2})) << game.error;
    json t = game.tree();
    ASSERT_FALSE(t.is_discarded()) << game.error;
    EXPECT_FALSE(find(t, {"nukasi_mc"}).shown) << "no warning while every slot can still be filled";
    ASSERT_TRUE(game.place(7)) << game.error;
    t = game.tree();
    EXPECT_TRUE(find(t, {"ans_7"}).shown) << "the lid is in";
    EXPECT_TRUE(find(t, {"nukasi_mc"}).shown) << "the warning shows";

    game.tap(find(t, {"modoruBtn"}), 5);
    game.add("sdk-interstitial-close\nframes 40\n");
    t = game.tree();
    EXPECT_FALSE(find(t, {"ans_7"}).shown) << "the lid is back in the tray";
    EXPECT_TRUE(find(t, {"parts_7"}).shown);
    EXPECT_FALSE(find(t, {"nukasi_mc"}).shown) << "the undo clears the warning";
    EXPECT_EQ(counter(t), "2/8");
}

}  // namespace

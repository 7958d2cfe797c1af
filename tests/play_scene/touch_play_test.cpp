// Touch play in the play scene: which part a press takes, when a press becomes a pick-up or a tray
// scroll, the rise, the release rule (placement recorded at the release, reach, adjacency,
// interchangeable and refusing slots), the flights with their sounds, the refused bounce with the
// shake of its blockers, the tray freeze, and the part in hand when a pop-up opens.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayFixture.h"
#include "play/BackPop.h"
#include "play/MyScrollHorizontal.h"
#include "play/PartsHamari.h"
#include "play/RunnerTori.h"

namespace {

using platform::Point;

// ------------------------------------------------------------------ flights

// Each flight step keeps half (into a slot) or 60 % (back to the tray) of the remaining length; the
// part arrives once less than one pixel is left, on a straight line.
TEST(CatchPartsFlight, ArrivesWhenLessThanOnePixelIsLeft) {
    struct Case {
        double length, share;
        int steps;
    };
    for (const Case& c : {Case{100, 0.5, 7}, Case{100, 0.6, 10}, Case{1, 0.5, 1}, Case{2, 0.5, 2},
                          Case{0, 0.5, 1}, Case{0, 0.6, 1}, Case{700, 0.5, 10}}) {
        CatchParts part;
        part.x = 10;
        part.y = 20;
        part._union({10 + c.length * 0.6, 20 + c.length * 0.8}, 3);
        int steps = 0;
        bool arrived = false;
        while (!arrived && steps < 50) {
            arrived = part.flightStep(c.share);
            ++steps;
            // On the straight line from the start to the end.
            EXPECT_NEAR((part.x - 10) * 0.8, (part.y - 20) * 0.6, 1e-9);
        }
        EXPECT_EQ(steps, c.steps) << c.length << " px at " << c.share;
        EXPECT_LT(std::hypot(part.x - part.endPoint.x, part.y - part.endPoint.y), 1.0);
    }
}

// ------------------------------------------------------------------ pick-up

class TouchPlayTest : public PlayFixture {
  protected:
    void SetUp() override { open(1, 1); }
    bool inHand(int p) { return game().touch_catch != GameScene::kNoCatch && held()._my_no() == p; }
};

TEST_F(TouchPlayTest, HoldingAPressPicksThePartUpAt300Ms) {
    const Point at = game().trayPosition(3);
    press(at);
    // 8 frames are 267 ms: not yet.
    step(8);
    EXPECT_EQ(game().touch_catch, GameScene::kNoCatch);
    EXPECT_EQ(game().horyu_no, 3);
    step(2);
    ASSERT_TRUE(inHand(3));
    EXPECT_EQ(playedCount("SE_PATI"), 1);
    EXPECT_EQ(game().move_no_arr[3], 1);
    EXPECT_FALSE(game().runner_parts[3]->visible);
    // The pick-up effect plays at the touch-down point.
    int effects = 0;
    for (const auto& t : game().effect_catch)
        if (t->visible && t->x == at.x && t->y == at.y) ++effects;
    EXPECT_EQ(effects, 1);
}

TEST_F(TouchPlayTest, PressPicksTheLowestNumberedPartWithinFiftyPixels) {
    // Part 4 is brought 20 px from part 2's origin; part 3 lies between them in number only.
    auto& four = *game().runner_parts[4];
    const Point two = game().trayPosition(2);
    four.x = game().runner_parts[2]->x + 20;
    press({two.x + 18, two.y});  // 18 px from part 2, 2 px from part 4
    EXPECT_EQ(game().horyu_no, 2);
    release({two.x + 18, two.y});
    // Beyond the radius of every origin the part whose box holds the press is taken: 61 px from
    // the origin of part 1 (80 x 100), inside its box.
    const Point one = game().trayPosition(1);
    press({one.x + 38, one.y + 48});
    EXPECT_EQ(game().horyu_no, 1);
    release({one.x + 38, one.y + 48});
    // Above the tray's top edge nothing is taken.
    press({two.x, game().herf_limit - 1});
    EXPECT_EQ(game().down_start, 0);
    EXPECT_EQ(game().horyu_no, 0);
}

// The first move after 70 ms decides: vertical enough (dy >= dx, 10 < dy < 200) picks the part
// up, horizontal (dx > 10) scrolls the tray, anything else waits.
TEST_F(TouchPlayTest, DragClassification) {
    struct Case {
        int frames;  // before the move
        double dx, dy;
        int move_type;
        const char* what;
    };
    for (const Case& c :
         {Case{3, 0, 40, 1, "vertical after 100 ms picks up"}, Case{3, 30, 30, 1, "dy equal to dx picks up"},
          Case{1, 0, 40, 0, "before 70 ms nothing is decided"},
          Case{3, 0, 200, 0, "200 px or more is no pick-up"}, Case{3, 0, 10, 0, "10 px is not enough"},
          Case{3, 10, 5, 0, "a horizontal 10 px is not enough"},
          Case{3, -31, 30, 2, "dx above dy scrolls"}}) {
        SCOPED_TRACE(c.what);
        const Point at = game().trayPosition(2);
        press(at);
        step(c.frames);
        moveTo({at.x + c.dx, at.y - c.dy});
        EXPECT_EQ(game().move_type, c.move_type);
        EXPECT_EQ(inHand(2), c.move_type == 1);
        release({at.x + c.dx, at.y - c.dy});
        settle();
        step(30);
        EXPECT_TRUE(game().runner_parts[2]->visible);
    }
}

TEST_F(TouchPlayTest, AFastLongSwipeIsPickedUpByTheHoldInstead) {
    const Point at = game().trayPosition(2);
    press(at);
    step(1);
    moveTo({at.x, at.y - 250});
    EXPECT_EQ(game().move_type, 0);
    step(8);
    EXPECT_TRUE(inHand(2));
}

TEST_F(TouchPlayTest, ThePartRisesFortyPixelsPerFrameToItsLiftThenFollowsTheFinger) {
    auto& part = pickUp(3);  // window: 100 px high, so the lift is the minimum 120
    EXPECT_EQ(game().catch_h_harf, 120);
    const Point at = game().trayPosition(3);
    // Lifted by 40 at the pick-up and by 40 in each play step, up to 120.
    EXPECT_EQ(part.y, at.y - 80);
    step();
    EXPECT_EQ(part.y, at.y - 120);
    step(3);
    EXPECT_EQ(part.y, at.y - 120);
    EXPECT_EQ(part.x, at.x);
    // A move closes a quarter of the gap to the point at the lift above the finger.
    moveTo({at.x + 100, at.y});
    EXPECT_DOUBLE_EQ(part.x, at.x + 25);
    EXPECT_DOUBLE_EQ(part.y, at.y - 120);
    EXPECT_EQ(game().catch_move, 0);
}

TEST_F(TouchPlayTest, TheRiseEndsAtTheFirstMultipleOfFortyAboveTheLift) {
    // Part 2 (the door) is 370 px high: lift 296, risen to the first multiple of 40 above, 320.
    auto& part = pickUp(2);
    EXPECT_DOUBLE_EQ(game().catch_h_harf, 0.8 * 370);
    step(10);
    EXPECT_EQ(part.y, game().trayPosition(2).y - 320);
}

TEST_F(TouchPlayTest, ASixthPartCannotBePickedUpWhileFiveAreBusy) {
    // All five dragged parts busy.
    for (int i = 0; i < GameScene::kCatchPool; ++i)
        game().catch_parts[std::size_t(i)]->stat = CatchParts::kHeld;
    press(game().trayPosition(1));
    step(10);
    EXPECT_EQ(game().touch_catch, GameScene::kNoCatch);
    EXPECT_EQ(game().move_no_arr[1], 0);
    EXPECT_TRUE(game().runner_parts[1]->visible);
    EXPECT_EQ(playedCount("SE_PATI"), 0);
}

TEST_F(TouchPlayTest, APartFlyingBackIsCaughtWithoutSoundOrEffect) {
    auto& part = pickUp(3);
    carryTo({320, 500});
    release({320, 500 + game().catch_h_harf});
    ASSERT_EQ(part.stat, CatchParts::kReturning);
    step(2);
    const int pati = playedCount("SE_PATI");
    int effects = 0;
    for (const auto& t : game().effect_catch) effects += t->visible ? 1 : 0;
    const double y = part.y;
    press({part.x, part.y});
    EXPECT_EQ(part.stat, CatchParts::kHeld);
    EXPECT_EQ(game().move_type, 1);
    EXPECT_EQ(part.y, y - 40);
    EXPECT_EQ(playedCount("SE_PATI"), pati);
    int after = 0;
    for (const auto& t : game().effect_catch) after += t->visible ? 1 : 0;
    EXPECT_LE(after, effects);
}

// ------------------------------------------------------------------ release rule

TEST_F(TouchPlayTest, ADropFarFromItsSlotFliesBackWithTheSoundAboveTheLine) {
    struct Case {
        double y;
        int osenai;
    };
    for (const Case& c : {Case{529, 1}, Case{531, 0}}) {
        played.clear();
        auto& part = pickUp(5);
        part.x = 40;
        part.y = c.y;
        release({40, c.y + game().catch_h_harf});
        EXPECT_EQ(playedCount("SE_OSENAI"), c.osenai) << "let go at y " << c.y;
        EXPECT_EQ(part.stat, CatchParts::kReturning);
        settle();
        EXPECT_TRUE(game().runner_parts[5]->visible);
        EXPECT_EQ(game().move_no_arr[5], 0);
        EXPECT_EQ(game().hame_no_arr[5], 0);
    }
}

// Reach: the part's position minus the slot's, cut toward zero, below 30 on both axes.
TEST_F(TouchPlayTest, ReachOfASlotIsBelowThirtyPixelsEitherSide) {
    struct Case {
        double dx, dy;
        bool placed;
    };
    for (const Case& c : {Case{29.9, 0, true}, Case{-29.9, 0, true}, Case{0, 29.9, true},
                          Case{0, -29.9, true}, Case{30, 0, false}, Case{-30, 0, false}, Case{0, 30, false},
                          Case{0, -30, false}, Case{29.9, -29.9, true}}) {
        auto& part = pickUp(5);  // the entrance step rests on nothing
        const Point slot = game().slotPosition(5);
        part.x = slot.x + c.dx;
        part.y = slot.y + c.dy;
        release({part.x, part.y + game().catch_h_harf});
        EXPECT_EQ(game().hame_no_arr[5], c.placed ? 5 : 0) << c.dx << ", " << c.dy;
        settle();
        if (c.placed) {
            game().chexiao_btn_func();
            ASSERT_EQ(game().hame_no_arr[5], 0);
        }
    }
}

TEST_F(TouchPlayTest, AnAcceptedDropIsRecordedAtTheReleaseAndSnapsInOnArrival) {
    auto& part = pickUp(5);
    const Point slot = game().slotPosition(5);
    part.x = slot.x + 20;
    part.y = slot.y - 20;
    release({part.x, part.y + game().catch_h_harf});
    // Recorded at once, the counter with it; the slot graphic and the sound wait for the arrival.
    EXPECT_EQ(game().hame_no_arr[5], 5);
    EXPECT_EQ(game().back_arr[0], 1);
    EXPECT_EQ(game().back_arr[1], 5);
    EXPECT_EQ(game().nokori_txt->text(), "1/7");
    step();
    EXPECT_EQ(part.stat, CatchParts::kUniting);
    EXPECT_FALSE(game().ans_parts[5]->visible);
    EXPECT_EQ(playedCount("SE_KATI"), 0);
    EXPECT_EQ(game().clear_stat, 1);
    // 28 px: 14, 7, 3.5, 1.75, 0.875 left.
    step(3);
    EXPECT_EQ(part.stat, CatchParts::kUniting);
    step();
    EXPECT_EQ(part.stat, CatchParts::kIdle);
    EXPECT_TRUE(game().ans_parts[5]->visible);
    EXPECT_EQ(playedCount("SE_KATI"), 1);
    EXPECT_EQ(game().clear_stat, 2);
    EXPECT_EQ(game().nokori_txt->text(), "1/7");
    int effects = 0;
    for (const auto& h : game().effect_hamari) effects += h->isFree() ? 0 : 1;
    EXPECT_GE(effects, 1);
}

TEST_F(TouchPlayTest, ASlotWhoseSupportIsEmptyIsNotMatched) {
    // The window rests on the door (adjacency 100): dropped on its slot it flies back.
    dropPart(3, game().slotPosition(3));
    EXPECT_EQ(game().hame_no_arr[3], 0);
    EXPECT_EQ(partFor(3).stat, CatchParts::kReturning);
}

// The release as the scene runs it on rules of our own (the table of slot rules that the stage
// would read): adjacency 0, 100 and 200, an interchangeable slot, a refusing candidate that ends the
// search.
TEST_F(TouchPlayTest, ReleaseRuleOverTheSlotRules) {
    auto rule = [](std::initializer_list<int> adj, int flag, std::initializer_list<int> reigai = {},
                   std::initializer_list<int> out = {}) {
        SlotRule r;
        r.rule_no[0] = flag;
        int i = 1;
        for (int s : adj) r.rule_no[std::size_t(i++)] = s;
        i = 1;
        for (int s : reigai) r.reigai_no[std::size_t(i++)] = s;
        if (out.size()) r.out_no[0] = 200;
        i = 1;
        for (int s : out) r.out_no[std::size_t(i++)] = s;
        return r;
    };
    struct Case {
        std::vector<SlotRule> rules;  // slots 1..7
        std::vector<int> filled;      // slots filled first (by their own parts)
        int part;                     // dropped on the slot `at`
        int at;
        int slot;      // where it flies, 0 back to the tray
        bool refused;  // bounced
        const char* what;
        bool together = false;  // slots 3 and 4 stand on one point, both in reach of one drop
    };
    const SlotRule none;
    const std::vector<Case> cases = {
        {{none, none, none, none, none, none, none}, {}, 3, 3, 3, false, "adjacency 0"},
        {{none, none, rule({1, 2}, 100), none, none, none, none}, {1}, 3, 3, 0, false, "100 with one of two"},
        {{none, none, rule({1, 2}, 100), none, none, none, none}, {1, 2}, 3, 3, 3, false, "100 with both"},
        {{none, none, rule({1, 2}, 200), none, none, none, none}, {2}, 3, 3, 3, false, "200 with one"},
        {{none, none, rule({1, 2}, 200), none, none, none, none}, {}, 3, 3, 0, false, "200 with none"},
        {{none, none, rule({}, 0, {4}), rule({}, 0, {3}), none, none, none},
         {},
         3,
         4,
         4,
         false,
         "an interchangeable slot"},
        {{none, none, rule({}, 0, {4}), none, none, none, none},
         {},
         4,
         3,
         0,
         false,
         "a part without interchangeable slots fits only its own"},
        {{none, none, rule({}, 0, {4}, {6}), rule({}, 0, {3}), none, none, none},
         {6},
         3,
         3,
         3,
         true,
         "a refusing slot bounces"},
        {{none, none, rule({}, 0, {4}, {6}), rule({}, 0, {3}), none, none, none},
         {6},
         4,
         4,
         3,
         true,
         "the lower candidate in reach refuses: the search ends",
         true},
        {{none, none, rule({}, 0, {4}), rule({}, 0, {3}), none, none, none},
         {},
         4,
         4,
         3,
         false,
         "of two candidates in reach the lower takes it",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SlotRule> rows{SlotRule{}};
        rows.insert(rows.end(), c.rules.begin(), c.rules.end());
        game().rules = StageRules(rows);
        for (int k = 1; k <= 7; ++k) {
            game().hame_no_arr[std::size_t(k)] = 0;
            game().back_arr[std::size_t(k)] = 0;
            game().move_no_arr[std::size_t(k)] = 0;
        }
        game().back_arr[0] = 0;
        for (int k : c.filled) {
            game().hame_no_arr[std::size_t(k)] = k;
            game().back_arr[std::size_t(++game().back_arr[0])] = k;
        }
        game().ans_parts[4]->x = c.together ? game().ans_parts[3]->x : game().def_pos[4].x;
        game().ans_parts[4]->y = c.together ? game().ans_parts[3]->y : game().def_pos[4].y;
        auto& part = pickUp(c.part);
        const Point at = game().slotPosition(c.at);
        part.x = at.x;
        part.y = at.y;
        release({at.x, at.y + game().catch_h_harf});
        if (c.slot == 0) {
            EXPECT_EQ(part.stat, CatchParts::kReturning);
        } else {
            EXPECT_EQ(part.stat, CatchParts::kUniting);
            EXPECT_EQ(part.union_no, c.slot);
            EXPECT_EQ(part.out_flg, c.refused ? 1 : 0);
        }
        EXPECT_EQ(game().hame_no_arr[std::size_t(c.part)], c.slot > 0 && !c.refused ? c.slot : 0);
        settle();
    }
}

// ------------------------------------------------------------------ refused arrival and shake

class RefusedDropTest : public PlayFixture {
  protected:
    // Stage 1_3: the cabinet (1), the tank on it (2) and the lid (7) in place; the gravel (3)
    // rests on the tank and is refused once the lid is in.
    void SetUp() override {
        open(1, 3);
        place(1, 1);
        place(2, 2);
        place(7, 7);
        played.clear();
    }
};

TEST_F(RefusedDropTest, APartRefusedBySlotsInPlaceBouncesAndTheBlockersShake) {
    const Point rest{game().ans_parts[7]->x, game().ans_parts[7]->y};
    dropPart(3, game().slotPosition(3));
    auto& part = partFor(3);
    ASSERT_EQ(part.stat, CatchParts::kUniting);
    EXPECT_EQ(part.out_flg, 1);
    // Nothing recorded, the counter unchanged.
    EXPECT_EQ(game().hame_no_arr[3], 0);
    EXPECT_EQ(game().back_arr[0], 3);
    EXPECT_EQ(game().nokori_txt->text(), "3/8");
    // On arrival in the slot: the bounce sound, the flight back, and the lid shakes for nine
    // frames (the arrival's own frame first) on the offsets 1 to 9, ending at rest.
    const double xs[] = {0, 1.25, 2.55, 1.25, 0, -1.25, -2.55, -1.25, 0};
    const double ys[] = {0, 1.85, 3.75, 1.85, 0, -1.85, -3.75, -1.85, 0};
    int frames = 0;
    while (part.stat == CatchParts::kUniting && frames < 30) {
        step();
        ++frames;
    }
    EXPECT_EQ(playedCount("SE_BOIN"), 1);
    EXPECT_EQ(playedCount("SE_KATI"), 0);
    EXPECT_EQ(part.stat, CatchParts::kReturning);
    for (int i = 0; i < 9; ++i) {
        if (i > 0) step();
        EXPECT_EQ(game().yure_arr[7], 8 - i);
        EXPECT_DOUBLE_EQ(game().ans_parts[7]->x, rest.x + xs[i]) << "frame " << i + 1;
        EXPECT_DOUBLE_EQ(game().ans_parts[7]->y, rest.y + ys[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(game().yure_arr[7], 0);
    // Only the blocker shakes.
    EXPECT_EQ(game().ans_parts[2]->x, game().def_pos[2].x);
    settle();
    EXPECT_TRUE(game().runner_parts[3]->visible);
    EXPECT_EQ(game().move_no_arr[3], 0);
}

// ------------------------------------------------------------------ tray freeze

TEST_F(TouchPlayTest, TheTrayDoesNotScrollWhileAPartIsHeldOrFlying) {
    auto& part = pickUp(2);
    step();
    EXPECT_FALSE(game().scroll->startFlg);
    carryTo({300, 500});
    release({300, 500 + game().catch_h_harf});
    step();
    EXPECT_EQ(part.stat, CatchParts::kReturning);
    EXPECT_FALSE(game().scroll->startFlg);
    settle();
    step();
    EXPECT_TRUE(game().scroll->startFlg);
}

TEST_F(TouchPlayTest, AHorizontalDragScrollsTheTray) {
    const double x0 = game().container_smc->x;
    const Point at = game().trayPosition(3);
    press(at);
    step(3);
    for (int i = 1; i <= 10; ++i) {
        moveTo({at.x - 20.0 * i, at.y});
        step();
    }
    EXPECT_EQ(game().move_type, 2);
    release({at.x - 200, at.y});
    EXPECT_LT(game().container_smc->x, x0 - 100);
    EXPECT_EQ(game().touch_catch, GameScene::kNoCatch);
}

// ------------------------------------------------------------------ the part in hand and pop-ups

// The back key opens the leave dialog while a finger holds a part: the release is refused by the
// dialog, and the part flies back to the tray instead of staying in the air.
TEST_F(TouchPlayTest, APartInHandWhenADialogOpensFliesBackAtTheRelease) {
    auto& part = pickUp(3);
    game()._keyDown();
    ASSERT_TRUE(game().back_pop);
    EXPECT_EQ(game().back_pop->_is_stat(), 1);
    release({part.x, part.y});
    EXPECT_EQ(part.stat, CatchParts::kReturning);
    EXPECT_EQ(game().touch_catch, GameScene::kNoCatch);
    EXPECT_EQ(playedCount("SE_OSENAI"), 0);
    settle();
    EXPECT_TRUE(game().runner_parts[3]->visible);
    EXPECT_EQ(game().move_no_arr[3], 0);
    step();
    EXPECT_TRUE(game().scroll->startFlg);
}

TEST_F(TouchPlayTest, NoTouchIsTakenDuringTheFadeIn) {
    // Opened again: right after the start the fade still covers the screen.
    controller().toScene(SceneClass::of<GameScene>());
    for (int i = 0; i < 200 && !(scene() && scene()->_start_end == 1); ++i) step();
    ASSERT_TRUE(scene());
    ASSERT_EQ(game().fade_pop->_is_stat(), 1);
    press(game().trayPosition(1));
    EXPECT_EQ(game().down_start, 0);
    EXPECT_TRUE(game()._return_check());
}

}  // namespace

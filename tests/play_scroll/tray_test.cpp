// The parts tray driven by pointer input: the drag threshold, coasting, the return into the
// limits, the ends of a press, removal in the middle of a drag, culling, the meter and refused
// entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/EventType.h"
#include "play/DepthManagerHorizontal.h"
#include "play/MyScrollHorizontal.h"
#include "tests/play_scroll/TrayFixture.h"

namespace {

using namespace tray;

class Tray : public ::testing::Test, public TrayFixture {};

TEST_F(Tray, BuildGivesTheLimitsOfTheStripAgainstTheView) {
    build();
    EXPECT_TRUE(entered);
    EXPECT_DOUBLE_EQ(scroll->MIN_X, kMinX);
    EXPECT_DOUBLE_EQ(scroll->MAX_X, kMaxX);
    EXPECT_DOUBLE_EQ(scroll->DISTANCE, kTravel);
    EXPECT_DOUBLE_EQ(scroll->VIEW_AREA_MIN_X, 0);
    EXPECT_DOUBLE_EQ(scroll->VIEW_AREA_MAX_X, 640);
    EXPECT_DOUBLE_EQ(trayX(), kMaxX);  // the left end shows
    EXPECT_DOUBLE_EQ(strip->x, -320);
    EXPECT_DOUBLE_EQ(strip->y, 11);
    // The horizontal scroller leaves the scene's own hit area in place.
    EXPECT_EQ(container->hitArea, area);
    EXPECT_DOUBLE_EQ(sign->x, 120);
    // The container holds the strip and its hit area, one child more than the entries: the list
    // stays as entered.
    scroll->OrderDepth(0.5);
    scroll->play_loop();
    EXPECT_EQ(scroll->containsObject, (std::vector<std::shared_ptr<platform::DisplayObject>>{strip}));
}

TEST_F(Tray, DragFollowsTheFingerOnlyPastTenPixels) {
    struct Case {
        std::string name;
        double to;        // pointer x after pressing at 300
        bool started;     // scroller started
        double expected;  // tray x afterwards
        int state;        // mouseDownFlg afterwards
    };
    const std::vector<Case> cases = {
        {"10.9 px left stays", 300 - 10.9, true, 320, 1},
        {"11 px left jumps by all 11", 289, true, 309, 3},
        {"10.9 px right stays", 310.9, true, 320, 1},
        {"11 px right passes the limit unresisted", 311, true, 331, 3},
        {"stopped: press recorded, moves ignored", 250, false, 320, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        f.build();
        if (!c.started) f.scroll->_stop();
        f.down(300);
        f.move(c.to);
        EXPECT_NEAR(f.trayX(), c.expected, 1e-9);
        EXPECT_EQ(f.scroll->mouseDownFlg, c.state);
        if (c.state == 3) {
            // Then 1:1.
            f.move(c.to - 5);
            EXPECT_NEAR(f.trayX(), c.expected - 5, 1e-9);
        }
    }
}

TEST_F(Tray, ReleaseCoastsWithTheLastDeltaTimesPointNineTwoPerStep) {
    build();
    down(400);
    move(389);  // x 309
    move(359);  // a 30 px move: x 279
    up(359);
    ASSERT_EQ(scroll->mouseDownFlg, 0);
    ASSERT_DOUBLE_EQ(scroll->loop_ovement_y(), -30);
    double x = trayX();
    int steps = 0;
    for (int n = 1; n <= 100; ++n) {
        scroll->play_loop();
        const double step = 30 * std::pow(0.92, n);
        if (step < 0.2) {
            EXPECT_DOUBLE_EQ(trayX(), x) << "step " << n;
            break;
        }
        EXPECT_NEAR(x - trayX(), step, 1e-9) << "step " << n;
        x = trayX();
        ++steps;
    }
    EXPECT_EQ(steps, 60);  // 30 × 0.92^61 is the first step under 0.2 px
    EXPECT_EQ(scroll->loop_ovement_y(), 0);
    // The last drag delta (30 px) stays until the next press.
    EXPECT_DOUBLE_EQ(scroll->movementY, 30);
    EXPECT_TRUE(scroll->isMoving());
    EXPECT_TRUE(scroll->isMove());
    down(300);
    EXPECT_FALSE(scroll->isMoving());
    EXPECT_FALSE(scroll->isMove());
}

TEST_F(Tray, APressWhilePressedIsIgnored) {
    build();
    down(300);
    platform::Event second(platform::events::MOUSE_DOWN, true);
    second.stageX = 280;
    scroll->_tapDown(&second);
    EXPECT_DOUBLE_EQ(scroll->def_click_Y, 300);
    // 11 px from the first press point (9 px from the second): the drag starts.
    move(289);
    EXPECT_EQ(scroll->mouseDownFlg, 3);
    EXPECT_DOUBLE_EQ(trayX(), 309);
}

TEST_F(Tray, MovingMeansALastDeltaAboveFivePixels) {
    struct Case {
        double to;  // after a drag to 289 from a press at 300
        bool moving;
    };
    for (const Case& c : {Case{284, false}, Case{283, true}, Case{294, false}, Case{295, true}}) {
        SCOPED_TRACE(c.to);
        TrayFixture f;
        f.build();
        f.down(300);
        f.move(289);
        f.move(c.to);
        EXPECT_EQ(f.scroll->isMoving(), c.moving);
    }
}

TEST_F(Tray, PressStopsCoastingAtOnceEvenWhileStopped) {
    build();
    down(400);
    move(389);
    move(359);
    up(359);
    scroll->play_loop();
    scroll->_stop();  // the scene stops the tray at touch-down
    const double x = trayX();
    down(300);
    EXPECT_EQ(scroll->loop_ovement_y(), 0);
    EXPECT_EQ(scroll->mouseDownFlg, 1);
    scroll->_start();
    scroll->play_loop();
    EXPECT_DOUBLE_EQ(trayX(), x);
}

// Releases past the upper limit (320) after a drag from 100.
TEST_F(Tray, ReturnIntoTheLimitFromOneEighthOfTheGap) {
    struct Case {
        std::string name;
        std::vector<double> moves;  // pointer x after the press at 100
        double gap;                 // past the limit at release
        bool lands;                 // ends exactly on the limit
        int maxFrames;              // frames until it rests
        double restsShortBy;        // when it does not land
    };
    const std::vector<Case> cases = {
        {"100 px after a fast drag", {111, 200}, 100, true, 15, 0},
        {"3 px after a fast drag", {111, 103}, 3, false, 8, 1.0944},
        {"11.5 px after a last delta under 1 px", {111, 111.5}, 11.5, false, 30, 1.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        f.build();
        f.down(100);
        for (double m : c.moves) f.move(m);
        f.up(c.moves.back());
        ASSERT_NEAR(f.trayX() - kMaxX, c.gap, 1e-9);
        int frames = 0;
        double last = f.trayX();
        for (; frames < 200; ++frames) {
            f.scroll->play_loop();
            EXPECT_LE(f.trayX(), last) << "frame " << frames;   // never moves away
            EXPECT_GE(f.trayX(), kMaxX) << "frame " << frames;  // never passes the limit
            if (f.trayX() == last && frames > 0) break;
            last = f.trayX();
        }
        EXPECT_LE(frames, c.maxFrames);
        if (c.lands) {
            EXPECT_EQ(f.trayX(), kMaxX);
            EXPECT_EQ(f.scroll->zeroFlg, 0);
        } else {
            EXPECT_NEAR(f.trayX() - kMaxX, c.restsShortBy, 0.15);
            EXPECT_LT(f.trayX() - kMaxX, 1.74);
        }
    }
}

// After a last drag delta under 1 px, each frame moves 0.115 (one eighth times 0.92) of the gap.
TEST_F(Tray, SmallLastDeltaReturnsAFixedShareOfTheGapEachFrame) {
    struct Case {
        std::string name;
        double fraction;            // where the drag starts
        std::vector<double> moves;  // pointer x after the press at 100
        double limit;
        double gap;  // past the limit at release, signed
    };
    const std::vector<Case> cases = {
        {"past the upper limit", 1, {111, 111.5}, kMaxX, 11.5},
        {"past the lower limit", 0, {89, 88.5}, kMinX, -11.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        f.build();
        f.scroll->OrderDepth(c.fraction);
        f.down(100);
        for (double m : c.moves) f.move(m);
        f.up(c.moves.back());
        ASSERT_NEAR(f.trayX() - c.limit, c.gap, 1e-9);
        double gap = c.gap;
        for (int frame = 1; frame <= 3; ++frame) {
            f.scroll->play_loop();
            gap *= 1 - 0.115;
            EXPECT_NEAR(f.trayX() - c.limit, gap, 1e-9) << "frame " << frame;
        }
    }
}

TEST_F(Tray, ThrowIntoTheLowerLimitOvershootsOneFrameThenReturns) {
    build();
    scroll->OrderDepth((-900 - kMinX) / kTravel);
    ASSERT_NEAR(trayX(), -900, 1e-9);
    down(300);  // on part 8
    move(289);
    move(259);
    up(259);
    std::vector<double> xs;
    for (int i = 0; i < 40; ++i) {
        scroll->play_loop();
        xs.push_back(trayX());
    }
    int past = 0;
    std::size_t first = xs.size();
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (xs[i] < kMinX) {
            ++past;
            if (first == xs.size()) first = i;
        }
    ASSERT_LT(first, xs.size());
    EXPECT_GT(xs[first - 1], kMinX);                          // inside just before
    EXPECT_GT(xs[first - 1] - xs[first], kMinX - xs[first]);  // by less than one frame's step
    EXPECT_GT(xs[first + 1], xs[first]);                      // then back up
    EXPECT_GE(past, 1);
    EXPECT_EQ(xs.back(), kMinX);  // the last delta was 30 px: it lands on the limit
}

TEST_F(Tray, EveryEndOfAPressLetsTheTrayCoast) {
    struct Case {
        std::string name;
        std::function<void(TrayFixture&)> end;
    };
    const std::vector<Case> cases = {
        {"release on the tray", [](TrayFixture& f) { f.up(279); }},
        {"pointer moves off the tray", [](TrayFixture& f) { f.move(320, 500); }},
        {"release on the scene off the tray", [](TrayFixture& f) { f.up(320, 500); }},
        {"pointer leaves the window", [](TrayFixture& f) { f.rt.input().pointerLeave(); }},
        {"scene's own release",
         [](TrayFixture& f) {
             platform::Event e(platform::events::MOUSE_UP, true);
             f.scene->dispatchEvent(e);
         }},
        {"scene's roll-out",
         [](TrayFixture& f) {
             platform::Event e(platform::events::ROLL_OUT);
             f.scene->dispatchEvent(e);
         }},
        {"stage's pointer-left event",
         [](TrayFixture& f) {
             platform::Event e(platform::events::MOUSE_LEAVE);
             f.rt.stage().dispatchEvent(e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        f.build();
        f.down(300);
        f.move(289);
        f.move(279);  // x 299, velocity -10
        ASSERT_EQ(f.scroll->mouseDownFlg, 3);
        c.end(f);
        EXPECT_EQ(f.scroll->mouseDownFlg, 0);
        f.scroll->play_loop();
        EXPECT_NEAR(f.trayX(), 299 - 9.2, 1e-9);
    }
}

TEST_F(Tray, NothingCallsIntoAScrollerRemovedDuringADrag) {
    struct Case {
        std::string name;
        std::function<void(TrayFixture&)> remove;  // null: an earlier scene listener of the release
    };
    const std::vector<Case> cases = {
        {"_remove", [](TrayFixture& f) { f.scroll->_remove(); }},
        {"destroyed", [](TrayFixture& f) { f.scroll.reset(); }},
        {"destroyed by the scene during the release", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        if (!c.remove)
            f.scene->addEventListener(platform::events::MOUSE_UP,
                                      [&f](platform::Event&) { f.scroll.reset(); });
        f.build();
        f.down(300);
        f.move(289);
        f.move(279);
        const double x = f.trayX();
        if (c.remove)
            c.remove(f);
        else
            f.up(279);
        // Whatever follows reaches nothing of the scroller.
        f.move(250);
        f.move(200);
        f.up(200);
        f.down(300);
        f.move(100);
        f.rt.input().pointerLeave();
        platform::Event up(platform::events::MOUSE_UP, true);
        f.scene->dispatchEvent(up);
        EXPECT_DOUBLE_EQ(f.trayX(), x);
        EXPECT_FALSE(f.clicks->hitCheck(f.container));
        EXPECT_FALSE(f.clicks->hitCheck(f.bar));
        EXPECT_FALSE(f.clicks->hitCheck(f.left));
        EXPECT_FALSE(f.clicks->hitCheck(f.right));
        EXPECT_FALSE(f.rt.stage().hasEventListener(platform::events::MOUSE_LEAVE));
        EXPECT_FALSE(f.scene->hasEventListener(platform::events::ROLL_OUT));
        EXPECT_EQ(f.container->hitArea, f.area);
        if (f.scroll) {
            // Removed but still held: its frame step does nothing.
            f.scroll->play_loop();
            EXPECT_DOUBLE_EQ(f.trayX(), x);
            EXPECT_TRUE(f.scroll->containsObject.empty());
        }
    }
}

TEST_F(Tray, CullingHidesClipsMoreThanTheirWidthOutsideTheView) {
    struct Case {
        std::string name;
        double stageX;  // where the child's origin stands (container at 320)
        std::string childName;
        bool isClip;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"in the view", 320, "a", true, true},
        {"exactly one width beyond the right edge", 740, "a", true, true},
        {"one pixel further right", 741, "a", true, false},
        {"exactly one width before the left edge", -100, "a", true, true},
        {"one pixel further left", -101, "a", true, false},
        {"_area far away", 3000, "_area", true, true},
        {"not a clip, far away", 3000, "a", false, true},
    };
    TrayFixture f;
    f.build();
    f.scroll->_stop();
    std::vector<std::shared_ptr<platform::DisplayObject>> items;
    for (const auto& c : cases) {
        std::shared_ptr<platform::DisplayObject> o;
        if (c.isClip)
            o = rect(-50, -10, 100, 20, c.childName);
        else
            o = rect<platform::Sprite>(-50, -10, 100, 20, c.childName);
        ASSERT_TRUE(f.scroll->_entry_free(o, 20, c.stageX - 320, 5)) << c.name;
        items.push_back(o);
    }
    // A clip added behind the scroller's back joins the list at the next pass.
    auto late = rect(-50, -10, 100, 20, "late");
    late->x = -2000;
    f.container->addChild(late);
    f.container->x = 320;
    f.scroll->TargetMementoY = 0;  // the build's own pass stood at 320 as well
    f.scroll->_visibleCheck();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(items[i]->visible, cases[i].expected) << cases[i].name;
    EXPECT_FALSE(late->visible);
    EXPECT_NE(std::find(f.scroll->containsObject.begin(), f.scroll->containsObject.end(), late),
              f.scroll->containsObject.end());
    EXPECT_EQ(f.scroll->containsObject.front(), f.area) << "rebuilt from every child";
    // A hidden clip that comes back into view is shown again.
    f.container->x = 320 - 421;
    f.scroll->_visibleCheck();
    EXPECT_TRUE(items[2]->visible);
}

TEST_F(Tray, MeterMarkerFollowsTheFraction) {
    struct Case {
        double fraction;
        double marker;
    };
    const std::vector<Case> cases = {{1, 120}, {0.75, 220}, {0.5, 320}, {0, 520}};
    build();
    for (const auto& c : cases) {
        scroll->OrderDepth(c.fraction);
        scroll->play_loop();
        EXPECT_NEAR(sign->x, c.marker, 1e-9) << c.fraction;
        EXPECT_NEAR(scroll->getNowPercent(), c.fraction, 1e-12);
    }
    // Out of range fractions are clamped on the track; a stopped scroller moves no marker.
    scroll->depthManagerH->synchroDepth(1.5);
    EXPECT_DOUBLE_EQ(sign->x, 120);
    scroll->depthManagerH->synchroDepth(-0.5);
    EXPECT_DOUBLE_EQ(sign->x, 520);
    scroll->_stop();
    scroll->depthManagerH->synchroDepth(0.5);
    EXPECT_DOUBLE_EQ(sign->x, 520);
}

// The meter's marker rests where it stands until a fraction other than the last one shown (0 at
// first) comes.
TEST_F(Tray, AFirstFractionOfZeroLeavesTheMarkerWhereItStands) {
    build();
    sign->x = 300;
    DepthManagerHorizontal meter(scroll.get(), sign, bar, clicks);
    meter.synchroDepth(0);
    EXPECT_DOUBLE_EQ(sign->x, 300);
    meter.synchroDepth(0.25);
    EXPECT_DOUBLE_EQ(sign->x, 420);
    meter.synchroDepth(0);
    EXPECT_DOUBLE_EQ(sign->x, 520);
}

// A drag on the track puts the marker under the finger, in the marker's own parent space, and
// scrolls the strip to the marker's fraction.
TEST_F(Tray, DraggingTheTrackScrollsToTheMarker) {
    build();
    // The meter in a holder shifted 50 px to the right.
    auto holder = std::make_shared<platform::MovieClip>();
    holder->x = 50;
    scene->addChild(holder);
    holder->addChild(bar);
    holder->addChild(sign);
    bar->mouseEnabled = true;
    scroll->toUseDepthMeter(sign, bar, left, right);
    struct Case {
        double stageX;
        double marker;    // in the holder
        double fraction;  // of the strip
    };
    // The track spans 150 to 590 on the stage; the marker's centre stays within 120 to 520.
    const std::vector<Case> cases = {
        {370, 320, 0.5},
        {270, 220, 0.75},
        {155, 120, 1},
        {585, 520, 0},
    };
    down(160, 1105);
    for (const auto& c : cases) {
        move(c.stageX, 1105);
        EXPECT_DOUBLE_EQ(sign->x, c.marker) << c.stageX;
        EXPECT_NEAR(trayX(), kMinX + kTravel * c.fraction, 1e-9) << c.stageX;
    }
    up(585, 1105);
    // A stopped scroller takes no drag.
    scroll->_stop();
    down(160, 1105);
    move(370, 1105);
    EXPECT_DOUBLE_EQ(sign->x, 520);
}

// set_rule fixes the lower limit for a rule's strip and leaves the measured travel; a rule
// above 0 shows only the listed clip at that index, and that one only inside the view.
TEST_F(Tray, RuleFixesTheLowerLimitAndShowsOnlyItsIndex) {
    struct Case {
        int rule;
        double minX;
        std::vector<bool> visible;  // strip (index 0), then items 1 to 3
    };
    const std::vector<Case> cases = {
        {0, -231.35, {true, true, true, false}},
        {1, -2266.9, {false, true, false, false}},
        {2, -231.35, {false, false, true, false}},
        {3, -231.35, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        TrayFixture f;
        f.build();
        std::vector<std::shared_ptr<platform::DisplayObject>> items{f.strip};
        for (double stageX : {100.0, 500.0, 2000.0}) {  // the last one lies outside the view
            auto o = rect(-50, -10, 100, 20, "item");
            ASSERT_TRUE(f.scroll->_entry_free(o, 20, stageX - 320, 5));
            items.push_back(o);
        }
        f.container->x = 320;
        f.scroll->set_rule(c.rule);
        EXPECT_EQ(f.scroll->rule_no, c.rule);
        EXPECT_DOUBLE_EQ(f.scroll->MIN_X, c.minX);
        // The last item reaches 1730 px right of the container's origin: travel 1730 - 320.
        EXPECT_DOUBLE_EQ(f.scroll->DISTANCE, 1410) << "the measured travel";
        f.scroll->TargetMementoY = 0;
        f.scroll->_visibleCheck();
        std::vector<bool> seen;
        for (const auto& o : items) seen.push_back(o->visible);
        EXPECT_EQ(seen, c.visible);
    }
}

TEST_F(Tray, ArrowsStepByOneTwentiethAndStopAtTheEnds) {
    struct Case {
        double from;
        bool up;
        double to;
    };
    const std::vector<Case> cases = {{0.5, true, 0.55}, {0.5, false, 0.45}, {0.97, true, 1},
                                     {1, true, 1},      {0.02, false, 0},   {0, false, 0}};
    build();
    platform::Event e;
    for (const auto& c : cases) {
        scroll->OrderDepth(c.from);
        if (c.up)
            scroll->depthManagerH->_scrollUp(e);
        else
            scroll->depthManagerH->_scrollDown(e);
        EXPECT_NEAR(trayX(), kMinX + kTravel * c.to, 1e-9) << c.from << (c.up ? " up" : " down");
    }
}

TEST_F(Tray, StripNoWiderThanTheViewNeverRestsElsewhere) {
    // Without the strip the contents are the view's width: no travel.
    area->mouseEnabled = false;
    container->hitArea = area;
    area->visible = false;
    mask->visible = false;
    container->mask = mask;
    scroll = std::make_unique<MyScrollHorizontal>(container, clicks);
    scroll->toUseDepthMeter(sign, bar, left, right);
    scroll->_start();
    EXPECT_DOUBLE_EQ(scroll->MIN_X, 320);
    EXPECT_DOUBLE_EQ(scroll->MAX_X, 320);
    EXPECT_DOUBLE_EQ(scroll->getNowPercent(), 1);
    scroll->play_loop();
    EXPECT_DOUBLE_EQ(sign->x, 120);  // the fraction 1, not a division by zero
    scroll->OrderDepth(0);
    EXPECT_DOUBLE_EQ(trayX(), 320);
    platform::Event e;
    scroll->depthManagerH->_scrollDown(e);
    EXPECT_DOUBLE_EQ(trayX(), 320);
    // A drag moves it; after the release it comes back and rests on its place.
    down(300);
    move(289);
    move(250);
    up(250);
    for (int i = 0; i < 40; ++i) scroll->play_loop();
    EXPECT_DOUBLE_EQ(trayX(), 320);
    EXPECT_DOUBLE_EQ(sign->x, 120);
}

TEST_F(Tray, RefusedEntriesReturnFalseAndChangeNothing) {
    build();
    auto spare = rect(0, 0, 10, 10, "spare");
    const std::vector<std::pair<std::string, std::shared_ptr<platform::DisplayObject>>> items = {
        {"null", nullptr},
        {"the container itself", container},
        {"an ancestor", scene},
        {"already listed", strip},
    };
    const std::vector<
        std::pair<std::string, std::function<bool(const std::shared_ptr<platform::DisplayObject>&)>>>
        ops = {
            {"_entry", [&](const auto& o) { return scroll->_entry(o, 50, 0, 7); }},
            {"_entry_y", [&](const auto& o) { return scroll->_entry_y(o, 50, 0, 7); }},
            {"_entry_free", [&](const auto& o) { return scroll->_entry_free(o, 50, 7, 9); }},
        };
    const auto list = scroll->containsObject;
    const auto heights = scroll->heightArray;
    const int children = container->numChildren();
    const double x = trayX(), stripX = strip->x;
    for (const auto& [opName, op] : ops)
        for (const auto& [itemName, item] : items) {
            SCOPED_TRACE(opName + " of " + itemName);
            EXPECT_FALSE(op(item));
            EXPECT_EQ(scroll->containsObject, list);
            EXPECT_EQ(scroll->heightArray, heights);
            EXPECT_EQ(container->numChildren(), children);
            EXPECT_DOUBLE_EQ(scroll->MIN_X, kMinX);
            EXPECT_DOUBLE_EQ(scroll->MAX_X, kMaxX);
            EXPECT_DOUBLE_EQ(trayX(), x);
            EXPECT_DOUBLE_EQ(strip->x, stripX);
        }
    // An accepted entry is listed, placed and shows the far end.
    EXPECT_TRUE(scroll->_entry_free(spare, 10, 7, 9));
    EXPECT_EQ(spare->parent(), container);
    EXPECT_DOUBLE_EQ(spare->x, 7);
    EXPECT_DOUBLE_EQ(spare->y, 9);
    EXPECT_DOUBLE_EQ(trayX(), scroll->MIN_X);
}

}  // namespace

// The vertical scroller: the single-column layout, its own hit area, touches through that hit
// area without a scene above, culling against a list that is rebuilt from the children, the
// emptied container, extra drag handles, and the hit-area sprite itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/MyClickManager.h"
#include "platform/app/Runtime.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "play/DepthManager.h"
#include "play/DummySprite.h"
#include "play/MyScroll.h"
#include "tests/play_scroll/TrayFixture.h"

namespace {

using tray::rect;

// A column in a view from y 300 to 700 (the mask), the container at (320, 500) straight on the
// stage: no scene above it.
class Column : public ::testing::Test {
  protected:
    Column() {
        rt.stage().addChild(container);
        container->x = 320;
        container->y = 500;
        mask->x = 320;
        mask->y = 500;
        mask->visible = false;
        rt.stage().addChild(mask);
        container->mask = mask;
        scroll = std::make_unique<MyScroll>(container, clicks);
    }

    std::shared_ptr<platform::MovieClip> item(double h, const std::string& name) {
        return rect(-100, -h / 2, 200, h, name);
    }

    // Heights 100, 50, 30 (entered as 120) and 300 (entered with a negative height).
    void fill() {
        for (const auto& [own, given, name] : std::vector<std::tuple<double, double, std::string>>{
                 {100, 0, "a"}, {50, 0, "b"}, {30, 120, "c"}, {300, -5, "d"}}) {
            auto o = item(own, name);
            ASSERT_TRUE(scroll->_entry(o, given));
            items.push_back(o);
        }
    }

    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    std::shared_ptr<MyClickManager> clicks = std::make_shared<MyClickManager>();
    std::shared_ptr<platform::MovieClip> container = std::make_shared<platform::MovieClip>();
    std::shared_ptr<platform::MovieClip> mask = rect(-300, -200, 600, 400, "mask");
    std::unique_ptr<MyScroll> scroll;
    std::vector<std::shared_ptr<platform::MovieClip>> items;
};

TEST_F(Column, EntriesStackFromTheTopAndTheHitAreaCoversThem) {
    fill();
    const std::vector<double> ys = {50, 125, 210, 420};
    const std::vector<double> heights = {100, 50, 120, 300};
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_DOUBLE_EQ(items[i]->y, ys[i]) << items[i]->name;
    EXPECT_EQ(scroll->heightArray, heights);
    // The hit area: the contents' own rectangle, hidden, first among the children.
    ASSERT_TRUE(scroll->tgHitArea);
    EXPECT_EQ(container->hitArea, scroll->tgHitArea);
    EXPECT_EQ(container->getChildAt(0), scroll->tgHitArea);
    EXPECT_FALSE(scroll->tgHitArea->visible);
    EXPECT_EQ(scroll->tgHitArea->graphics.bounds(), (platform::Rectangle{-100, 0, 200, 570}));
    // Limits: the top on the view's top at MAX_Y, the bottom on its bottom at MIN_Y.
    container->y = 500;
    scroll->checkMySize();
    EXPECT_DOUBLE_EQ(scroll->MAX_Y, 300);
    EXPECT_DOUBLE_EQ(scroll->MIN_Y, 130);
    EXPECT_FALSE(scroll->isMinimum);
    // A least hit size taller than the contents raises the hit area.
    scroll->MIN_HIT_SIZE = 800;
    scroll->checkMySize();
    EXPECT_TRUE(scroll->isMinimum);
    EXPECT_DOUBLE_EQ(scroll->tgHitArea->graphics.bounds().height, 800);
    EXPECT_EQ(container->numChildren(), 5);  // one hit area, rebuilt in place
}

TEST_F(Column, TouchesThroughTheHitAreaAndTheStageLeaveEndThePress) {
    fill();
    scroll->_start();
    scroll->OrderDepth(1);
    ASSERT_DOUBLE_EQ(container->y, 300);
    // Between c (to 525) and d (from 570) only the hit area is under the pointer.
    rt.input().pointerDown(320, 550);
    ASSERT_EQ(scroll->mouseDownFlg, 1);
    rt.input().pointerMove(320, 539);
    EXPECT_DOUBLE_EQ(container->y, 289);
    EXPECT_EQ(scroll->mouseDownFlg, 3);
    rt.input().pointerLeave();
    EXPECT_EQ(scroll->mouseDownFlg, 0);
    scroll->play_loop();
    EXPECT_NEAR(container->y, 289 - 11 * 0.92, 1e-9);
}

TEST_F(Column, CullingRebuildsItsListWithoutTheHitArea) {
    fill();
    auto extra = item(100, "extra");
    extra->y = 1200;
    container->addChild(extra);
    struct Case {
        double containerY;
        std::vector<bool> visible;  // a, b, c, d, extra
    };
    const std::vector<Case> cases = {
        {300, {true, true, true, true, false}},
        {-300, {false, false, false, true, false}},
        {-700, {false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        container->y = c.containerY;
        scroll->_visibleCheck();
        std::vector<bool> seen;
        for (const auto& o : items) seen.push_back(o->visible);
        seen.push_back(extra->visible);
        EXPECT_EQ(seen, c.visible) << c.containerY;
    }
    EXPECT_EQ(scroll->containsObject.size(), 5u);
    for (const auto& o : scroll->containsObject) EXPECT_FALSE(std::dynamic_pointer_cast<DummySprite>(o));
    // Recorded heights survive the rebuild.
    EXPECT_EQ(scroll->heightArray, (std::vector<double>{100, 50, 120, 300, 0}));
}

TEST_F(Column, TwoColumnEntriesShareTheirRowWithTheEntryBefore) {
    struct Case {
        double own, given, x;
        double y;  // expected
    };
    // The caller places the odd entries in the second column.
    const std::vector<Case> cases = {
        {40, 0, 0, 20}, {40, 0, 150, 20}, {60, 0, 0, 70}, {60, 0, 150, 70}, {20, 0, 0, 110},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto o = item(cases[i].own, "e" + std::to_string(i));
        ASSERT_TRUE(scroll->_entry_y(o, cases[i].given, 0, cases[i].x));
        EXPECT_DOUBLE_EQ(o->y, cases[i].y) << i;
        EXPECT_DOUBLE_EQ(o->x, cases[i].x) << i;
    }
    // A first entry with a height of its own stands at minus that height.
    auto fresh = std::make_shared<platform::MovieClip>();
    rt.stage().addChild(fresh);
    MyScroll other(fresh, clicks);
    auto first = item(40, "first");
    ASSERT_TRUE(other._entry_y(first, 90));
    EXPECT_DOUBLE_EQ(first->y, -90);
}

TEST_F(Column, EmptiedContainerReusesItsSlotsFromTheTop) {
    fill();
    scroll->destroyContainer();
    for (const auto& o : items) EXPECT_FALSE(o->parent());
    EXPECT_EQ(scroll->containsObject.size(), 4u);
    EXPECT_TRUE(std::all_of(scroll->containsObject.begin(), scroll->containsObject.end(),
                            [](const auto& o) { return !o; }));
    EXPECT_EQ(scroll->MIN_Y, 0);
    EXPECT_EQ(scroll->MAX_Y, 0);
    auto again = item(60, "again");
    ASSERT_TRUE(scroll->_entry(again));
    EXPECT_EQ(scroll->containsObject[0], again);
    EXPECT_DOUBLE_EQ(again->y, 30);
}

TEST_F(Column, ExtraHandleDragsTheContentsUntilRemoved) {
    fill();
    scroll->_start();
    scroll->OrderDepth(1);
    auto handle = rect<platform::Sprite>(0, 0, 40, 40, "handle");
    handle->x = 580;
    handle->y = 400;
    rt.stage().addChild(handle);
    scroll->addRegistHandler(handle);
    scroll->addRegistHandler(handle);
    EXPECT_EQ(scroll->handlers.size(), 1u);
    rt.input().pointerDown(590, 410);
    rt.input().pointerMove(590, 425);
    EXPECT_DOUBLE_EQ(container->y, 315);
    rt.input().pointerUp(590, 425);
    scroll->_remove();
    EXPECT_FALSE(clicks->hitCheck(handle));
    EXPECT_FALSE(clicks->hitCheck(container));
    EXPECT_FALSE(container->hitArea);  // its own hit area went with it
    EXPECT_TRUE(scroll->handlers.empty());
}

// The vertical meter: a track from y 100 to 540 and a 40 px high marker, both in a holder 50 px
// down the stage, so the marker's centre runs from 120 (fraction 1, the top of the contents) to 520.
class ColumnMeter : public Column {
  protected:
    ColumnMeter() {
        holder->y = 50;
        rt.stage().addChild(holder);
        track->x = 600;
        track->y = 100;
        marker->x = 605;
        marker->y = 300;
        holder->addChild(track);
        holder->addChild(marker);
    }
    std::shared_ptr<platform::MovieClip> holder = std::make_shared<platform::MovieClip>();
    std::shared_ptr<platform::MovieClip> track = rect(0, 0, 10, 440, "track");
    std::shared_ptr<platform::MovieClip> marker = rect(-10, -20, 20, 40, "marker");
};

TEST_F(ColumnMeter, MarkerShowsTheFractionFromTheTopOfTheTrack) {
    fill();
    scroll->_start();
    scroll->toUseDepthMeter(marker, track);
    auto& meter = *scroll->depthManager;
    EXPECT_FALSE(marker->mouseEnabled);
    // Nothing shown yet: a first fraction of 0 leaves the marker where it stands.
    meter.synchroDepth(0);
    EXPECT_DOUBLE_EQ(marker->y, 300);
    struct Case {
        double fraction;
        double y;
    };
    for (const Case& c : {Case{1, 120}, Case{0.75, 220}, Case{0.5, 320}, Case{0, 520}}) {
        scroll->OrderDepth(c.fraction);
        scroll->play_loop();
        EXPECT_DOUBLE_EQ(marker->y, c.y) << c.fraction;
    }
    meter.synchroDepth(1.5);
    EXPECT_DOUBLE_EQ(marker->y, 120);
    meter.synchroDepth(-0.5);
    EXPECT_DOUBLE_EQ(marker->y, 520);
}

// A drag on the track puts the marker under the finger, in the track's parent space, and scrolls
// the column (limits 130 to 300) to the marker's fraction.
TEST_F(ColumnMeter, DraggingTheTrackScrollsToTheMarker) {
    fill();
    scroll->_start();
    scroll->toUseDepthMeter(marker, track);
    struct Case {
        double stageY;
        double markerY;
        double containerY;
    };
    rt.input().pointerDown(605, 160);
    for (const Case& c :
         {Case{370, 320, 215}, Case{270, 220, 257.5}, Case{155, 120, 300}, Case{585, 520, 130}}) {
        rt.input().pointerMove(605, c.stageY);
        EXPECT_DOUBLE_EQ(marker->y, c.markerY) << c.stageY;
        EXPECT_NEAR(container->y, c.containerY, 1e-9) << c.stageY;
    }
    rt.input().pointerUp(605, 585);
}

TEST(DummySprite, StandsInAsHitAreaAndClearsOnlyItself) {
    struct Case {
        std::string name;
        bool replacedMeanwhile;
    };
    for (const Case& c : {Case{"still the hit area", false}, Case{"replaced meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<platform::MovieClip>();
        owner->addChild(std::make_shared<platform::Sprite>());
        auto d = std::make_shared<DummySprite>();
        d->_start(owner);
        EXPECT_EQ(owner->getChildAt(0), d);
        EXPECT_EQ(owner->hitArea, d);
        EXPECT_FALSE(d->visible);
        EXPECT_EQ(d->graphics.bounds(), (platform::Rectangle{-100, -100, 840, 1160}));
        auto other = std::make_shared<platform::Sprite>();
        if (c.replacedMeanwhile) owner->hitArea = other;
        d->_remove();
        EXPECT_FALSE(d->parent());
        EXPECT_TRUE(d->graphics.empty());
        EXPECT_EQ(owner->hitArea, c.replacedMeanwhile ? other : nullptr);
        d->_remove();  // without a parent: nothing
    }
}

}  // namespace

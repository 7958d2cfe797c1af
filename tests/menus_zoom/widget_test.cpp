// The pinch-zoom widget driven by touch points through the runtime's input.
#include <gtest/gtest.h>

#include <vector>

#include "menus/MatrixHelper.h"
#include "platform/display/EventType.h"
#include "tests/menus_zoom/ZoomFixture.h"

namespace zoom {
namespace {

using platform::Point;
// Bounds rounding error where scales are multiplied step by step; points mapped through the
// widget's matrix are mostly checked with the looser 1e-6.
constexpr double kEps = 1e-9;

// --- Re-parenting ------------------------------------------------------------------------------

TEST_F(ZoomFixture, InitializeTakesThePicturesPlaceAndKeepsItsTransform) {
    // The widget replaces the picture at index 1, so the drawing order below, picture, above holds
    // and the scene still has three children.
    ASSERT_EQ(widget->parent(), scene);
    EXPECT_EQ(scene->getChildIndex(widget), 1);
    EXPECT_EQ(scene->getChildAt(0), below);
    EXPECT_EQ(scene->getChildAt(2), above);
    EXPECT_EQ(scene->numChildren(), 3);
    ASSERT_EQ(widget->numChildren(), 1);
    EXPECT_EQ(widget->getChildAt(0), picture);
    EXPECT_EQ(picture->x, 320);
    EXPECT_EQ(picture->y, 560);
    // The widget starts as the identity and the picture keeps its own x and y, so nothing moves on
    // screen: the left edge stays at 320 - 500 = -180 and the top at 560 - 800 = -240.
    EXPECT_EQ(widget->transformMatrix(), platform::Matrix{});
    EXPECT_EQ(picture->getBounds(nullptr), (platform::Rectangle{-180, -240, 1000, 1600}));
    EXPECT_EQ(widget->objectRect(), kPictureRect);
}

// Scale and position must stay on the target and not move into the widget; here the 100 x 50 box
// covers 50 x 100 at (40, -30) before and after.
TEST(ZoomInitialize, ScaledTargetAndTargetWithoutParent) {
    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    auto holder = std::make_shared<platform::Sprite>();
    rt.stage().addChild(holder);
    auto only = box(0, 0, 100, 50);
    only->x = 40;
    only->y = -30;
    only->scaleX = 0.5;
    only->scaleY = 2;
    holder->addChild(only);
    const auto before = only->getBounds(nullptr);

    auto widget = std::make_shared<MyMultiDraggable>();
    // Unlike the fixture, this test does not set the input mode itself, so the stage must be in
    // touch-point mode by the time a widget exists.
    EXPECT_EQ(rt.stage().multitouchInputMode, platform::Stage::MultitouchMode::TouchPoint);
    widget->_initialize(only, {0, 0, 100, 50});
    EXPECT_EQ(holder->getChildIndex(widget), 0);
    EXPECT_EQ(only->parent(), widget);
    EXPECT_EQ(only->transformMatrix(), (platform::Matrix{0.5, 0, 0, 2, 40, -30}));
    EXPECT_EQ(only->getBounds(nullptr), before);

    // A target with no parent is still adopted, but there is no place to take, so the widget ends
    // up without a parent too.
    auto loose = box(0, 0, 10, 10);
    auto other = std::make_shared<MyMultiDraggable>();
    other->_initialize(loose, {0, 0, 10, 10});
    EXPECT_EQ(other->parent(), nullptr);
    EXPECT_EQ(loose->parent(), other);
}

// --- Pinch -------------------------------------------------------------------------------------

struct PinchCase {
    const char* name;
    double cx, cy;
    std::vector<double> distances;  // begin distance, then one move event each
    // Expected scale after the last move. An event multiplies the scale by 1 + change / 100, where
    // the change is the growth of the finger distance in pixels, and the result is held within the
    // OVER limits.
    double scale;
    bool fixedIntoBounds = false;  // shrunk below the view: moved inside the bounds at once
};

class PinchTest : public ZoomFixture, public ::testing::WithParamInterface<PinchCase> {};

// Checks the scale, the marks and the pivot after a whole pinch, with the fingers still down and
// no frame run, so the move events alone must produce the result.
TEST_P(PinchTest, ScalesPerMoveEventAboutTheFingersCentre) {
    const PinchCase& c = GetParam();
    pinchSequence(c.cx, c.cy, c.distances);
    EXPECT_NEAR(widget->scaleX, c.scale, kEps);
    EXPECT_NEAR(widget->scaleY, c.scale, kEps);
    EXPECT_TRUE(widget->isZoom());
    EXPECT_FALSE(widget->isMove());
    // A zero slide means that no edge breaks the view bounds. Being moved into the bounds may
    // shift the picture off the pivot, so the pivot checks are left out for these cases.
    if (c.fixedIntoBounds) {
        EXPECT_NEAR(widget->getSlideX(), 0, kEps);
        EXPECT_NEAR(widget->getSlideY(), 0, kEps);
        return;
    }
    // The widget point that lay under the fingers' midpoint at touch-down is still under it.
    Point pivot = widget->localToGlobal(widget->center());
    EXPECT_NEAR(pivot.x, c.cx, 1e-6);
    EXPECT_NEAR(pivot.y, c.cy, 1e-6);
    // Scaling by s about (cx, cy) from the identity gives x = cx - s * cx: at 1.1 about (320, 560)
    // the widget stands at (-32, -56).
    EXPECT_NEAR(widget->x, c.cx - c.scale * c.cx, 1e-6);
    EXPECT_NEAR(widget->y, c.cy - c.scale * c.cy, 1e-6);
}

// A change of 2 px or less is dropped, yet it still moves the reference distance: in
// smallThenLarge the step from 202 to 212 counts as 10 and gives 1.1, not 1.12. For the upper
// limit, 200 to 300 doubles the scale to 2, and 300 to 400 would make it 4 but is held at 3.
INSTANTIATE_TEST_SUITE_P(
    Steps, PinchTest,
    ::testing::Values(PinchCase{"apart10", 320, 560, {200, 210}, 1.1},
                      PinchCase{"together10", 320, 560, {200, 190}, 0.9},
                      PinchCase{"apart3", 100, 300, {200, 203}, 1.03},
                      PinchCase{"apart2Dropped", 320, 560, {200, 202}, 1},
                      PinchCase{"together2Dropped", 320, 560, {200, 198}, 1},
                      PinchCase{"twoPxStepsNeverAccumulate", 320, 560, {200, 202, 204, 206, 208, 210}, 1},
                      PinchCase{"oneStepPerEvent", 500, 700, {200, 210, 220}, 1.1 * 1.1},
                      PinchCase{"smallThenLarge", 320, 560, {200, 202, 212}, 1.1},
                      PinchCase{"firstMoveOnlyTakesTheReference", 320, 560, {200}, 1},
                      PinchCase{"heldAtMaxOver", 320, 560, {200, 300, 400, 500}, 3},
                      PinchCase{"heldAtMinOver", 320, 560, {300, 100}, 0.303, true},
                      PinchCase{"fingersCrossingStayAtMinOver", 320, 560, {400, 200, 50}, 0.303, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Input queued between frames must not be merged into its last position: three steps of 10 px give
// 1.331, while a single step of 30 px would give 1.3. Finger 1 stands at x = 220, hence 220 + d
// for finger 2.
TEST_F(ZoomFixture, MoveEventsQueuedInOneFrameEachMakeAStep) {
    pinchBegin(320, 560, 200);
    pinchTo(200);
    for (double d : {210.0, 220.0, 230.0})
        rt.queueInput([this, d](platform::InputDispatcher& in) { in.touchMove(2, 220 + d, 560, false); });
    rt.tick();
    EXPECT_NEAR(widget->scale(), 1.1 * 1.1 * 1.1, kEps);
}

TEST_F(ZoomFixture, TwoFingersMovingTogetherDoNotPan) {
    pinchBegin(320, 560, 200);
    // Finger by finger, 1 px at a time: the distance never changes by more than 2 px.
    for (int k = 1; k <= 40; ++k) {
        move(1, 220, 560 + k);
        move(2, 420, 560 + k);
    }
    // No movement results, as one finger being 1 px ahead changes the distance of 200 by only
    // about 0.0025. The zoom mark is set all the same, since it tells of a two-finger gesture and
    // not of a changed scale.
    EXPECT_EQ(widget->transformMatrix(), platform::Matrix{});
    EXPECT_TRUE(widget->isZoom());
}

// The finger that stays down does not turn into a one-finger drag: it is no longer held, so its
// later moves change nothing until a new touch begins.
TEST_F(ZoomFixture, LiftingOneOfTwoFingersEndsTheGesture) {
    pinchBegin(320, 560, 200);
    pinchTo(200);
    pinchTo(220);
    end(1, 220, 560);
    const auto after = widget->transformMatrix();
    move(2, 600, 900);
    EXPECT_EQ(widget->transformMatrix(), after);
    EXPECT_TRUE(widget->heldTouches().empty());
}

// --- One-finger drag and bounds ----------------------------------------------------------------

TEST_F(ZoomFixture, DragIsHeldAtTheBoundAndFollowsAgainOnTheWayBack) {
    // With the animation off, each move is held at the bound at once, instead of sliding back
    // after the release.
    widget->isOverMovingBoundAnimation = false;
    begin(0, 320, 560);
    move(0, 300, 580);
    EXPECT_EQ(widget->x, -20);
    EXPECT_EQ(widget->y, 20);
    EXPECT_TRUE(widget->isMove());
    EXPECT_FALSE(widget->isZoom());
    move(0, 420, 560);  // left edge would be at -80: held at -120
    EXPECT_EQ(widget->x, 60);
    // The drag follows the finger's whole travel from its start, not the sum of the held steps:
    // 380 - 320 = 60 is just where the bound holds the widget. The 40 px of overshoot must be
    // taken back before the picture moves again.
    move(0, 380, 560);  // the finger came back to where the edge sits on the bound
    EXPECT_EQ(widget->x, 60);
    move(0, 340, 560);
    EXPECT_EQ(widget->x, 20);
    move(0, 320, 100);  // bottom edge would be at 900: held at 1220
    EXPECT_EQ(widget->y, -140);
}

struct SlideCase {
    const char* name;
    double dx, dy;      // finger travel
    // The widget position at which the offending edge sits on its bound, worked out for scale 1.
    double endX, endY;  // where the slide lands
};

class SlideTest : public ZoomFixture, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, ReleasedPastTheBoundsSlidesBackInExactlyFiveFrames) {
    const SlideCase& c = GetParam();
    // With the animation on, the picture follows the finger past the bounds and is brought back
    // only by the frames after the release.
    widget->isOverMovingBoundAnimation = true;
    begin(0, 320, 560);
    move(0, 320 + c.dx, 560 + c.dy);
    ASSERT_EQ(widget->x, c.dx);  // not held while touched
    ASSERT_EQ(widget->y, c.dy);
    widget->play_loop();  // nothing settles while touched
    ASSERT_EQ(widget->x, c.dx);
    end(0, 320 + c.dx, 560 + c.dy);
    // Clears the drag's own marks, so that the move mark read in the next frame can only come from
    // the slide.
    widget->flgReset();

    EXPECT_TRUE(frame().move);  // the slide is set up: no motion yet
    EXPECT_EQ(widget->x, c.dx);
    // The slide is linear, a fifth of the way per frame: for "right" x goes 100, 92, 84, 76, 68,
    // 60.
    for (int k = 1; k <= 5; ++k) {
        frame();
        EXPECT_NEAR(widget->x, c.dx + (c.endX - c.dx) * k / 5, 1e-9) << "frame " << k;
        EXPECT_NEAR(widget->y, c.dy + (c.endY - c.dy) * k / 5, 1e-9) << "frame " << k;
    }
    EXPECT_FALSE(widget->isSettling());
    frame();
    EXPECT_NEAR(widget->x, c.endX, 1e-9);
    EXPECT_NEAR(widget->y, c.endY, 1e-9);
    EXPECT_NEAR(widget->getSlideX(), 0, 1e-9);
    EXPECT_NEAR(widget->getSlideY(), 0, 1e-9);
}

// Bound minus picture edge gives the landing place: left -120 + 180 = 60, bottom 1220 - 1360 =
// -140, right 760 - 820 = -60, top -100 + 240 = 140.
INSTANTIATE_TEST_SUITE_P(Bounds, SlideTest,
                         ::testing::Values(SlideCase{"right", 100, 0, 60, 0},
                                           SlideCase{"up", 0, -200, 0, -140},
                                           SlideCase{"leftAndDown", -300, 300, -60, 140}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule turns round with size: a picture larger than the view must cover it, a smaller one must
// not stick out of it.
TEST_F(ZoomFixture, SmallPictureIsSlidInsideTheView) {
    // At scale 0.5 the picture (500 x 800) is smaller than the view and must lie inside it.
    widget->scaleX = widget->scaleY = 0.5;
    widget->x = -200;  // left edge at -290
    widget->y = 600;   // bottom edge at 1280
    // The slide is the correction still needed, not a position: from -290 to -120 is 170, and from
    // 1280 to 1220 is -60.
    EXPECT_NEAR(widget->getSlideX(), 170, kEps);
    EXPECT_NEAR(widget->getSlideY(), -60, kEps);
}

// --- Settling ----------------------------------------------------------------------------------

struct SettleCase {
    const char* name;
    // The limit the scale settles back to, and the lower one that a pinch may reach while the
    // fingers are down.
    double scaleMin, scaleMinOver;
    std::vector<double> distances;
    double pinched;
    // The scale after each frame following the release, ending on the limit itself.
    std::vector<double> sequence;
};

class SettleTest : public ZoomFixture, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, ReleasedScaleEasesBackIntoItsLimitsOncePerFrame) {
    const SettleCase& c = GetParam();
    widget->SCALE_MIN = c.scaleMin;
    widget->SCALE_MIN_OVER = c.scaleMinOver;
    pinchSequence(200, 400, c.distances);
    ASSERT_NEAR(widget->scale(), c.pinched, kEps);
    widget->play_loop();  // still touched: nothing
    ASSERT_NEAR(widget->scale(), c.pinched, kEps);
    // Lifting one finger ends the whole gesture, which is enough for the settling to begin.
    end(2, 0, 0);
    widget->flgReset();

    // The pinch was centred on (200, 400), so a settling that wrongly kept the pinch's pivot would
    // show here. The "up" case is left out of the check below, as at 0.8 the picture is 800 wide
    // against a view of 880 and may slide.
    const Point underCentre = widget->globalToLocal(MyMultiDraggable::kSettlePoint);
    for (std::size_t k = 0; k < c.sequence.size(); ++k) {
        Marks m = frame();
        EXPECT_NEAR(widget->scaleX, c.sequence[k], kEps) << "frame " << k + 1;
        EXPECT_NEAR(widget->scaleY, c.sequence[k], kEps) << "frame " << k + 1;
        EXPECT_TRUE(m.zoom) << "frame " << k + 1;
        // The picture covers the view at these scales, so no slide moves it off the settle point.
        if (c.name == std::string("down")) {
            Point p = widget->localToGlobal(underCentre);
            EXPECT_NEAR(p.x, 320, 1e-6);
            EXPECT_NEAR(p.y, 560, 1e-6);
        }
    }
    const double last = c.sequence.back();
    // Eight frames also leave time for a slide, which takes one frame to set up and five to run.
    for (int k = 0; k < 8; ++k) frame();
    EXPECT_NEAR(widget->scale(), last, kEps);
    EXPECT_FALSE(widget->isSettling());
    EXPECT_FALSE(frame().zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SettleTest,
    ::testing::Values(SettleCase{"down", 0.303, 0.303, {200, 300, 400}, 3, {2.7, 2.43, 2.187, 2}},
                      SettleCase{"up", 0.8, 0.6, {200, 160}, 0.6, {0.66, 0.726, 0.7986, 0.8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomFixture, SettlingPausesWhileTouchedAndMomentClearCancelsIt) {
    pinchSequence(320, 560, {200, 300, 400});
    end(1, 0, 0);
    frame();
    EXPECT_NEAR(widget->scale(), 2.7, kEps);
    begin(0, 320, 560);  // a new touch pauses the settling
    frame();
    EXPECT_NEAR(widget->scale(), 2.7, kEps);
    end(0, 320, 560);  // and a release resumes it
    frame();
    EXPECT_NEAR(widget->scale(), 2.43, kEps);
    // Drops the pending settling for good, which leaves the scale at 2.43, above the limit of 2.
    widget->moment_clear();
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(frame().zoom);
    EXPECT_NEAR(widget->scale(), 2.43, kEps);
}

// --- Stopped, unknown touches, listeners -------------------------------------------------------

TEST_F(ZoomFixture, WhileStoppedTouchesNeitherMoveNorSettle) {
    pinchSequence(320, 560, {200, 300, 400});
    // Stopping in the middle of a gesture forgets both fingers without an end event, but keeps the
    // scale and the settling still owed.
    widget->_stop();
    EXPECT_TRUE(widget->heldTouches().empty());
    begin(0, 320, 560);
    move(0, 400, 700);
    end(0, 400, 700);
    for (int k = 0; k < 5; ++k) frame();
    EXPECT_NEAR(widget->scale(), 3, kEps);
    EXPECT_FALSE(widget->isZoom());
    // Started again, the zoom settle still pending from the pinch runs after the next release.
    widget->_start();
    begin(0, 320, 560);
    end(0, 320, 560);
    frame();
    EXPECT_NEAR(widget->scale(), 2.7, kEps);
}

TEST_F(ZoomFixture, TouchesThatAreNotHeldAreIgnored) {
    move(5, 400, 400);  // nothing held at all
    EXPECT_EQ(widget->transformMatrix(), platform::Matrix{});
    begin(1, 320, 560);
    // A finger that was never begun must neither join finger 1 as a pinch nor end its drag.
    move(7, 100, 100);
    end(7, 100, 100);
    EXPECT_EQ(widget->transformMatrix(), platform::Matrix{});
    EXPECT_FALSE(widget->isMove());
    ASSERT_EQ(widget->heldTouches(), std::vector<int>{1});
    move(1, 300, 560);  // the held one still drags
    EXPECT_EQ(widget->x, -20);
    // Counting the id twice would make one finger look like two and turn the drag into a pinch.
    begin(1, 300, 560);  // a repeated begin of a held id is not a second finger
    EXPECT_EQ(widget->heldTouches(), std::vector<int>{1});
}

TEST_F(ZoomFixture, MoveAndEndListenersLiveFromTheFirstBeginToTheEnd) {
    platform::Stage& stage = rt.stage();
    // The begin listener is there from the fixture's _start; the move and end listeners are added
    // only when a finger goes down.
    EXPECT_TRUE(stage.hasEventListener(platform::events::TOUCH_BEGIN));
    EXPECT_FALSE(stage.hasEventListener(platform::events::TOUCH_MOVE));
    begin(1, 100, 100);
    begin(2, 200, 100);
    EXPECT_TRUE(stage.hasEventListener(platform::events::TOUCH_MOVE));
    EXPECT_TRUE(stage.hasEventListener(platform::events::TOUCH_END));
    // One lifted finger ends the gesture, so both listeners go although finger 1 was never lifted.
    end(2, 200, 100);
    EXPECT_FALSE(stage.hasEventListener(platform::events::TOUCH_MOVE));
    EXPECT_FALSE(stage.hasEventListener(platform::events::TOUCH_END));

    begin(1, 100, 100);
    // Removal during a touch must take away all three listeners, the begin listener included, or
    // the next touch would drive the widget again.
    widget->_remove();
    for (const char* type :
         {platform::events::TOUCH_BEGIN, platform::events::TOUCH_MOVE, platform::events::TOUCH_END})
        EXPECT_FALSE(stage.hasEventListener(type)) << type;
    begin(3, 320, 560);
    move(3, 400, 560);
    EXPECT_EQ(widget->transformMatrix(), platform::Matrix{});
    EXPECT_TRUE(widget->heldTouches().empty());
}

// The widget is destroyed with a finger down, when all its listeners are on the stage. The scene's
// reference and the fixture's are both dropped; the late move and end must then find nothing to
// call.
TEST_F(ZoomFixture, DestroyedWidgetLeavesNoListener) {
    begin(1, 100, 100);
    scene->removeChildren();
    widget.reset();
    for (const char* type :
         {platform::events::TOUCH_BEGIN, platform::events::TOUCH_MOVE, platform::events::TOUCH_END})
        EXPECT_FALSE(rt.stage().hasEventListener(type)) << type;
    move(1, 200, 200);
    end(1, 200, 200);
}

// --- Matrix arithmetic -------------------------------------------------------------------------

TEST(MatrixHelperTest, SlideForOneFingerNoneForTwoAndBaseLines) {
    // The first and third points are one finger's old and new places, so the slide is (15 - 10, 10
    // - 20) = (5, -10). Empty second and fourth points mean that there is no other finger.
    MatrixHelper::TouchPoints one{Point{10, 20}, std::nullopt, Point{15, 10}, std::nullopt};
    auto slide = MatrixHelper::deltaMatrixArray(one);
    ASSERT_TRUE(slide);
    EXPECT_EQ(*slide, platform::Matrix::translation(5, -10));
    MatrixHelper::TouchPoints two{Point{0, 0}, Point{1, 1}, Point{2, 2}, Point{3, 3}};
    EXPECT_FALSE(MatrixHelper::deltaMatrixArray(two));
    EXPECT_FALSE(MatrixHelper::deltaMatrixArray({}));

    // A base line of zero length gives no matrix, so callers must check the result before using
    // it.
    EXPECT_FALSE(MatrixHelper::matrixFromBaseLine({4, 4}, {4, 4}, false));
    // The line's vector is (3, 4) and its first point becomes the translation. Without rotation
    // the x part alone, 3, is the scale, not the length 5; with rotation both parts enter the
    // matrix.
    EXPECT_EQ(*MatrixHelper::matrixFromBaseLine({1, 2}, {4, 6}, false), (platform::Matrix{3, 0, 0, 3, 1, 2}));
    EXPECT_EQ(*MatrixHelper::matrixFromBaseLine({1, 2}, {4, 6}, true), (platform::Matrix{3, 4, -4, 3, 1, 2}));
    // The last argument multiplies the scale: 3 * 2 = 6.
    EXPECT_EQ(*MatrixHelper::matrixFromBaseLine({0, 0}, {3, 4}, false, 2),
              (platform::Matrix{6, 0, 0, 6, 0, 0}));
    EXPECT_EQ(MatrixHelper::resetMatrix({7, 8}), platform::Matrix::translation(7, 8));
    auto item = box(0, 0, 1, 1);
    item->x = 12;
    item->y = -3;
    EXPECT_EQ(MatrixHelper::location(item.get()), (Point{12, -3}));
}

}  // namespace
}  // namespace zoom

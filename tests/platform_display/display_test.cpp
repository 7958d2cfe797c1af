// Display objects: transforms, bounds, sizes, hit tests, containers, stage events and vector shapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

// Builds small display trees and drawings in memory and checks the numbers, pointers and event
// order they report. A filled rectangle of known size is the usual content, so expected bounds can
// be worked out by hand from position, scale and rotation. Display tests start from a new runtime
// and an empty stage, container tests add a parent with three named children, and the drawing
// tests use a bare Graphics with no stage. Expected coordinates follow one order: a point is
// scaled, rotated, then moved by its object, and the result passes to the parent.
std::shared_ptr<Shape> box(double x, double y, double w, double h) {
    auto s = std::make_shared<Shape>();
    s->graphics.beginFill(0x336699);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

// The absolute tolerance is there for rotated content: sine and cosine of 90 degrees leave tiny
// remainders, so exact comparison would fail on correct results. The EXPECT form goes on after a
// mismatch, so one failure reports all four values.
void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// GoogleTest makes a new fixture object for each test, so no child, listener or frame rate set in
// one test is seen by the next.
class DisplayTest : public ::testing::Test {
  protected:
    // Declared before the stage, so it is constructed first and destroyed after the stage member.
    // Keep this order when adding members that need a current runtime.
    Runtime runtime;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
};

// --- transforms -------------------------------------------------------------------------------

TEST_F(DisplayTest, LocalToGlobalGoesThroughEveryAncestorAndBack) {
    auto parent = std::make_shared<Sprite>();
    parent->x = 100;
    parent->y = 50;
    parent->scaleX = parent->scaleY = 2;
    auto child = std::make_shared<Sprite>();
    child->x = 10;
    child->y = 10;
    child->rotation = 90;
    parent->addChild(child);
    stage->addChild(parent);

    Point g = child->localToGlobal({1, 0});  // rotated to (10, 11), then scaled and moved
    // x = 100 + 2 * 10 = 120 and y = 50 + 2 * 11 = 72. The parent's scale acts on the child's
    // offset as well as on the rotated point, and the parent's position is added last.
    EXPECT_NEAR(g.x, 120, 1e-9);
    EXPECT_NEAR(g.y, 72, 1e-9);
    // The way back has to undo the steps in reverse order, parent first. Getting (1, 0) again
    // shows that both directions use the same chain of transforms.
    Point back = child->globalToLocal(g);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    // Off the display list the topmost object's own transform still counts.
    auto loose = std::make_shared<Sprite>();
    loose->x = 7;
    auto inner = std::make_shared<Sprite>();
    inner->y = 3;
    loose->addChild(inner);
    // Exact comparison works here: with no rotation and whole numbers the sum (7 + 0, 0 + 3) has
    // no rounding.
    Point p = inner->localToGlobal({0, 0});
    EXPECT_EQ(p, (Point{7, 3}));
    // matrixTo maps into another object's local space.
    Point inParent = child->matrixTo(parent.get()).transformPoint({1, 0});
    EXPECT_NEAR(inParent.x, 10, 1e-9);
    EXPECT_NEAR(inParent.y, 11, 1e-9);
    // The two objects share no ancestor, so the mapping goes through global space: (120, 72) from
    // above, less the 7 by which the other object is shifted, gives (113, 72).
    Point inSibling = child->matrixTo(loose.get()).transformPoint({1, 0});
    EXPECT_NEAR(inSibling.x, 113, 1e-9);
    EXPECT_NEAR(inSibling.y, 72, 1e-9);
}

TEST_F(DisplayTest, SetTransformMatrixDecomposesIntoPositionScaleAndRotation) {
    struct Case {
        double x, y, sx, sy, rot;
    };
    // Each x scale in the table is positive and each angle lies within 180 degrees of zero. That
    // makes the split into scale and rotation unique, so the parts can be compared directly. A
    // negative y scale is allowed, since it carries the mirroring.
    const Case cases[] = {
        {0, 0, 1, 1, 0},     {5, -3, 2, 0.5, 0},     {1, 2, 1.5, 1.5, 30},
        {0, 0, 2, -1, -120}, {10, 10, 0.25, 3, 179},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rot);
        // The matrix made from known parts is the reference; the sprite then has to find the same
        // parts from the matrix alone.
        Matrix m = Matrix::compose(c.x, c.y, c.sx, c.sy, c.rot);
        Sprite s;
        s.setTransformMatrix(m);
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.y, c.y);
        EXPECT_NEAR(s.scaleX, c.sx, 1e-12);
        EXPECT_NEAR(s.scaleY, c.sy, 1e-12);
        EXPECT_NEAR(s.rotation, c.rot, 1e-9);
        // Composing again checks the four linear terms, which also catches a split whose parts
        // look plausible but do not multiply back to the same matrix.
        Matrix again = s.transformMatrix();
        EXPECT_NEAR(again.a, m.a, 1e-12);
        EXPECT_NEAR(again.b, m.b, 1e-12);
        EXPECT_NEAR(again.c, m.c, 1e-12);
        EXPECT_NEAR(again.d, m.d, 1e-12);
    }
    // A mirrored x scale comes back as a half turn with the y scale mirrored: the same matrix.
    Sprite mirrored;
    // With scale 2, a half turn and y scale -1, a = 2 * cos 180 = -2 and d = -1 * cos 180 = 1,
    // which are the terms given here.
    mirrored.setTransformMatrix({-2, 0, 0, 1, 0, 0});
    EXPECT_NEAR(mirrored.scaleX, 2, 1e-12);
    // 180 and -180 are the same angle, and rounding may yield either sign, so the size alone is
    // compared.
    EXPECT_NEAR(std::fabs(mirrored.rotation), 180, 1e-9);
    EXPECT_NEAR(mirrored.scaleY, -1, 1e-12);
}

// --- bounds and sizes -------------------------------------------------------------------------

TEST_F(DisplayTest, BoundsIncludeHiddenDescendantsInAnySpace) {
    auto holder = std::make_shared<Sprite>();
    holder->x = 100;
    holder->y = 200;
    auto visiblePart = box(0, 0, 10, 10);
    auto hiddenMask = box(0, 0, 20, 10);
    hiddenMask->x = -50;
    hiddenMask->y = -20;
    hiddenMask->visible = false;
    holder->addChild(visiblePart);
    holder->addChild(hiddenMask);
    stage->addChild(holder);

    // In the holder's own space the parts span x 0..10 and -50..-30, y 0..10 and -20..-10. Their
    // union runs from (-50, -20) to (10, 10), so 60 by 30. The holder's own position has no part
    // in it.
    expectRect(holder->getBounds(holder.get()), -50, -20, 60, 30);
    expectRect(holder->getBounds(stage.get()), 50, 180, 60, 30);
    // A null target gives the same result as the stage, which has no transform of its own here.
    expectRect(holder->getBounds(nullptr), 50, 180, 60, 30);
    expectRect(hiddenMask->getBounds(holder->parentRaw()), 50, 180, 20, 10);
    // The target here is a sibling, not an ancestor. Its offset is taken away: 0 - (-50) = 50 and
    // 0 - (-20) = 20.
    expectRect(visiblePart->getBounds(hiddenMask.get()), 50, 20, 10, 10);
    // Rotation: the transformed content's bounding box.
    holder->rotation = 90;
    // A quarter turn sends (x, y) to (-y, x), so the square's x range becomes -10..0 and its y
    // range 0..10. Adding the holder's position gives 90..100 and 200..210.
    expectRect(visiblePart->getBounds(stage.get()), 90, 200, 10, 10);
    // Nothing drawn: an empty rectangle at the object's origin.
    auto empty = std::make_shared<Sprite>();
    empty->x = 3;
    empty->y = 4;
    stage->addChild(empty);
    expectRect(empty->getBounds(stage.get()), 3, 4, 0, 0);
}

TEST_F(DisplayTest, WidthAndHeightAreBoundsInTheParentAndSettingThemRescales) {
    auto s = std::make_shared<Sprite>();
    auto content = box(-10, 0, 40, 20);
    s->addChild(content);
    s->x = 5;
    s->scaleX = 0.5;
    // The content is 40 wide and the x scale is 0.5, hence 20. The height is 20 because the y
    // scale is still 1.
    EXPECT_DOUBLE_EQ(s->width(), 20);
    EXPECT_DOUBLE_EQ(s->height(), 20);

    s->setWidth(64);  // grows about its own origin
    EXPECT_DOUBLE_EQ(s->scaleX, 64.0 / 40.0);
    EXPECT_DOUBLE_EQ(s->width(), 64);
    // Keeping x means the left edge moves instead: the content starts at -10, so with scale 1.6 it
    // lies at 5 - 16 = -11.
    EXPECT_DOUBLE_EQ(s->x, 5);
    s->setHeight(10);
    EXPECT_DOUBLE_EQ(s->scaleY, 0.5);

    // A mirrored object stays mirrored; a zero scale is recovered from the local size.
    s->scaleX = -1;
    // The current width is 40 whatever the sign of the scale. The request doubles it, so the
    // factor 2 is applied to -1 and the sign survives.
    s->setWidth(80);
    EXPECT_DOUBLE_EQ(s->scaleX, -2);
    s->scaleX = 0;
    // At scale 0 the current width is 0 and gives no ratio to work with. The local width of 40 is
    // used instead: 20 / 40 = 0.5.
    s->setWidth(20);
    EXPECT_DOUBLE_EQ(s->scaleX, 0.5);
    // Rotated: scaled so that the parent-space width gets the new size.
    s->scaleX = s->scaleY = 1;
    s->rotation = 45;
    double before = s->width();
    s->setWidth(before * 2);
    EXPECT_NEAR(s->scaleX, 2, 1e-12);

    // No size: no change.
    auto empty = std::make_shared<Sprite>();
    // A zero size must not reach a division, or the scale would become infinite and spoil later
    // transforms.
    empty->setWidth(100);
    EXPECT_DOUBLE_EQ(empty->scaleX, 1);
}

TEST_F(DisplayTest, HitTestPointByBoundsOrByShapeIgnoringVisibility) {
    auto holder = std::make_shared<Sprite>();
    holder->x = 100;
    stage->addChild(holder);
    auto disc = std::make_shared<Shape>();
    disc->graphics.beginFill(0xff0000);
    disc->graphics.drawCircle(0, 0, 10);
    holder->addChild(disc);

    struct Case {
        double x, y;
        bool byBounds, byShape;
    };
    // Points are in stage coordinates, and the disc's centre is at x = 100. The corner point is
    // 8.5 off on both axes, about 12.0 from the centre, so it is within the box but beyond radius
    // 10. The point (95, -5) is about 7.1 away and hits both ways.
    const Case cases[] = {
        {100, 0, true, true},       // centre
        {108.5, 8.5, true, false},  // corner of the box, outside the circle
        {95, -5, true, true},
        {111, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(holder->hitTestPoint(c.x, c.y, false), c.byBounds);
        EXPECT_EQ(holder->hitTestPoint(c.x, c.y, true), c.byShape);
    }
    disc->visible = false;
    // The precise test has to find the hidden disc too; if it skipped invisible children this
    // point would miss, as the disc is the holder's sole content.
    EXPECT_TRUE(holder->hitTestPoint(100, 0, true));
}

// --- containers -------------------------------------------------------------------------------

class ContainerTest : public DisplayTest {
  protected:
    // The children are added in name order, so a, b and c start at indexes 0, 1 and 2. The index
    // checks in the tests below count on this.
    void SetUp() override {
        DisplayTest::SetUp();
        for (const char* n : {"a", "b", "c"}) {
            auto s = std::make_shared<Sprite>();
            s->name = n;
            parent->addChild(s);
        }
    }
    // Lists names by index, which is bottom to top, so one comparison checks both membership and
    // stacking order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : parent->children()) out.push_back(c->name);
        return out;
    }
    std::shared_ptr<DisplayObject> child(const char* n) const { return parent->getChildByName(n); }
    // Unless a test puts it into another container, this is the sole owner of the parent;
    // resetting it then destroys the container.
    std::shared_ptr<Sprite> parent = std::make_shared<Sprite>();
};

TEST_F(ContainerTest, AddingAnExistingChildMovesItToTheTopAndReparentingLeavesTheOldParent) {
    auto a = child("a");
    EXPECT_EQ(parent->addChild(a), a);
    // The child is taken out before it is appended, so it appears once, not twice.
    EXPECT_THAT(names(), ElementsAre("b", "c", "a"));
    EXPECT_EQ(a->parent(), parent);

    auto other = std::make_shared<Sprite>();
    // Adding to a second container also takes the child out of the first. Without that, both would
    // list it while its parent pointer could name just one.
    other->addChild(a);
    EXPECT_THAT(names(), ElementsAre("b", "c"));
    EXPECT_EQ(a->parent(), other);
    EXPECT_EQ(other->numChildren(), 1);

    a->removeFromParent();
    EXPECT_EQ(a->parent(), nullptr);
    a->removeFromParent();  // without a parent: nothing
    EXPECT_EQ(other->numChildren(), 0);
}

TEST_F(ContainerTest, RefusesNullItselfItsAncestorsAndTheStage) {
    auto grand = std::make_shared<Sprite>();
    grand->addChild(parent);
    // Lookup returns the general display object type, which has to be cast before children can be
    // added.
    auto a = std::dynamic_pointer_cast<Sprite>(child("a"));
    EXPECT_EQ(a->addChild(nullptr), nullptr);
    EXPECT_EQ(a->addChild(a), nullptr);
    // The parent already contains this sprite. Accepting it would close a loop, and walks up or
    // down the tree would never end.
    EXPECT_EQ(a->addChild(parent), nullptr);
    EXPECT_EQ(a->addChildAt(grand, 0), nullptr);
    EXPECT_EQ(a->addChild(stage), nullptr);
    // A refusal must come before any change: the rejected objects keep their old parents and
    // order.
    EXPECT_EQ(grand->numChildren(), 1);
    EXPECT_EQ(parent->parent(), grand);
    EXPECT_THAT(names(), ElementsAre("a", "b", "c"));
}

TEST_F(ContainerTest, IndexOperations) {
    auto d = std::make_shared<Sprite>();
    d->name = "d";
    // With three children an insert may use indexes 0 to 3, where 3 means the end. So 4 is the
    // first index out of range.
    EXPECT_EQ(parent->addChildAt(d, 4), nullptr);  // out of range
    EXPECT_EQ(parent->addChildAt(d, -1), nullptr);
    EXPECT_EQ(d->parent(), nullptr);
    EXPECT_EQ(parent->addChildAt(d, 1), d);
    EXPECT_THAT(names(), ElementsAre("a", "d", "b", "c"));
    EXPECT_EQ(parent->getChildIndex(d), 1);
    EXPECT_EQ(parent->getChildAt(3), child("c"));
    EXPECT_EQ(parent->getChildAt(4), nullptr);
    EXPECT_EQ(parent->getChildIndex(std::make_shared<Sprite>()), -1);

    EXPECT_TRUE(parent->setChildIndex(d, 3));
    EXPECT_THAT(names(), ElementsAre("a", "b", "c", "d"));
    // Moving within the list has a tighter limit than inserting: four children allow 0 to 3, and 4
    // would be past the last place.
    EXPECT_FALSE(parent->setChildIndex(d, 4));
    EXPECT_EQ(parent->addChildAt(d, 0), d);  // already a child: moves within
    EXPECT_THAT(names(), ElementsAre("d", "a", "b", "c"));
    // The two swap places and the ones between stay: d, a, b, c becomes c, a, b, d.
    EXPECT_TRUE(parent->swapChildren(d, child("c")));
    EXPECT_THAT(names(), ElementsAre("c", "a", "b", "d"));

    EXPECT_EQ(parent->removeChildAt(1)->name, "a");
    EXPECT_EQ(parent->removeChild(std::make_shared<Sprite>()), nullptr);
    EXPECT_EQ(parent->getChildByName("a"), nullptr);
    // A container counts as containing itself, which matters to callers that use this as a test
    // for loops.
    EXPECT_TRUE(parent->contains(parent.get()));
    auto inner = std::make_shared<Sprite>();
    // Nested one level down, so the next check needs a search of the whole subtree and not just
    // the direct children.
    std::dynamic_pointer_cast<Sprite>(child("b"))->addChild(inner);
    EXPECT_TRUE(parent->contains(inner.get()));
    EXPECT_FALSE(inner->contains(parent.get()));

    // A copy of the list, which keeps the children alive after removal so that their parent
    // pointers can still be read.
    auto kept = parent->children();
    parent->removeChildren();
    EXPECT_EQ(parent->numChildren(), 0);
    for (const auto& c : kept) EXPECT_EQ(c->parent(), nullptr);
}

TEST_F(ContainerTest, StageEventsReachEveryObjectOfASubtreeThatJoinsOrLeaves) {
    std::vector<std::string> log;
    auto watch = [&](const std::shared_ptr<DisplayObject>& o) {
        // The listener holds a raw pointer because the object stores the listener. A shared
        // pointer captured here would make the object own itself and never be freed.
        DisplayObject* raw = o.get();
        o->addEventListener(events::ADDED_TO_STAGE, [&log, raw](Event& e) {
            EXPECT_EQ(e.target.get(), raw);
            EXPECT_FALSE(e.bubbles);
            log.push_back("+" + raw->name);
        });
        o->addEventListener(events::REMOVED_FROM_STAGE, [&log, raw](Event&) {
            EXPECT_EQ(raw->stage(), nullptr);  // sent once the object has left
            log.push_back("-" + raw->name);
        });
    };
    parent->name = "p";
    watch(parent);
    for (const auto& c : parent->children()) watch(c);
    auto holder = std::make_shared<Sprite>();

    holder->addChild(parent);  // off the list: nothing
    EXPECT_TRUE(log.empty());
    stage->addChild(holder);
    // A parent is told before its children, and children in index order. The holder joined as well
    // but is not watched, so it leaves no entry.
    EXPECT_THAT(log, ElementsAre("+p", "+a", "+b", "+c"));
    log.clear();
    stage->addChild(child("b"));  // moves within the list: leaves and joins again
    EXPECT_THAT(log, ElementsAre("-b", "+b"));
    log.clear();
    stage->removeChild(holder);
    // b is missing because it now sits directly on the stage and is no longer in the holder's
    // subtree.
    EXPECT_THAT(log, ElementsAre("-p", "-a", "-c"));
    log.clear();
    stage->removeChildren();
    EXPECT_THAT(log, ElementsAre("-b"));
}

TEST_F(ContainerTest, DestroyedContainerLeavesNoDanglingParent) {
    auto a = child("a");
    // Drops the last owner of the container while a is still held by the test. The child's link
    // back must be cleared by the container's destruction, or both checks below would read freed
    // memory.
    parent.reset();
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->parentRaw(), nullptr);
}

TEST_F(DisplayTest, FrameRateIsClampedToZeroToAThousand) {
    struct Case {
        double in, out;
    };
    // NaN fails every ordered comparison, so a plain minimum and maximum could let it through; it
    // is expected as 0. Infinity is just a very large rate and ends at the upper limit.
    const Case cases[] = {{30, 30},
                          {0, 0},
                          {24.5, 24.5},
                          {-5, 0},
                          {std::nan(""), 0},
                          {5000, 1000},
                          {std::numeric_limits<double>::infinity(), 1000}};
    for (const auto& c : cases) {
        stage->setFrameRate(c.in);
        EXPECT_EQ(stage->frameRate(), c.out) << c.in;
    }
}

// --- vector shapes ----------------------------------------------------------------------------

TEST(GraphicsTest, BoundsOfFiguresIncludeHalfTheStroke) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so a case can depend
        // on nothing but the Graphics passed in.
        void (*draw)(Graphics&);
        Rectangle bounds;
    };
    const Case cases[] = {
        {"rect",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRect(-100, -100, 840, 1160);
         },
         {-100, -100, 840, 1160}},
        {"negative size",
         [](Graphics& g) {
             g.beginFill(0);
             // The far corner is (10 - 10, 10 - 5) = (0, 5). The bounds are turned round to start
             // there with positive sizes.
             g.drawRect(10, 10, -10, -5);
         },
         {0, 5, 10, 5}},
        {"circle",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawCircle(5, 5, 5);
         },
         {0, 0, 10, 10}},
        {"ellipse",
         [](Graphics& g) {
             g.beginFill(0);
             // Takes the corner and size of the enclosing box, unlike the circle above, which
             // takes a centre and a radius.
             g.drawEllipse(1, 2, 30, 10);
         },
         {1, 2, 30, 10}},
        {"round rect",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawRoundRect(0, 0, 50, 20, 10, 10);
         },
         {0, 0, 50, 20}},
        {"stroked rect",
         [](Graphics& g) {
             g.lineStyle(4, 0);
             // A stroke of 4 lies half on each side of the outline, so each edge moves out by 2:
             // from -2 to 12 is 14.
             g.drawRect(0, 0, 10, 10);
         },
         {-2, -2, 14, 14}},
        {"polygon",
         [](Graphics& g) {
             g.beginFill(0);
             g.drawPolygon({{0, 0}, {10, 5}, {3, 8}});
         },
         {0, 0, 10, 8}},
        {"quadratic apex",
         [](Graphics& g) {
             g.beginFill(0);
             g.moveTo(0, 0);
             // The control point is not on the curve. Halfway along, y = 0.5 * 10 = 5, so the
             // height is 5; bounds taken from the control point would give 10.
             g.curveTo(5, 10, 10, 0);
         },
         {0, 0, 10, 5}},
        {"line only",
         [](Graphics& g) {
             g.lineStyle(2, 0);
             g.moveTo(0, 0);
             // Half the stroke is added past the two ends as well as to the sides: x runs from -1
             // to 11, y from -1 to 1.
             g.lineTo(10, 0);
         },
         {-1, -1, 12, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics g;
        c.draw(g);
        expectRect(g.bounds(), c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
    }
    Graphics none;
    EXPECT_TRUE(none.bounds().isEmpty());
    EXPECT_FALSE(none.hitTest(0, 0));
    // A move alone draws nothing; a stroke turned off adds no width.
    Graphics moves;
    moves.lineStyle(-1);
    moves.beginFill(0);
    // If this position counted, the bounds would stretch to (50, 50) instead of ending at the
    // rectangle.
    moves.moveTo(50, 50);
    moves.drawRect(0, 0, 4, 4);
    expectRect(moves.bounds(), 0, 0, 4, 4);
}

TEST(GraphicsTest, HitTestFollowsTheFilledAreaAndStrokes) {
    Graphics g;
    g.beginFill(0xffffff, 0);                // alpha 0 still hits
    g.drawRoundRect(0, 0, 100, 50, 40, 20);  // corner ellipse 40 x 20: radii 20 and 10
    g.endFill();
    g.lineStyle(4, 0x000000);
    g.moveTo(200, 0);
    g.lineTo(300, 0);
    struct Case {
        double x, y;
        bool hit;
    };
    // The top left corner ellipse is centred at (20, 10). For (1, 1), (19/20)^2 + (9/10)^2 is
    // about 1.71, above 1 and so cut off. For (8, 4), 0.6^2 + 0.6^2 = 0.72 is inside. The line of
    // width 4 reaches 2 to each side, so 1.5 hits and 3 misses.
    const Case cases[] = {
        {50, 25, true},    // middle
        {1, 1, false},     // cut-off corner
        {8, 4, true},      // inside the corner ellipse
        {2, 25, true},     // straight edge
        {101, 25, false},  // outside
        {250, 1.5, true},  // on the stroke
        {250, 3, false},   // beyond half the stroke width
        {150, 0, false},   // between the figures
    };
    for (const auto& c : cases) EXPECT_EQ(g.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // Non-zero winding: an inner figure drawn the same way does not cut a hole; separate fills
    // are separate areas.
    Graphics nested;
    nested.beginFill(0);
    nested.drawRect(0, 0, 30, 30);
    // Both rectangles wind the same way, so the count at (15, 15) is 2, which is not zero and
    // therefore filled. An even-odd rule would leave a hole there.
    nested.drawRect(10, 10, 10, 10);
    EXPECT_TRUE(nested.hitTest(15, 15));
    Graphics twoFills;
    twoFills.beginFill(0);
    twoFills.moveTo(0, 0);
    twoFills.lineTo(10, 0);
    twoFills.lineTo(10, 10);
    twoFills.beginFill(0);  // closes the first triangle; the next figure starts afresh
    twoFills.moveTo(20, 0);
    twoFills.lineTo(30, 0);
    twoFills.lineTo(30, 10);
    // The first triangle covers the points below its diagonal, where y is less than x: (9, 2) is
    // in and (1, 9) is out, although both lie within its bounding box. The last triangle has
    // neither a closing line nor an endFill, yet is hit as a closed area.
    EXPECT_TRUE(twoFills.hitTest(9, 2));
    EXPECT_FALSE(twoFills.hitTest(15, 2));
    EXPECT_TRUE(twoFills.hitTest(29, 2));
    EXPECT_FALSE(twoFills.hitTest(1, 9));
}

}  // namespace
}  // namespace platform

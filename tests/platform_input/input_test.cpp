// Pointer, touch-point and key delivery: hit testing, bubbling, roll-over/roll-out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/input/InputDispatcher.h"
#include "platform/input/Keyboard.h"

namespace platform {
namespace {

using ::testing::ElementsAre;

// A sprite filling (0, 0, w, h) of its own space, placed at (x, y) in parent.
std::shared_ptr<Sprite> rect(const std::string& name, double x, double y, double w, double h,
                             DisplayObjectContainer* parent) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    // The position is in the parent's space, so a button at (10, 10) in a panel at (100, 100)
    // starts at (110, 110) on the stage.
    s->x = x;
    s->y = y;
    // The fill gives the sprite an area to hit; a sprite with nothing drawn has none of its own.
    s->graphics.beginFill(0x808080);
    s->graphics.drawRect(0, 0, w, h);
    s->graphics.endFill();
    if (parent) parent->addChild(s);
    return s;
}

// Turns a missing hit into readable text, so a failed comparison prints a name instead of
// dereferencing null.
std::string nameOf(const std::shared_ptr<DisplayObject>& o) {
    return o ? o->name : "(none)";
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { stage->name = "stage"; }

    // Records "<object> <type>" for each listed type (objects are captured weakly, by address).
    void listen(DisplayObject& o, std::initializer_list<const char*> types) {
        // The listener is stored in the object it names. An owning pointer in it would form a
        // cycle and keep the object alive, which would break the test that expects removed objects
        // to be freed.
        DisplayObject* raw = &o;
        for (const char* type : types)
            o.addEventListener(type, [this, raw, type](Event&) { got.push_back(raw->name + " " + type); });
    }

    // Declared before input, which is built from it: members are initialized in the order of their
    // declaration.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    InputDispatcher input{stage};
    // What the listeners heard, in order. Tests clear it between steps.
    std::vector<std::string> got;
};

TEST_F(InputTest, PressBubblesFromTheInnermostHitThroughEachAncestorToTheStage) {
    auto panel = rect("panel", 100, 100, 200, 200, stage.get());
    auto button = rect("button", 10, 10, 50, 50, panel.get());
    // Writes both the object now handling the event and the one that was hit. The target stays the
    // same on the way up, while the local coordinates are recomputed for each handler.
    auto describe = [this](Event& e) {
        got.push_back(e.currentTarget->name + (e.phase == Event::Phase::Target ? " target " : " bubbling ") +
                      e.target->name + " at " + std::to_string(int(e.localX)) + "," +
                      std::to_string(int(e.localY)));
    };
    // The casts give the list a single element type, since it cannot be deduced from pointers to
    // different classes.
    for (DisplayObject* o :
         {static_cast<DisplayObject*>(button.get()), static_cast<DisplayObject*>(panel.get()),
          static_cast<DisplayObject*>(stage.get())})
        o->addEventListener(events::MOUSE_DOWN, describe);

    // The button starts at (110, 110) on the stage, so the press lands at (10, 20) in the button,
    // (20, 30) in the panel and (120, 130) on the stage.
    input.pointerDown(120, 130);
    EXPECT_THAT(got, ElementsAre("button target button at 10,20", "panel bubbling button at 20,30",
                                 "stage bubbling button at 120,130"));
    EXPECT_EQ(stage->mouseX, 120);
    EXPECT_EQ(stage->mouseY, 130);

    got.clear();
    input.pointerDown(500, 500);  // nothing hit: the stage is the target
    EXPECT_THAT(got, ElementsAre("stage target stage at 500,500"));

    got.clear();
    // Added after describe on the same object, so the panel's line is still written. Stopping the
    // event keeps it from the stage.
    panel->addEventListener(events::MOUSE_DOWN, [](Event& e) { e.stopPropagation(); });
    input.pointerDown(120, 130);
    EXPECT_THAT(got, ElementsAre("button target button at 10,20", "panel bubbling button at 20,30"));
}

// Each row builds a small scene on top of a and names the object that must be hit at (50, 50). A
// result of a means that the pointer passed through whatever the row added.
TEST_F(InputTest, HitTestRules) {
    // Each scene has "a" filling (0, 0, 100, 100) at the bottom; the pointer is at (50, 50).
    struct Case {
        const char* what;
        std::function<void(Stage&)> build;
        const char* target;
    };
    // Covers 40 to 60 on both axes, so it lies under the pointer and above a.
    auto top = [](Stage& s) { return rect("b", 40, 40, 20, 20, &s); };
    const Case cases[] = {
        {"topmost wins", [&](Stage& s) { top(s); }, "b"},
        {"hidden is never hit", [&](Stage& s) { top(s)->visible = false; }, "a"},
        {"hidden parent hides its subtree",
         [&](Stage& s) {
             auto p = std::make_shared<Sprite>();
             p->visible = false;
             s.addChild(p);
             rect("c", 0, 0, 100, 100, p.get());
         },
         "a"},
        {"alpha 0 is still hit", [&](Stage& s) { top(s)->alpha = 0; }, "b"},
        {"mouseEnabled false passes through", [&](Stage& s) { top(s)->mouseEnabled = false; }, "a"},
        {"mouseEnabled false container: its children are still targets",
         [&](Stage& s) {
             // Switching the container off does not switch off its children: d covers 45 to 55 and
             // is hit through it.
             auto c = rect("c", 0, 0, 100, 100, &s);
             c->mouseEnabled = false;
             rect("d", 45, 45, 10, 10, c.get());
         },
         "d"},
        {"mouseEnabled false container: its own content passes through",
         [&](Stage& s) {
             // Here d covers just 0 to 10 and misses the pointer. That leaves the container's own
             // fill, which is passed through.
             auto c = rect("c", 0, 0, 100, 100, &s);
             c->mouseEnabled = false;
             rect("d", 0, 0, 10, 10, c.get());
         },
         "a"},
        {"mouseChildren false takes its descendants' hits",
         [&](Stage& s) {
             // The container draws nothing, so the hit comes from d's area. d is itself disabled
             // for the mouse, yet its area still counts for c.
             auto c = std::make_shared<Sprite>();
             c->name = "c";
             c->mouseChildren = false;
             s.addChild(c);
             auto d = rect("d", 45, 45, 10, 10, c.get());
             d->mouseEnabled = false;
         },
         "c"},
        {"mouseChildren and mouseEnabled false: nothing inside is hit",
         [&](Stage& s) {
             // The hit would be handed up to c, but c takes none either, so neither its own fill
             // nor d stops the pointer.
             auto c = rect("c", 0, 0, 100, 100, &s);
             c->mouseChildren = false;
             c->mouseEnabled = false;
             rect("d", 45, 45, 10, 10, c.get());
         },
         "a"},
        {"hidden hitArea child stands in for its owner",
         [&](Stage& s) {
             // The owner has no drawing of its own. Its area is hidden but still decides the hit,
             // and the owner is reported, not the area.
             auto owner = std::make_shared<Sprite>();
             owner->name = "owner";
             s.addChild(owner);
             auto area = rect("area", 0, 0, 100, 100, owner.get());
             area->visible = false;
             owner->hitArea = area;
         },
         "owner"},
        {"hitArea elsewhere: it is no target itself",
         [&](Stage& s) {
             // The owner is drawn far from the pointer and its area is a sibling right under it.
             // The hit still goes to the owner.
             auto owner = rect("owner", 200, 200, 10, 10, &s);
             auto area = rect("area", 0, 0, 100, 100, &s);
             owner->hitArea = area;
         },
         "owner"},
        {"hitArea replaces the owner's own drawing",
         [&](Stage& s) {
             // The owner's drawing lies under the pointer, but with the area at 300 it no longer
             // counts.
             auto owner = rect("owner", 0, 0, 100, 100, &s);
             auto area = rect("area", 300, 300, 10, 10, owner.get());
             owner->hitArea = area;
         },
         "a"},
        {"hidden mask clips hits",
         [&](Stage& s) {
             auto b = top(s);
             // The mask ends at 45 and so excludes (50, 50), although b itself covers that point.
             auto m = rect("m", 0, 0, 45, 45, &s);
             m->visible = false;
             b->mask = m;
         },
         "a"},
        {"hidden mask lets hits through where it covers",
         [&](Stage& s) {
             auto b = top(s);
             // This mask covers 45 to 55 and includes the pointer, so b is hit even though the
             // mask is invisible.
             auto m = rect("m", 45, 45, 10, 10, &s);
             m->visible = false;
             b->mask = m;
         },
         "b"},
        {"shapes are hit by their area",
         [&](Stage& s) {
             auto disc = std::make_shared<Shape>();
             disc->name = "disc";
             disc->graphics.beginFill(0);
             // The bounds run from 47 to 73 on both axes. The pointer is about 14.1 from the
             // centre, beyond the radius of 13.
             disc->graphics.drawCircle(60, 60, 13);  // its bounds cover (50, 50), the circle does not
             s.addChild(disc);
         },
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stage so that nothing from the previous row remains, then puts a in first,
        // which makes it the bottom object.
        stage->removeChildren();
        rect("a", 0, 0, 100, 100, stage.get());
        c.build(*stage);
        // hitTest is static and takes the stage, so the rows send no events and leave the
        // dispatcher's state alone.
        EXPECT_EQ(nameOf(InputDispatcher::hitTest(stage, 50, 50)), c.target);
    }
}

// inA and inB are children of outer, and other stands apart. Moving between the two children must
// not roll out of outer, as the pointer is still within it.
TEST_F(InputTest, RollOutAndRollOverFollowTheHitObjectAndItsAncestors) {
    auto outer = rect("outer", 0, 0, 200, 200, stage.get());
    auto inA = rect("inA", 10, 10, 50, 50, outer.get());
    auto inB = rect("inB", 100, 10, 50, 50, outer.get());
    auto other = rect("other", 300, 0, 50, 50, stage.get());
    for (DisplayObject* o : {static_cast<DisplayObject*>(outer.get()), static_cast<DisplayObject*>(inA.get()),
                             static_cast<DisplayObject*>(inB.get()), static_cast<DisplayObject*>(other.get()),
                             static_cast<DisplayObject*>(stage.get())})
        listen(*o, {events::ROLL_OVER, events::ROLL_OUT, events::MOUSE_LEAVE});

    // A pointer position and the full list of events expected from moving there.
    struct Step {
        double x, y;
        std::vector<std::string> events;
    };
    // The rows depend on their order, since each move is compared with where the previous one left
    // the pointer. (180, 180) lies in outer but in neither child, so just the child is left. The
    // stage listens too, yet gets no roll events, even at (500, 500) where nothing is hit.
    const Step steps[] = {
        {20, 20, {"outer rollOver", "inA rollOver"}},  // outermost first
        {25, 25, {}},
        {110, 20, {"inA rollOut", "inB rollOver"}},
        {180, 180, {"inB rollOut"}},
        {20, 20, {"inA rollOver"}},
        {310, 10, {"inA rollOut", "outer rollOut", "other rollOver"}},  // innermost first
        {500, 500, {"other rollOut"}},
        {310, 10, {"other rollOver"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        got.clear();
        input.pointerMove(s.x, s.y);
        EXPECT_EQ(got, s.events);
    }
    // Leaving the window rolls out of everything and tells the stage.
    got.clear();
    // Puts the pointer back over inA, coming from other, and the events of that move are thrown
    // away before the real check.
    input.pointerMove(20, 20);
    got.clear();
    input.pointerLeave();
    EXPECT_THAT(got, ElementsAre("inA rollOut", "outer rollOut", "stage mouseLeave"));
    got.clear();
    // A press also updates what the pointer is over, so the roll-over events arrive without a move
    // before it.
    input.pointerDown(20, 20);  // coming back in
    EXPECT_THAT(got, ElementsAre("outer rollOver", "inA rollOver"));
}

// Presses on a, drags to b and releases there. The release goes to b, and a hears nothing of it.
TEST_F(InputTest, ReleaseGoesToWhatIsUnderThePointerWithoutCapture) {
    auto a = rect("a", 0, 0, 50, 50, stage.get());
    auto b = rect("b", 100, 0, 50, 50, stage.get());
    std::vector<bool> buttonDown;
    for (Sprite* o : {a.get(), b.get()}) {
        listen(*o, {events::MOUSE_DOWN, events::MOUSE_UP});
        // Just the object under the pointer hears a move. The first reaches b with the button
        // still held and the second after the release, hence true and then false.
        o->addEventListener(events::MOUSE_MOVE, [&](Event& e) { buttonDown.push_back(e.buttonDown); });
    }
    input.pointerDown(10, 10);
    EXPECT_TRUE(input.pointerIsDown());
    input.pointerMove(110, 10);
    input.pointerUp(110, 10);
    EXPECT_FALSE(input.pointerIsDown());
    input.pointerMove(120, 10);
    EXPECT_THAT(got, ElementsAre("a mouseDown", "b mouseUp"));
    EXPECT_THAT(buttonDown, ElementsAre(true, false));
}

TEST_F(InputTest, TouchPointsBubbleOnlyInTouchPointMode) {
    auto panel = rect("panel", 0, 0, 100, 100, stage.get());
    auto button = rect("button", 10, 10, 20, 20, panel.get());
    // The pointer's id, its rank and the stage position, as seen by each listener of a touch
    // begin.
    std::vector<std::string> details;
    for (DisplayObject* o :
         {static_cast<DisplayObject*>(button.get()), static_cast<DisplayObject*>(stage.get())}) {
        listen(*o, {events::TOUCH_BEGIN, events::TOUCH_MOVE, events::TOUCH_END, events::MOUSE_DOWN});
        o->addEventListener(events::TOUCH_BEGIN, [&details](Event& e) {
            details.push_back(std::to_string(e.touchPointID) +
                              (e.isPrimaryTouchPoint ? " primary " : " secondary ") +
                              std::to_string(int(e.stageX)) + "," + std::to_string(int(e.stageY)));
        });
    }
    // Outside touch-point mode this sends no touch event and no mouse press in its place.
    input.touchBegin(1, 15, 15, true);
    EXPECT_TRUE(got.empty());

    stage->multitouchInputMode = Stage::MultitouchMode::TouchPoint;
    // Both listeners report the same stage position, unlike local coordinates, which would change
    // on the way up. The panel lies between them but is not listened to.
    input.touchBegin(3, 15, 15, false);
    // The touch began on the button, but its move goes to what lies under the point now. Ending
    // over the button again targets the button.
    input.touchMove(3, 200, 200, false);  // over nothing: to the stage
    input.touchEnd(3, 15, 15, false);
    EXPECT_THAT(got, ElementsAre("button touchBegin", "stage touchBegin", "stage touchMove",
                                 "button touchEnd", "stage touchEnd"));
    EXPECT_THAT(details, ElementsAre("3 secondary 15,15", "3 secondary 15,15"));
}

// The return value tells the caller whether a listener prevented the default, which lets it decide
// on its own handling of the key.
TEST_F(InputTest, KeysGoToTheStageAndReportPreventDefault) {
    std::vector<std::uint32_t> codes;
    stage->addEventListener(events::KEY_DOWN, [&](Event& e) { codes.push_back(e.keyCode); });
    EXPECT_FALSE(input.keyDown(Keyboard::BACK));
    // The second listener is added after the BACK press, so just the ESCAPE press is reported as
    // prevented. The result does not carry over to the release, which is a separate event that
    // neither listener hears.
    stage->addEventListener(events::KEY_DOWN, [](Event& e) { e.preventDefault(); });
    EXPECT_TRUE(input.keyDown(Keyboard::ESCAPE));
    EXPECT_FALSE(input.keyUp(Keyboard::ESCAPE));
    EXPECT_THAT(codes, ElementsAre(Keyboard::BACK, Keyboard::ESCAPE));
}

TEST_F(InputTest, ObjectsRemovedDuringADispatchStayAliveUntilItEnds) {
    auto panel = rect("panel", 0, 0, 100, 100, stage.get());
    auto button = rect("button", 10, 10, 20, 20, panel.get());
    // Watches the objects without keeping them alive, so the end of the test can tell whether the
    // dispatcher let go of them.
    std::weak_ptr<DisplayObject> watchPanel = panel, watchButton = button;
    listen(*panel, {events::MOUSE_DOWN, events::ROLL_OUT});
    listen(*stage, {events::MOUSE_DOWN});
    // Captures the test's own pointers by reference so that it can release them while the event is
    // still under way.
    button->addEventListener(events::MOUSE_DOWN, [&](Event& e) {
        got.push_back("button tears the scene down");
        // Removing the children drops the stage's hold, and the two resets drop the test's. From
        // here the objects live by what the dispatch itself holds.
        stage->removeChildren();
        panel.reset();
        button.reset();
        EXPECT_EQ(e.target->name, "button");  // still held by the event
    });
    input.pointerDown(15, 15);
    // The panel and the stage still hear the press although the tree was taken apart first: the
    // path upwards is not looked up again after the button's listener.
    EXPECT_THAT(got, ElementsAre("button tears the scene down", "panel mouseDown", "stage mouseDown"));
    // Once pointerDown returns, nothing owns the objects any more. The dispatcher must therefore
    // remember what the pointer was over without owning it.
    EXPECT_TRUE(watchPanel.expired());
    EXPECT_TRUE(watchButton.expired());
    got.clear();
    input.pointerMove(15, 15);  // the objects the pointer was over are gone: nothing to roll out of
    EXPECT_THAT(got, ElementsAre());
}

}  // namespace
}  // namespace platform

// Click handling: which handlers a pointer script calls for each registration kind, the press
// brightness, bulk removal, and entries that outlive neither their objects nor their presses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "platform/app/Runtime.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/Timeline.h"

namespace {

using platform::Sprite;

// The rectangle is drawn at (x, y) inside a sprite that itself stays at (0, 0). As long as its
// parents are not moved either, these numbers are stage coordinates.
std::shared_ptr<Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->graphics.beginFill(0x8B5A2B);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

// A screen (640 x 1120) holding a button at (100, 100)-(300, 200) and a tray area along the bottom.
class ClickTest : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so the sprites and the runtime exist here.
    // Button and tray are both children of the screen, and their events therefore reach the
    // screen's handlers too.
    ClickTest() {
        rt.stage().addChild(screen);
        screen->addChild(button);
        screen->addChild(tray);
    }

    // Makes a handler that appends its label to calls, so a test compares the order of calls as
    // well as their number. It captures the fixture, which outlives the dispatches of its test.
    std::function<void(platform::Event&)> note(const std::string& what) {
        return [this, what](platform::Event&) { calls.push_back(what); };
    }

    // The order of these values is relied on by the constants D to W further down, which are cast
    // to this type.
    enum class Op { Down, Move, Up, Leave, Wait };
    // For Wait, x is a time in milliseconds and y is unused. Leave uses neither.
    struct Step {
        Op op;
        double x = 0, y = 0;
    };
    void run(const std::vector<Step>& script) {
        for (const auto& s : script) {
            switch (s.op) {
                case Op::Down:
                    rt.input().pointerDown(s.x, s.y);
                    break;
                case Op::Move:
                    rt.input().pointerMove(s.x, s.y);
                    break;
                case Op::Up:
                    rt.input().pointerUp(s.x, s.y);
                    break;
                case Op::Leave:
                    rt.input().pointerLeave();
                    break;
                case Op::Wait:
                    // Time passes in steps of 33 ms with a tick after each. A wait of 5000 takes
                    // 152 steps and so ends at 5016 ms, never short of what was asked.
                    for (int t = 0; t < s.x; t += 33) {
                        rt.virtualClock()->advance(33);
                        rt.tick();
                    }
                    break;
            }
        }
    }

    // With a virtual clock time moves only when a test advances it, so long presses need no real
    // waiting. Declared first, the runtime is constructed before the sprites and the manager and
    // destroyed after them.
    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    std::shared_ptr<Sprite> screen = box(0, 0, 640, 1120);
    std::shared_ptr<Sprite> button = box(100, 100, 200, 100);
    std::shared_ptr<Sprite> tray = box(0, 900, 640, 200);
    // The common press brightness 0 means multiplier 1 and offset 0, so a press leaves the colours
    // alone unless a test sets another value.
    MyClickManager manager{0};
    std::vector<std::string> calls;
};

// Points of the scripts.
constexpr double kOnX = 200, kOnY = 150;    // on the button
// This point lies outside the button, which ends at (300, 200), and above the tray, which begins
// at y = 900.
constexpr double kOffX = 400, kOffY = 600;  // on the screen, off the button
constexpr double kTrayX = 300, kTrayY = 1000;

struct PointerCase {
    const char* name;
    const char* kind;
    // The op is stored as a plain int from the constants below. The point is ignored for L, and
    // for W its first number is the waiting time.
    std::vector<std::pair<int, std::pair<double, double>>> script;  // op, point
    std::vector<std::string> expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the fixture with WithParamInterface because ClickTest already derives from
// ::testing::Test. TestWithParam would bring in a second Test base.
class PointerScripts : public ClickTest, public ::testing::WithParamInterface<PointerCase> {
  protected:
    // Sets up the handlers for one kind. An unknown kind registers nothing, so a misspelt one
    // fails in cases that expect calls but would pass where none are expected.
    void registerKind(const std::string& kind) {
        if (kind == "click") {
            manager.addEventListener(button, note("click"));
        } else if (kind == "click+out") {
            manager.addEventListener(button, note("click"));
            manager.addEventListenerOut(button, note("out"));
        } else if (kind == "release") {
            manager.addEventListenerUP(button, note("up"));
        } else if (kind == "press") {
            manager.addEventListenerDown(button, note("press"));
        } else if (kind == "scene") {
            // The play scene's pattern: press-and-click, move, and its release again as roll-out,
            // on the whole screen; the button inside has its own click.
            manager.addEventListenerDownUp(screen, note("press"), note("release"));
            manager.addEventListenerMove(screen, note("move"));
            manager.addEventListenerOut(screen, note("release"));
            manager.addEventListener(button, note("click"));
        } else if (kind == "tray") {
            // The tray scroller's pattern: move, press, release and roll-out (the last two alike).
            manager.addEventListenerMove(tray, note("move"));
            manager.addEventListenerDown(tray, note("press"));
            manager.addEventListenerUP(tray, note("release"));
            manager.addEventListenerOut(tray, note("release"));
        }
    }
};

// Must keep the order of ClickTest::Op, as the test casts the numbers straight to that type.
constexpr int D = 0, M = 1, U = 2, L = 3, W = 4;
const std::pair<double, double> on{kOnX, kOnY}, off{kOffX, kOffY}, trayPt{kTrayX, kTrayY}, none{0, 0};

TEST_P(PointerScripts, CallTheHandlersOfTheirKind) {
    const PointerCase& c = GetParam();
    registerKind(c.kind);
    std::vector<Step> steps;
    for (const auto& [op, p] : c.script)
        steps.push_back(Step{static_cast<ClickTest::Op>(op), p.first, p.second});
    run(steps);
    EXPECT_EQ(calls, c.expected);
}

// A click needs press and release with no roll-out between: sliding off ends the press, and coming
// back does not restore it. Events go from the inner object outwards, so the button's click comes
// before the screen's release. On the tray a release after a press calls the handler twice, once
// for the ended press and once as a plain release, while a release without a press calls it once.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PointerScripts,
    ::testing::Values(
        PointerCase{"PressAndRelease", "click", {{D, on}, {U, on}}, {"click"}},
        PointerCase{"SlideOffAndBack", "click", {{D, on}, {M, off}, {M, on}, {U, on}}, {}},
        PointerCase{
            "LongPress", "click", {{D, on}, {W, {5000, 0}}, {M, {kOnX + 20, kOnY + 10}}, {U, on}}, {"click"}},
        PointerCase{"ReleaseWithoutPress", "click", {{D, off}, {M, on}, {U, on}}, {}},
        PointerCase{"ReleaseKindNeedsNoPress", "release", {{D, off}, {M, on}, {U, on}}, {"up"}},
        PointerCase{"RollOutWhilePressed", "click+out", {{D, on}, {M, off}, {U, off}}, {"out"}},
        PointerCase{"RollOutWithoutPress", "click+out", {{M, on}, {M, off}}, {}},
        PointerCase{
            "LeavingTheWindowEndsThePress", "click+out", {{D, on}, {L, none}, {M, on}, {U, on}}, {"out"}},
        PointerCase{"PressKindCallsOnPress", "press", {{D, on}, {U, on}, {U, on}}, {"press"}},
        PointerCase{"SceneSeesEveryPressOnce", "scene", {{D, on}, {U, on}}, {"press", "click", "release"}},
        PointerCase{"SceneMovesWhilePressed",
                    "scene",
                    {{M, off}, {D, off}, {M, on}, {U, on}, {M, off}},
                    {"press", "move", "release"}},
        PointerCase{"SceneLeftThroughTheWindowEdge",
                    "scene",
                    {{D, off}, {M, on}, {L, none}, {U, on}},
                    {"press", "move", "release"}},
        PointerCase{
            "TrayPressAndRelease", "tray", {{D, trayPt}, {U, trayPt}}, {"press", "release", "release"}},
        PointerCase{"TrayReleaseWithoutPress", "tray", {{D, off}, {M, trayPt}, {U, trayPt}}, {"release"}},
        PointerCase{"TrayRollOutWhilePressed",
                    "tray",
                    {{D, trayPt}, {M, {kTrayX + 40, kTrayY}}, {M, off}, {U, off}},
                    {"press", "move", "release"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Brightness v: multipliers 1 + v and no offset below 0, multipliers 1 - v and offsets 255 v from 0.
struct BrightnessCase {
    double v, multiplier, offset;
};

void PrintTo(const BrightnessCase& c, std::ostream* os) {
    *os << "v = " << c.v;
}

class Brightness : public ClickTest, public ::testing::WithParamInterface<BrightnessCase> {};

TEST_P(Brightness, PressAppliesThePressBrightnessAndReleaseTheResting) {
    const auto [v, multiplier, offset] = GetParam();
    // Registration gives the entry the common press brightness, so setDownMeido has to come after
    // it or its value would be overwritten.
    manager.addEventListener(button, note("click"));
    manager.setDownMeido(button, v);
    button->colorTransform.alphaMultiplier = 0.5;  // the opacity part survives
    rt.input().pointerDown(kOnX, kOnY);
    // A reference, so the checks read the button's transform as the press left it.
    const auto& ct = button->colorTransform;
    EXPECT_DOUBLE_EQ(ct.redMultiplier, multiplier);
    EXPECT_DOUBLE_EQ(ct.greenMultiplier, multiplier);
    EXPECT_DOUBLE_EQ(ct.blueMultiplier, multiplier);
    EXPECT_DOUBLE_EQ(ct.redOffset, offset);
    EXPECT_DOUBLE_EQ(ct.blueOffset, offset);
    EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 0.5);
    rt.input().pointerUp(kOnX, kOnY);
    // The expected resting state is the identity with the alpha set above. A release that restored
    // a plain identity would lose the opacity and fail here.
    platform::ColorTransform natural;
    natural.alphaMultiplier = 0.5;
    EXPECT_EQ(button->colorTransform, natural);
}

// For -0.3 the multiplier is 1 - 0.3 = 0.7 with no offset. For 0.3 it is also 0.7, but with an
// offset of 255 * 0.3 = 76.5. The ends -1 and 1 give black and white.
INSTANTIATE_TEST_SUITE_P(Values, Brightness,
                         ::testing::Values(BrightnessCase{-0.3, 0.7, 0}, BrightnessCase{0.3, 0.7, 76.5},
                                           BrightnessCase{0, 1, 0}, BrightnessCase{-1, 0, 0},
                                           BrightnessCase{1, 0, 255}));

TEST_F(ClickTest, CommonPressBrightnessIsGivenAtEveryPressRegistration) {
    MyClickManager darkening{-0.25};
    darkening.addEventListener(button, note("click"));
    darkening.setDownMeido(button, 0.5);
    // A move registration leaves the 0.5 in place, while the press registration two lines on puts
    // back the manager's own -0.25.
    darkening.addEventListenerMove(button, note("move"));  // keeps the press brightness
    EXPECT_DOUBLE_EQ(darkening.entryOf(button)->meido, 0.5);
    darkening.addEventListenerDownUp(button, note("press"), note("click"));
    EXPECT_DOUBLE_EQ(darkening.entryOf(button)->meido, -0.25);
    rt.input().pointerDown(kOnX, kOnY);
    // The brightness -0.25 gives 1 - 0.25 = 0.75, so the value in the entry is also the one a
    // press applies.
    EXPECT_DOUBLE_EQ(button->colorTransform.redMultiplier, 0.75);
}

TEST_F(ClickTest, ADarkenedRestingButtonStaysDarkWhilePressed) {
    manager.addEventListener(button, note("click"));
    // The resting brightness is applied at once and does not wait for a release, as the check
    // before the first press shows.
    manager.setDefaultMeido(button, -0.3);
    manager.setDownMeido(button, -0.3);
    EXPECT_DOUBLE_EQ(button->colorTransform.redMultiplier, 0.7);
    run({{Op::Down, kOnX, kOnY}});
    // The press brightness replaces the resting one and is not multiplied onto it, which would
    // give 0.7 * 0.7 = 0.49.
    EXPECT_DOUBLE_EQ(button->colorTransform.redMultiplier, 0.7);
    run({{Op::Up, kOnX, kOnY}});
    EXPECT_DOUBLE_EQ(button->colorTransform.redMultiplier, 0.7);
    EXPECT_EQ(calls, std::vector<std::string>{"click"});
}

// Its functions do nothing, so being an IFScene is all that sets it apart from a plain sprite in
// the test below.
class FakeScene : public Sprite, public IFScene {
  public:
    void _start() override {}
    void play_loop(platform::Event&) override {}
    void _remove() override {}
    void _delete() override {}
    void _taiki() override {}
    void _fukki() override {}
    void _chudan() override {}
    void _active() override {}
};

// Differs from a plain sprite in its class name alone, so the exemption tested below must go by
// that name.
class FakeDocument : public Sprite {
  public:
    std::string className() const override { return Main::kClassName; }
};

TEST_F(ClickTest, InvisibleAreasScenesAndTheDocumentKeepTheirColours) {
    auto scene = std::make_shared<FakeScene>();
    auto document = std::make_shared<FakeDocument>();
    for (const auto& o : std::vector<std::shared_ptr<Sprite>>{scene, document}) {
        o->graphics.beginFill(0);
        o->graphics.drawRect(0, 0, 640, 1120);
        o->graphics.endFill();
    }
    button->alpha = 0;  // an invisible hit area
    // The chain is document, screen, scene, button from the outside in, so one press on the button
    // passes through the three registered objects.
    screen->addChild(scene);
    scene->addChild(button);
    rt.stage().addChild(document);
    document->addChild(screen);

    // At -0.5 a tinted object would get multipliers of 0.5, so an identity transform shows that it
    // was left out.
    MyClickManager tinting{-0.5};
    for (const auto& o : std::vector<std::shared_ptr<Sprite>>{button, scene, document})
        tinting.addEventListener(o, note("click"));
    run({{Op::Down, kOnX, kOnY}});
    EXPECT_TRUE(button->colorTransform.isIdentity());
    EXPECT_TRUE(scene->colorTransform.isIdentity());
    EXPECT_TRUE(document->colorTransform.isIdentity());
    run({{Op::Up, kOnX, kOnY}});
    EXPECT_EQ(calls, (std::vector<std::string>{"click", "click", "click"}));  // alpha 0 is still hit
}

TEST_F(ClickTest, PressedFrameClickShowsFrameTwoWhilePressed) {
    auto timeline = std::make_shared<platform::Timeline>();
    // The frames carry no content of their own. The drawn rectangle gives the clip its hit area,
    // and the test reads the frame number only.
    timeline->totalFrames = 2;
    auto clip = std::make_shared<platform::MovieClip>(timeline);
    clip->graphics.beginFill(0);
    clip->graphics.drawRect(100, 300, 100, 100);
    clip->graphics.endFill();
    screen->addChild(clip);
    // Starting from frame 2 makes the effect of registration visible: it has to send the clip back
    // to frame 1.
    clip->gotoAndStop(2);
    manager.addEventListener2(clip, note("click"));
    EXPECT_EQ(clip->currentFrame(), 1);
    rt.input().pointerDown(150, 350);
    EXPECT_EQ(clip->currentFrame(), 2);
    rt.input().pointerUp(150, 350);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"click"});
}

TEST_F(ClickTest, BulkRemovalDropsWhatIsInsideAtThatMoment) {
    auto pop = box(0, 0, 640, 1120);
    auto yes = box(100, 100, 100, 100), no = box(300, 100, 100, 100);
    screen->addChild(pop);
    pop->addChild(yes);
    pop->addChild(no);
    manager.addEventListenerDown(pop, note("pop"));
    manager.addEventListener(yes, note("yes"));
    manager.addEventListener(no, note("no"));
    screen->addChild(no);  // taken out of the pop-up before the removal: keeps its handlers

    // Membership is judged at this call: yes is still inside pop and loses its entry, while no was
    // moved out after registration and keeps its own.
    manager.removeEventListenerAll(pop);
    EXPECT_TRUE(manager.hitCheck(pop));  // the root's own entry stays, handler-less
    EXPECT_FALSE(manager.hitCheck(yes));
    EXPECT_TRUE(manager.hitCheck(no));
    // The first press lands on yes, which lies on pop. Neither has a handler left, so only the
    // second press, on no, is recorded.
    run({{Op::Down, 150, 150}, {Op::Up, 150, 150}, {Op::Down, 350, 150}, {Op::Up, 350, 150}});
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
}

TEST_F(ClickTest, AnEntryGoesWithItsObject) {
    auto temporary = box(100, 300, 100, 100);
    screen->addChild(temporary);
    manager.addEventListener(temporary, note("gone"));
    manager.addEventListener(button, note("click"));
    // The object is removed while it is pressed, so the release below finds an entry and a press
    // whose object no longer exists.
    rt.input().pointerDown(150, 350);
    screen->removeChild(temporary);
    std::weak_ptr<Sprite> weak = temporary;
    // Drops the last reference the test holds. The weak pointer can expire only if the display
    // list and the manager hold none either.
    temporary.reset();
    EXPECT_TRUE(weak.expired());  // the registry does not keep it alive
    EXPECT_EQ(manager.size(), 1u);
    // The release at the old place must call nothing, and the button must still work after the
    // stale entry has gone.
    run({{Op::Up, 150, 350}, {Op::Down, kOnX, kOnY}, {Op::Up, kOnX, kOnY}});
    EXPECT_EQ(calls, std::vector<std::string>{"click"});
}

TEST_F(ClickTest, ADetachedEntryForgetsItsPress) {
    // The root of a bulk removal keeps its (detached) entry: a press it had seen must not carry
    // over to the handlers registered on it afterwards.
    manager.addEventListener(screen, note("click"));
    manager.setDownMeido(screen, -0.3);
    rt.input().pointerDown(kOffX, kOffY);
    ASSERT_DOUBLE_EQ(screen->colorTransform.redMultiplier, 0.7);

    manager.removeEventListenerAll(screen);  // torn down mid-press
    EXPECT_TRUE(screen->colorTransform.isIdentity());
    // The entry itself is still there but its press flag is cleared. That, and not the missing
    // handler, is what keeps the release below from counting as a click.
    EXPECT_EQ(manager.entryOf(screen)->down_flg, 0);
    manager.addEventListener(screen, note("click again"));
    rt.input().pointerUp(kOffX, kOffY);
    EXPECT_TRUE(calls.empty());
    // A complete new press and release works as usual, so the cleared entry can be registered
    // again.
    run({{Op::Down, kOffX, kOffY}, {Op::Up, kOffX, kOffY}});
    EXPECT_EQ(calls, std::vector<std::string>{"click again"});
}

TEST_F(ClickTest, HandlersThatDropEntriesStopTheRestOfTheDispatch) {
    // A click that tears the screen's handlers down: the screen's own release, further up the same
    // dispatch, finds nothing to call.
    manager.addEventListenerDownUp(screen, note("press"), note("release"));
    manager.addEventListener(button, [this](platform::Event&) {
        calls.push_back("click");
        manager.removeEventListenerAll(screen);
    });
    // A release handler that drops its own entry: the plain release responder after it finds none.
    manager.addEventListenerDown(tray, note("tray press"));
    manager.addEventListenerUP(tray, [this](platform::Event&) {
        calls.push_back("tray release");
        // The handler removes the entry that is calling it. The dispatch has to cope with this and
        // must not use the entry afterwards.
        manager.removeEventListener(tray);
    });
    run({{Op::Down, kTrayX, kTrayY}, {Op::Up, kTrayX, kTrayY}, {Op::Down, kOnX, kOnY}, {Op::Up, kOnX, kOnY}});
    // The tray release appears once, not twice as in the tray scripts, because the entry is gone
    // before the plain release is due. The screen's release follows the tray's but not the click,
    // whose handler has removed it.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"tray press", "press", "tray release", "release", "press", "click"}));
}

TEST_F(ClickTest, TagsAreReadFromTheInnermostTarget) {
    // The keys are set on the button, which gets no handler here, while the listener sits on the
    // screen. The event's innermost target decides which keys are read.
    manager.setKey(button, 7);
    manager.setKeySUB(button, 3);
    // The start value -1 differs from both keys, so a handler that never ran would show up in the
    // checks.
    int key = -1, sub = -1;
    manager.addEventListener(screen, [&](platform::Event& e) {
        key = manager.getKey(e);
        sub = manager.getKeySUB(e);
    });
    run({{Op::Down, kOnX, kOnY}, {Op::Up, kOnX, kOnY}});
    EXPECT_EQ(key, 7);
    EXPECT_EQ(sub, 3);
    // The tray was never registered in this test: downCancel answers false and getClickFlg gives
    // an empty optional, not a flag of 0.
    EXPECT_FALSE(manager.downCancel(tray));
    EXPECT_EQ(manager.getClickFlg(tray), std::nullopt);
}

}  // namespace

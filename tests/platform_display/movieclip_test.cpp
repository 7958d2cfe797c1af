// Clips: playing and advancing, the tick order of frame scripts, gotos, and timeline children.
#include "platform/display/MovieClip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Placement = Timeline::Placement;
using Maker = std::function<std::shared_ptr<DisplayObject>()>;

// Builds short timelines in code, runs clips through them tick by tick, and compares frames,
// children and a trace of the scripts that ran. A timeline is a frame count plus tracks, where a
// track has a maker for its object and one optional placement per frame. One tick starts the hub's
// tick, advances the clips on the stage, sends enter-frame and then runs the scripts of the frames
// just entered. Gotos called outside that cycle run their scripts at once. The tests rely on this
// order throughout.
std::optional<Placement> at(double x, double y = 0, bool visible = true) {
    Placement p;
    p.x = x;
    p.y = y;
    p.visible = visible;
    return p;
}
// A short name for a frame in which a track has no object, so that the tables of placements stay
// readable.
constexpr std::nullopt_t none = std::nullopt;

// The first element of the list is frame 1. The maker is called each time the track begins, so it
// should return a new object; the default makes a new sprite.
Timeline::Track track(
    std::string name, std::vector<std::optional<Placement>> frames,
    Maker make = [] { return std::make_shared<Sprite>(); }) {
    return Timeline::Track{std::move(name), std::move(make), std::move(frames)};
}

// The result is shared and const, so several clips can play from one timeline while each keeps its
// own current frame.
std::shared_ptr<const Timeline> timeline(int frames, std::vector<Timeline::Track> tracks = {},
                                         std::vector<Timeline::Label> labels = {}) {
    auto t = std::make_shared<Timeline>();
    t->totalFrames = frames;
    t->tracks = std::move(tracks);
    t->labels = std::move(labels);
    return t;
}

class ClipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hub is cleared on both sides of a test, so that no listener or waiting script
        // crosses over.
        hub.reset();
        setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        setLogCapture({});
        hub.reset();
    }

    // One tick without step 1 and render, as the runtime runs it.
    void tick() {
        // The order carries meaning: listeners must see the new frame before its scripts run, and
        // the start of the tick marks which clips are too new to advance in it.
        hub.beginTick();
        hub.advanceClips(stage);
        hub.dispatchEnterFrame();
        hub.runAdvancedFrameScripts();
    }

    std::shared_ptr<MovieClip> clip(int frames, std::vector<Timeline::Label> labels = {}) {
        auto c = std::make_shared<MovieClip>(timeline(frames, {}, std::move(labels)));
        // Runs the scripts of frame 1, of which there are none yet. Scripts a test adds to frame 1
        // afterwards wait until the clip comes back to that frame.
        c->finishInstantiation();
        return c;
    }

    // A script on every frame that writes "<tag> <frame>" into the trace.
    void traceScripts(MovieClip& c, const std::string& tag) {
        // Frames count from 1. The tag and frame number are copied into each script, because the
        // loop variable is gone when the script runs.
        for (int f = 1; f <= c.totalFrames(); ++f)
            c.addFrameScript(f, [this, tag, f] { trace.push_back(tag + " " + std::to_string(f)); });
    }

    static std::vector<std::string> childNames(const DisplayObjectContainer& c) {
        std::vector<std::string> out;
        for (const auto& child : c.children()) out.push_back(child->name);
        return out;
    }

    Runtime runtime;
    // A reference into the runtime above, so it must stay declared after it.
    EnterFrameHub& hub = runtime.enterFrameHub();
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::string> trace;
    std::vector<std::string> logLines;
};

// --- playing and advancing --------------------------------------------------------------------

TEST_F(ClipTest, NewMultiFrameClipPlaysAndWrapsFromItsLastFrame) {
    auto c = clip(3);
    stage->addChild(c);
    EXPECT_TRUE(c->isPlaying());
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        seen.push_back(c->currentFrame());
    }
    // The clip starts on frame 1, so the first tick already shows 2. After frame 3 it goes on with
    // 1.
    EXPECT_THAT(seen, ElementsAre(2, 3, 1, 2));

    c->stop();
    tick();
    EXPECT_EQ(c->currentFrame(), 2);

    auto single = clip(1);
    stage->addChild(single);
    EXPECT_FALSE(single->isPlaying());
    // A single frame leaves nowhere to go: even after a call to play, the clip stays on frame 1.
    single->play();
    tick();
    EXPECT_EQ(single->currentFrame(), 1);
}

TEST_F(ClipTest, OnlyClipsOnTheDisplayListAdvanceAndNotInTheTickTheyWereMade) {
    auto off = clip(5);
    auto holder = std::make_shared<Sprite>();
    auto offNested = clip(5);
    // The clip has a parent, but the holder is not on the stage. Having a parent is not enough to
    // advance.
    holder->addChild(offNested);
    auto hidden = clip(5);
    hidden->visible = false;
    stage->addChild(hidden);
    tick();
    EXPECT_EQ(off->currentFrame(), 1);
    EXPECT_EQ(offNested->currentFrame(), 1);
    EXPECT_EQ(hidden->currentFrame(), 2);  // hidden clips advance like visible ones

    // Made in step 1 of a tick: it waits for the next tick.
    hub.beginTick();
    // Made after the tick began, so the advance just below passes it over although it is already
    // on the stage.
    auto fresh = clip(5);
    stage->addChild(fresh);
    hub.advanceClips(stage);
    EXPECT_EQ(fresh->currentFrame(), 1);
    // Finishes the tick that was opened by hand, so that the next call starts from a clean state.
    hub.dispatchEnterFrame();
    hub.runAdvancedFrameScripts();
    tick();
    EXPECT_EQ(fresh->currentFrame(), 2);

    stage->addChild(holder);
    tick();
    EXPECT_EQ(offNested->currentFrame(), 2);
}

TEST_F(ClipTest, ClipTakenOffTheListDuringStepTwoDoesNotAdvanceInIt) {
    // When `spawner` enters frame 2 its new timeline child removes the clip after it from the stage.
    auto victim = clip(3);
    MovieClip* victimRaw = victim.get();
    // The script sits on frame 1 of the new child, so it runs as soon as the spawner has put the
    // child in place, which is before the victim has had its turn in the same advance.
    Maker spawn = [victimRaw] {
        auto s = std::make_shared<MovieClip>(timeline(1));
        s->addFrameScript(1, [victimRaw] { victimRaw->removeFromParent(); });
        return s;
    };
    // Absent on frame 1 and present on frame 2, so the maker is first called when the spawner
    // advances.
    auto spawner = std::make_shared<MovieClip>(timeline(2, {track("spawn", {none, at(0)}, spawn)}));
    spawner->finishInstantiation();
    // The spawner has to be added first. In the other order the victim would have advanced before
    // it was removed.
    stage->addChild(spawner);
    stage->addChild(victim);
    tick();
    EXPECT_EQ(spawner->currentFrame(), 2);
    EXPECT_EQ(victim->parent(), nullptr);
    // The victim was on the stage when the step began, yet it keeps frame 1: whether a clip is
    // still there is decided at its turn, not from a list made earlier.
    EXPECT_EQ(victim->currentFrame(), 1);
}

TEST_F(ClipTest, EnterFrameListenerSeesTheNewFrameBeforeThatFramesScriptRuns) {
    auto c = clip(3);
    stage->addChild(c);
    // The script is stored inside the clip, so it refers to it by raw pointer. An owning pointer
    // would keep the clip alive for good.
    MovieClip* raw = c.get();
    c->addFrameScript(
        2, [&] { trace.push_back("script of frame 2, on " + std::to_string(raw->currentFrame())); });
    auto loop = std::make_shared<Sprite>();  // off the display list: its listener still runs
    loop->addEventListener(events::ENTER_FRAME, [&](Event&) {
        trace.push_back("listener sees " + std::to_string(raw->currentFrame()));
    });
    tick();
    EXPECT_THAT(trace, ElementsAre("listener sees 2", "script of frame 2, on 2"));
}

TEST_F(ClipTest, ParentsAdvanceBeforeChildrenAndTheirScriptsRunInThatOrder) {
    auto innerTl = timeline(3);
    std::shared_ptr<MovieClip> madeInner;
    // The nested clip gets its tracing scripts inside the maker, before its first frame is
    // finished, so its frame 1 is traced too.
    auto outerTl = timeline(3, {track("inner", {at(0), at(0), at(0)}, [&] {
                                madeInner = std::make_shared<MovieClip>(innerTl);
                                traceScripts(*madeInner, "inner");
                                return madeInner;
                            })});
    auto outer = std::make_shared<MovieClip>(outerTl);
    traceScripts(*outer, "outer");
    outer->finishInstantiation();
    auto later = clip(3);
    traceScripts(*later, "later");
    stage->addChild(outer);
    stage->addChild(later);
    // Drops the lines written while the clips were built, leaving those of one tick.
    trace.clear();
    tick();
    // The walk goes down into a clip before it moves to the next sibling: the nested clip comes
    // before "later", which sits one level higher.
    EXPECT_THAT(trace, ElementsAre("outer 2", "inner 2", "later 2"));
}

// --- gotos ------------------------------------------------------------------------------------

TEST_F(ClipTest, GotoRunsTheTargetFramesScriptsBeforeReturning) {
    auto c = clip(5, {{"en", 4}, {"zh", 5}});
    traceScripts(*c, "script");
    MovieClip& m = *c;
    struct Step {
        const char* what;
        std::function<void()> go;
        int frame;
        bool playing;
        std::vector<std::string> trace;
    };
    // The steps build on each other: each starts from the frame and playing state left by the one
    // before. Going to frame 99 is limited to 5, which is already shown, so no script runs; 0 is
    // raised to 1. An unknown label changes neither frame nor state. Stepping to the next frame
    // also stops a clip that was playing.
    const Step steps[] = {
        {"goto 3", [&] { m.gotoAndStop(3); }, 3, false, {"script 3", "returned"}},
        {"goto shown frame", [&] { m.gotoAndPlay(3); }, 3, true, {"returned"}},
        {"label", [&] { m.gotoAndStop("zh"); }, 5, false, {"script 5", "returned"}},
        {"unknown label", [&] { m.gotoAndPlay("fr"); }, 5, false, {"returned"}},
        {"past the end", [&] { m.gotoAndStop(99); }, 5, false, {"returned"}},
        {"below 1", [&] { m.gotoAndPlay(0); }, 1, true, {"script 1", "returned"}},
        {"next", [&] { m.nextFrame(); }, 2, false, {"script 2", "returned"}},
        {"prev", [&] { m.prevFrame(); }, 1, false, {"script 1", "returned"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        trace.clear();
        s.go();
        // This mark is written after the call. A script that was put off until later would come
        // after it, or not show up at all.
        trace.push_back("returned");
        EXPECT_EQ(trace, s.trace);
        EXPECT_EQ(c->currentFrame(), s.frame);
        EXPECT_EQ(c->isPlaying(), s.playing);
    }
    c->gotoAndStop("en");
    EXPECT_EQ(c->currentLabel(), "en");
    // One line for the one unknown label: numbers outside the range are corrected silently.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("MovieClip: unknown label"));
    EXPECT_THAT(logLines[0], HasSubstr("fr"));
}

TEST_F(ClipTest, GotoFromAnEnterFrameListenerReplacesTheScriptsOfTheFrameJustEntered) {
    auto c = clip(6);
    traceScripts(*c, "script");
    stage->addChild(c);
    MovieClip* raw = c.get();
    int target = 5;
    auto loop = std::make_shared<Sprite>();
    loop->addEventListener(events::ENTER_FRAME, [&](Event&) {
        // By the time the listener runs, frame 2 has been entered and its scripts are waiting.
        // Moving to frame 5 drops them and runs those of frame 5 on the spot.
        if (raw->currentFrame() == 2) raw->gotoAndStop(target);
    });
    tick();
    EXPECT_THAT(trace, ElementsAre("script 5"));
    EXPECT_EQ(c->currentFrame(), 5);

    // A goto to the frame just entered moves nothing: that frame's scripts stay due.
    trace.clear();
    // Puts the clip back on frame 1 and playing. The script this runs is cleared from the trace,
    // as it is not part of the check.
    c->gotoAndPlay(1);
    trace.clear();
    target = 2;
    tick();
    // The script of frame 2 runs exactly once: the goto neither runs it early nor cancels it. It
    // does still stop the clip.
    EXPECT_THAT(trace, ElementsAre("script 2"));
    EXPECT_FALSE(c->isPlaying());
}

TEST_F(ClipTest, ScriptsStopOrRemoveTheirClipAndFailuresAreLogged) {
    auto c = clip(4);
    MovieClip* raw = c.get();
    c->addFrameScript(2, [] { throw std::runtime_error("script failure"); });
    // A second script on the same frame. They run in the order added, and the failure of the first
    // does not hold this one back.
    c->addFrameScript(2, [&] { trace.push_back("after the failure"); });
    c->addFrameScript(3, [raw] { raw->stop(); });
    stage->addChild(c);
    tick();
    EXPECT_THAT(trace, ElementsAre("after the failure"));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("script failure"));
    tick();
    // This extra tick shows that the stop made on frame 3 holds.
    tick();
    EXPECT_EQ(c->currentFrame(), 3);
    EXPECT_FALSE(c->isPlaying());

    // A clip held only by the display list removes itself in a script.
    auto gone = clip(3);
    MovieClip* goneRaw = gone.get();
    gone->addFrameScript(2, [goneRaw] { goneRaw->removeFromParent(); });
    gone->addFrameScript(2, [&] { trace.push_back("later script of the frame still runs"); });
    std::weak_ptr<MovieClip> watch = gone;
    stage->addChild(gone);
    // From here the stage is the sole owner. When the script removes the clip, something must hold
    // it until the rest of the frame's scripts are done, since those scripts are stored in it.
    gone.reset();
    trace.clear();
    tick();
    // That hold must be let go by the end of the tick, or removed clips would pile up.
    EXPECT_TRUE(watch.expired());
    EXPECT_THAT(trace, ElementsAre("later script of the frame still runs"));
}

TEST_F(ClipTest, ScriptThatMovesItsClipEndsTheScriptsOfTheFrameItLeft) {
    auto c = clip(5);
    MovieClip* raw = c.get();
    // The goto runs the scripts of frame 4 inside this one. On return the clip is no longer on
    // frame 2, so the next script of that frame is skipped.
    c->addFrameScript(2, [raw] { raw->gotoAndStop(4); });
    c->addFrameScript(2, [&] { trace.push_back("left frame 2"); });
    c->addFrameScript(4, [&] { trace.push_back("frame 4"); });
    // Two frames whose scripts send the clip to each other: cut off, not endless.
    c->addFrameScript(3, [raw] { raw->gotoAndStop(5); });
    c->addFrameScript(5, [raw] { raw->gotoAndStop(3); });
    c->gotoAndStop(2);
    EXPECT_THAT(trace, ElementsAre("frame 4"));
    EXPECT_EQ(c->currentFrame(), 4);
    // Frame 3 sends the clip to 5 and 5 sends it back to 3, each goto nested in the one before. A
    // depth limit has to end this with a log line, as the call stack would otherwise run out.
    c->gotoAndStop(3);
    // Stops the test when nothing was logged, because taking the last element of an empty vector
    // is undefined.
    ASSERT_FALSE(logLines.empty());
    EXPECT_THAT(logLines.back(), HasSubstr("nested too deeply"));
}

TEST_F(ClipTest, FinishInstantiationRunsFrameOneOnceUnlessAGotoMovedTheClip) {
    auto c = std::make_shared<MovieClip>(timeline(3));
    traceScripts(*c, "c");
    // Making the clip does not run scripts. That leaves its maker time to add them before
    // finishing it.
    EXPECT_TRUE(trace.empty());
    c->finishInstantiation();
    // The second call must do nothing, so that a maker and a parent may both finish the same clip.
    c->finishInstantiation();
    EXPECT_THAT(trace, ElementsAre("c 1"));

    trace.clear();
    auto moved = std::make_shared<MovieClip>(timeline(3));
    traceScripts(*moved, "moved");
    moved->gotoAndStop(2);  // as a constructor resting itself on frame 2
    moved->finishInstantiation();
    // Finishing runs neither frame 1, which the clip has left, nor frame 2 a second time.
    EXPECT_THAT(trace, ElementsAre("moved 2"));

    // Never finished by its maker: frame 1's scripts run before its first advance.
    trace.clear();
    auto loose = std::make_shared<MovieClip>(timeline(3));
    traceScripts(*loose, "loose");
    stage->addChild(loose);
    tick();
    // Both lines come from one tick: the overdue scripts of frame 1 are made up for, then the clip
    // advances as usual.
    EXPECT_THAT(trace, ElementsAre("loose 1", "loose 2"));
}

// --- timeline children ------------------------------------------------------------------------

TEST_F(ClipTest, TimelineChildrenPersistOverTheirSpanAndAreMadeAgainWhenATrackBeginsAgain) {
    int madeB = 0;
    auto tl = timeline(
        4, {track("a", {at(10), at(20), at(30), at(40)}), track("b", {none, at(0), at(0), none}, [&] {
                // Counts how often the track begins. Staying within the span, frames 2 to 3, must
                // not raise it.
                ++madeB;
                return std::make_shared<Sprite>();
            })});
    auto c = std::make_shared<MovieClip>(tl);
    c->finishInstantiation();
    stage->addChild(c);
    auto a = c->getChildByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c->getChildByName("b"), nullptr);
    auto code = std::make_shared<Sprite>();
    code->name = "code";
    // Added by code and not by a track, so the timeline must neither remove it nor place its own
    // children above it.
    c->addChild(code);

    tick();  // frame 2: b begins, below the child code added
    auto b = c->getChildByName("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(c->getChildByName("a"), a);
    EXPECT_EQ(a->x, 20);
    EXPECT_THAT(childNames(*c), ElementsAre("a", "b", "code"));
    tick();  // frame 3
    EXPECT_EQ(c->getChildByName("b"), b);
    tick();  // frame 4: b's span ended
    EXPECT_EQ(c->getChildByName("b"), nullptr);
    // The old object is still held by the test, so it can be asked for its parent after the clip
    // has let it go.
    EXPECT_EQ(b->parent(), nullptr);
    tick();  // frame 1: a's track covers every frame, so it is kept over the wrap
    EXPECT_EQ(c->getChildByName("a"), a);
    EXPECT_EQ(a->x, 10);
    tick();  // frame 2: b begins again as a new object
    // Holding the old object also makes this comparison sound: a new one cannot be given the same
    // address.
    EXPECT_NE(c->getChildByName("b"), b);
    EXPECT_EQ(madeB, 2);
    // A jump inside a span keeps the object too.
    c->gotoAndStop(3);
    EXPECT_EQ(c->getChildByName("a"), a);
    EXPECT_EQ(a->x, 30);
}

TEST_F(ClipTest, KeyframedPlacementYieldsPerPropertyToValuesCodeSet) {
    // The second track is hidden on frame 3 alone, which shows that visibility is driven by frames
    // as long as code has not set it.
    auto tl = timeline(4, {track("a", {at(10, 0), at(20, 5), at(30, 10), at(40, 15)}),
                           track("keyed", {at(0), at(0), at(0, 0, false), at(0)})});
    auto c = std::make_shared<MovieClip>(tl);
    c->finishInstantiation();
    stage->addChild(c);
    auto a = c->getChildByName("a");
    auto keyed = c->getChildByName("keyed");
    // Code takes over x and visible on this child. The timeline must stop writing those two but go
    // on driving y, which has not been touched.
    a->x = 99;
    a->visible = false;

    struct Expect {
        double x, y;
        bool aVisible, keyedVisible;
    };
    // Frames 2, 3 and 4. x stays at 99 where the track says 20, 30 and 40, while y follows it with
    // 5, 10 and 15.
    const Expect frames[] = {{99, 5, false, true}, {99, 10, false, false}, {99, 15, false, true}};
    for (const auto& e : frames) {
        tick();
        SCOPED_TRACE(c->currentFrame());
        EXPECT_EQ(a->x, e.x);
        EXPECT_EQ(a->y, e.y);
        EXPECT_EQ(a->visible, e.aVisible);
        EXPECT_EQ(a->alpha, 1);
        EXPECT_EQ(keyed->visible, e.keyedVisible);
    }
    // Shown again by code: still not driven.
    a->visible = true;
    c->gotoAndStop(3);
    EXPECT_TRUE(a->visible);
}

TEST_F(ClipTest, TimelineChildRemovedOrMovedByCodeStaysAwayForItsSpan) {
    auto tl =
        timeline(4, {track("a", {at(0), at(0), none, at(0)}), track("m", {at(1), at(2), at(3), at(4)})});
    auto c = std::make_shared<MovieClip>(tl);
    c->finishInstantiation();
    stage->addChild(c);
    auto a = c->getChildByName("a");
    auto m = c->getChildByName("m");
    // One child is taken out and the other moved to the stage. The timeline must respect both, and
    // not put them back on the next frame of the same span.
    c->removeChild(a);
    stage->addChild(m);

    tick();  // frame 2
    EXPECT_EQ(c->getChildByName("a"), nullptr);
    EXPECT_EQ(m->parent(), stage);
    // The track has x = 2 on this frame. The value of frame 1 remains, so a child that was moved
    // away is no longer driven.
    EXPECT_EQ(m->x, 1);
    tick();  // frame 3
    tick();  // frame 4: a's track begins again
    // The gap on frame 3 ended the first span, so frame 4 starts a new one and a new object is
    // made. The other track has no gap and therefore makes no replacement.
    auto again = c->getChildByName("a");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, a);
    EXPECT_EQ(c->getChildByName("m"), nullptr);
    EXPECT_EQ(m->parent(), stage);
}

TEST_F(ClipTest, NestedClipsPlayIndependently) {
    auto innerTl = timeline(5);
    auto outerTl = timeline(3, {track("inner", {at(0), at(0), at(0)}, [&] {
                                auto m = std::make_shared<MovieClip>(innerTl);
                                return m;
                            })});
    auto outer = std::make_shared<MovieClip>(outerTl);
    outer->finishInstantiation();
    stage->addChild(outer);
    auto inner = outer->getChildByNameAs<MovieClip>("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isPlaying());

    std::vector<std::pair<int, int>> seen;
    auto step = [&] {
        tick();
        seen.emplace_back(outer->currentFrame(), inner->currentFrame());
    };
    step();
    step();
    step();
    // The outer clip goes from frame 1 to 2 within the span of the nested clip, which stays the
    // same object and keeps its own frame and playing state.
    outer->gotoAndStop(2);  // neither restarts nor stops the nested clip
    EXPECT_EQ(inner->currentFrame(), 4);
    step();
    inner->stop();
    outer->play();
    step();
    EXPECT_EQ(outer->getChildByName("inner"), inner);
    // The third pair shows the outer clip wrapping to 1 while the inner goes on to 4. In the
    // fourth just the inner one moves, in the fifth just the outer one.
    EXPECT_THAT(seen, ElementsAre(std::pair(2, 2), std::pair(3, 3), std::pair(1, 4), std::pair(2, 5),
                                  std::pair(3, 5)));
}

// A bound class: finds its frame-1 children in its constructor body.
class BoundClip : public MovieClip {
  public:
    // The base class constructor runs before this body, so children of frame 1 must already be
    // built there for the lookup to succeed.
    BoundClip() { foundChildInConstructor = getChildByName("inner") != nullptr; }
    // The initial value is set before the constructor body runs, so it does not overwrite the
    // result stored there.
    bool foundChildInConstructor = false;
};

TEST_F(ClipTest, BoundClassesAndTimelineChildClipsAreBuiltAndFinishedInPlace) {
    int vanishScripts = 0;
    // This child has a script on its first frame that removes it from its parent, so it must be
    // placed first and finished after; in the other order there would be no parent to leave.
    Maker vanishing = [&] {
        auto g = std::make_shared<MovieClip>(timeline(2));
        MovieClip* raw = g.get();
        g->name = "vanishing";
        // Removes itself on its first frame: the script runs once the child is in place.
        g->addFrameScript(1, [raw, &vanishScripts] {
            ++vanishScripts;
            raw->removeFromParent();
        });
        return g;
    };
    std::shared_ptr<MovieClip> nested;
    Maker inner = [&] {
        nested = std::make_shared<MovieClip>();  // a plain clip made inside: no pending timeline left
        return nested;
    };
    auto tl = timeline(3, {track("inner", {at(0), at(0), at(0)}, inner),
                           track("vanishing", {at(0), at(0), at(0)}, vanishing)});
    // The pending timeline is handed to the next clip constructed, so nothing else may be made
    // between this line and the bound object.
    MovieClip::setPendingTimeline(tl);
    auto bound = std::make_shared<BoundClip>();
    bound->finishInstantiation();
    EXPECT_TRUE(bound->foundChildInConstructor);
    EXPECT_EQ(bound->totalFrames(), 3);
    ASSERT_NE(nested, nullptr);
    // The nested clip is made while the bound one is still being built. One frame instead of three
    // shows that the pending timeline had been taken by then.
    EXPECT_EQ(nested->totalFrames(), 1);
    EXPECT_EQ(vanishScripts, 1);
    EXPECT_EQ(bound->getChildByName("vanishing"), nullptr);

    stage->addChild(bound);
    tick();
    tick();
    EXPECT_EQ(bound->getChildByName("vanishing"), nullptr);
    // The track covers all three frames, so the removed child is not made again while the span
    // lasts, and its script count stays at 1.
    EXPECT_EQ(vanishScripts, 1);
    // The next clip made takes no timeline.
    EXPECT_EQ(std::make_shared<MovieClip>()->totalFrames(), 1);
}

}  // namespace
}  // namespace platform

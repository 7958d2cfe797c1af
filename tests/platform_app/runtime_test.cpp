/*
 * Drives a Runtime tick by tick on a virtual clock and checks what runs, in which order and at
 * which clip frame. Callbacks append to a shared trace that is compared whole, so a missing, extra
 * or misplaced call shows up. A tick first serves timers, pollers, posted calls and input; then,
 * unless the frame rate is zero, it advances the clip, sends ENTER_FRAME, runs frame scripts and
 * renders. The last tests cover the starting visible area and which of several live runtimes is
 * current.
 */
#include "platform/app/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"

namespace platform {
namespace {

// A runtime with a playing three-frame clip on the stage and a trace of "what@frame" entries.
class TickOrder : public RuntimeFixture {
  protected:
    TickOrder() {
        auto timeline = std::make_shared<Timeline>();
        timeline->totalFrames = 3;
        clip = std::make_shared<MovieClip>(timeline);
        rt.stage().addChild(clip);
        clip->finishInstantiation();
    }
    // The frame number is read when the callback runs, not when it is made, so the suffix tells on
    // which side of the clip's advance the call came. The callback holds a pointer to the fixture
    // and must not outlive it.
    std::function<void()> note(const std::string& what) {
        return [this, what] { trace.push_back(what + "@" + std::to_string(clip->currentFrame())); };
    }
    Listener noteEvent(const std::string& what) {
        return [this, what](Event&) { trace.push_back(what + "@" + std::to_string(clip->currentFrame())); };
    }

    std::shared_ptr<MovieClip> clip;
    std::vector<std::string> trace;
};

// The frame script and the ENTER_FRAME listener are registered first and still come near the end,
// so the order is the tick's own and not that of registration.
TEST_F(TickOrder, StepOneThenAdvanceThenEnterFrameThenScriptsThenRender) {
    clip->addFrameScript(2, note("script"));
    clip->addEventListener(events::ENTER_FRAME, noteEvent("enter"));
    // One repeat of 1 ms: due after the clock step below, then finished, which is why the second
    // tick has no timer entry.
    auto timer = std::make_shared<Timer>(1, 1);
    timer->addEventListener(events::TIMER, noteEvent("timer"));
    timer->start();
    rt.setTimeout(note("delayed"), 0);
    rt.addPoller(note("poller"));
    rt.post(note("posted"));
    rt.stage().addEventListener(events::KEY_DOWN, noteEvent("key"));
    rt.queueKey(65);
    rt.frameSink = note("render");

    clock.advance(1);
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"delayed@1", "timer@1", "poller@1", "posted@1", "key@1",
                                               "enter@2", "script@2", "render@2"}));
    trace.clear();
    // The clock has not been advanced since the last tick, yet the clip goes on to frame 3: a tick
    // runs its frame without asking how much time has passed.
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"poller@2", "enter@3", "render@3"}));
    EXPECT_EQ(rt.frameCount(), 2u);
    trace.clear();
    rt.tick();  // wraps to 1
    EXPECT_EQ(trace, (std::vector<std::string>{"poller@3", "enter@1", "render@1"}));
}

TEST_F(TickOrder, FrameRateZeroStopsFramesWhileTimersGoOn) {
    clip->addEventListener(events::ENTER_FRAME, noteEvent("enter"));
    rt.frameSink = note("render");
    auto timer = std::make_shared<Timer>(100);
    timer->addEventListener(events::TIMER, noteEvent("timer"));
    timer->start();
    rt.stage().setFrameRate(0);
    for (int i = 0; i < 30; ++i) {
        clock.advance(10);
        rt.tick();
    }
    rt.post(note("posted"));
    rt.serviceOnly();
    EXPECT_EQ(trace, (std::vector<std::string>{"timer@1", "timer@1", "timer@1", "posted@1"}));
    EXPECT_EQ(rt.frameCount(), 0u);
    EXPECT_EQ(clip->currentFrame(), 1);

    trace.clear();
    rt.stage().setFrameRate(30);
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"enter@2", "render@2"}));
    // serviceOnly() never runs frame steps, whatever the rate.
    trace.clear();
    rt.serviceOnly();
    EXPECT_TRUE(trace.empty());
}

TEST_F(TickOrder, RateSetToZeroInStepOneStopsThatTicksFrames) {
    clip->addEventListener(events::ENTER_FRAME, noteEvent("enter"));
    // Posted calls run before the frame part of the tick, so the rate has to be looked at after
    // them for this same tick to drop its frame.
    rt.post([this] { rt.stage().setFrameRate(0); });
    rt.tick();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(TickOrder, WorkAddedDuringADispatchWaitsForTheNext) {
    auto late = std::make_shared<Sprite>();  // off the display list: its listener still runs
    bool added = false;
    clip->addEventListener(events::ENTER_FRAME, [&](Event&) {
        trace.push_back("first@" + std::to_string(clip->currentFrame()));
        if (!added) {
            added = true;
            late->addEventListener(events::ENTER_FRAME, noteEvent("late"));
        }
    });
    // Both queues accept new work while they are being served, and the new entry stays for the
    // next tick. A call that posts itself again therefore cannot keep one tick from ending.
    rt.post([&] {
        trace.push_back("posted");
        rt.post(note("posted-by-posted"));
    });
    rt.queueInput([&](InputDispatcher&) {
        trace.push_back("input");
        rt.queueInput([&](InputDispatcher&) { trace.push_back("input-by-input"); });
    });
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"posted", "input", "first@2"}));
    trace.clear();
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"posted-by-posted@2", "input-by-input", "first@3", "late@3"}));
}

// Timers and pollers run before the posted calls are served, so what they post is still in time
// for the same tick, unlike a post made by a posted call.
TEST_F(TickOrder, PostedByATimerOrPollerArrivesInTheSameStep) {
    auto timer = std::make_shared<Timer>(1, 1);
    timer->addEventListener(events::TIMER, [&](Event&) { rt.post(note("from-timer")); });
    timer->start();
    std::uint64_t poller = 0;
    poller = rt.addPoller([&] {
        rt.post(note("from-poller"));
        rt.removePoller(poller);  // a poller may remove itself
    });
    clock.advance(1);
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"from-timer@1", "from-poller@1"}));
    trace.clear();
    rt.tick();
    EXPECT_TRUE(trace.empty());
}

// Apart from the poller and the render, each throwing callback has a plain one of its kind behind
// it, and the trace holds those plain ones: a throw ends its own callback and not the rest of its
// queue.
TEST_F(TickOrder, AFailureAnywhereIsLoggedAndTheLoopGoesOn) {
    auto boom = [](Event&) { throw std::runtime_error("boom"); };
    auto timer = std::make_shared<Timer>(1, 1);
    timer->addEventListener(events::TIMER, boom);
    timer->addEventListener(events::TIMER, noteEvent("timer"));
    timer->start();
    rt.setTimeout([] { throw std::runtime_error("delayed"); }, 0);
    rt.setTimeout(note("delayed-after"), 0);
    rt.addPoller([] { throw 42; });
    rt.post([] { throw std::runtime_error("posted"); });
    rt.post(note("posted-after"));
    rt.queueInput([](InputDispatcher&) { throw std::runtime_error("input"); });
    rt.queueInput([this](InputDispatcher&) { trace.push_back("input-after"); });
    clip->addEventListener(events::ENTER_FRAME, boom);
    clip->addEventListener(events::ENTER_FRAME, noteEvent("enter"));
    clip->addFrameScript(2, [] { throw std::runtime_error("script"); });
    clip->addFrameScript(2, note("script-after"));
    rt.frameSink = [] { throw std::runtime_error("render"); };

    clock.advance(1);
    EXPECT_NO_THROW(rt.tick());
    EXPECT_EQ(trace, (std::vector<std::string>{"delayed-after@1", "timer@1", "posted-after@1", "input-after",
                                               "enter@2", "script-after@2"}));
    for (const char* what :
         {"delayed call failed: delayed", "poller failed", "posted callback failed: posted",
          "input failed: input", "render failed: render"})
        EXPECT_TRUE(logged(what)) << what;
    EXPECT_EQ(rt.frameCount(), 1u);
    EXPECT_NO_THROW(rt.tick());
}

TEST_F(RuntimeFixture, GetTimerReadsMillisecondsSinceStart) {
    EXPECT_EQ(rt.getTimer(), 0);
    clock.advance(1234);
    EXPECT_EQ(rt.getTimer(), 1234);
    EXPECT_EQ(rt.virtualClock(), &clock);
    Runtime real;
    EXPECT_EQ(real.virtualClock(), nullptr);
}

TEST(RuntimeStage, VisibleAreaStartsAsTheDeviceScreenShowsTheDesign) {
    Device tall;  // 1080 x 1920: the design grows to 640 x 1137.8, centred
    Runtime rt(std::make_unique<VirtualClock>(), tall);
    // The width of 640 is kept and the height becomes 1920 / 1080 * 640 = 1137.8; the 17.8 beyond
    // 1120 is split evenly, which puts the top at about -8.9.
    Rectangle v = rt.stage().visibleArea();
    EXPECT_NEAR(v.width, 640, 1e-9);
    EXPECT_NEAR(v.height, 1920.0 / 1080.0 * 640, 1e-9);
    EXPECT_NEAR(v.y, -(v.height - 1120) / 2, 1e-9);
    Device wide;
    wide.screenResolutionX = 1536;
    wide.screenResolutionY = 2048;  // 3:4 gives 840 x 1120
    Runtime rt2(std::make_unique<VirtualClock>(), wide);
    // Here the height of 1120 is kept and the width becomes 1536 / 2048 * 1120 = 840; half of the
    // extra 200 lies left of the design, so x is -100.
    EXPECT_NEAR(rt2.stage().visibleArea().width, 840, 1e-9);
    EXPECT_NEAR(rt2.stage().visibleArea().x, -100, 1e-9);
}

TEST(RuntimeCurrent, NewestLiveRuntimeIsCurrentInAnyOrderOfEnding) {
    EXPECT_EQ(Runtime::current(), nullptr);
    auto a = std::make_unique<Runtime>(std::make_unique<VirtualClock>());
    EXPECT_EQ(Runtime::current(), a.get());
    auto b = std::make_unique<Runtime>(std::make_unique<VirtualClock>());
    auto c = std::make_unique<Runtime>(std::make_unique<VirtualClock>());
    EXPECT_EQ(Runtime::current(), c.get());
    // Ending the middle one must also take it out of the succession: when c ends, current falls
    // back to a and not to the dead b.
    b.reset();  // out of order
    EXPECT_EQ(Runtime::current(), c.get());
    c.reset();
    EXPECT_EQ(Runtime::current(), a.get());
    a.reset();
    EXPECT_EQ(Runtime::current(), nullptr);
}

TEST(RuntimeCurrent, EnterFrameListenersBelongToTheRuntimeTheyWereAttachedIn) {
    auto keeper = std::make_shared<Sprite>();  // outlives the runtimes, off the display list
    int runs = 0;
    auto outer = std::make_unique<Runtime>(std::make_unique<VirtualClock>());
    keeper->addEventListener(events::ENTER_FRAME, [&](Event&) { ++runs; });
    {
        Runtime inner(std::make_unique<VirtualClock>());
        inner.tick();
        EXPECT_EQ(runs, 0) << "another runtime's hub";
    }
    outer->tick();
    EXPECT_EQ(runs, 1) << "a runtime made and ended meanwhile leaves them alone";
    outer.reset();
    // Ending a runtime also takes its listeners off the sprite itself, so a sprite that lives on
    // does not report a listener that could no longer run.
    EXPECT_FALSE(keeper->hasEventListener(events::ENTER_FRAME));
    Runtime next(std::make_unique<VirtualClock>());
    next.tick();
    EXPECT_EQ(runs, 1) << "their runtime ended: they are gone";
}

}  // namespace
}  // namespace platform

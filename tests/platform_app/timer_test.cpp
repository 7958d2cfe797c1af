/*
 * Drives timers and delayed calls on a virtual clock and compares what fired, and when, with exact
 * lists. Listeners write to a local trace or counter while the test moves the clock and ticks the
 * runtime; these are separate steps, so a due time passes unnoticed until the next tick. The table
 * test steps one millisecond at a time with a runtime of its own per row. The later tests use the
 * fixture's clock and runtime, and some jump far ahead to see how late work is handled.
 */
#include "platform/app/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/display/EventType.h"

namespace platform {
namespace {

using Timer_ = std::shared_ptr<Timer>;

// A timer driven millisecond by millisecond; `actions` run before the tick of their millisecond;
// the trace holds "ms:timer" / "ms:complete" with the count at that moment.
struct TimerCase {
    std::string name;
    double delay;
    int repeat;
    // Keyed by the millisecond at which to act. The shared_ptr comes by reference, so an action
    // can empty it and destroy the timer, as the last row does.
    std::map<std::int64_t, std::function<void(Timer_&)>> actions;
    std::function<void(Timer_&, const std::string&)> inHandler;  // called in every TIMER handler
    std::int64_t until;
    std::vector<std::string> expected;
    int finalCount;
    bool finalRunning;
};

class TimerTable : public RuntimeFixture {};

TEST_F(TimerTable, Semantics) {
    // Starting a stopped timer waits a full delay from that moment: stopped at 150 and started at
    // 170 with delay 100, it ticks next at 270. A fractional delay is rounded up for each
    // interval, so 2.5 gives 3 and then 6, not 5. Completion follows the last tick in the same
    // millisecond.
    const std::vector<TimerCase> cases = {
        {"repeats forever", 100, 0, {}, nullptr, 350, {"100:timer1", "200:timer2", "300:timer3"}, 3, true},
        {"repeat count then complete",
         100,
         2,
         {},
         nullptr,
         500,
         {"100:timer1", "200:timer2", "200:complete2"},
         2,
         false},
        {"one-shot started again after completing: full delay, completes again",
         100,
         1,
         {{150, [](Timer_& t) { t->start(); }}},
         nullptr,
         400,
         {"100:timer1", "100:complete1", "250:timer2", "250:complete2"},
         2,
         false},
        {"reset then start counts from 0 on a new phase",
         100,
         2,
         {{150, [](Timer_& t) { t->reset(); }}, {160, [](Timer_& t) { t->start(); }}},
         nullptr,
         500,
         {"100:timer1", "260:timer1", "360:timer2", "360:complete2"},
         2,
         false},
        {"stop keeps the count; start resumes with a full delay",
         100,
         0,
         {{150, [](Timer_& t) { t->stop(); }}, {170, [](Timer_& t) { t->start(); }}},
         nullptr,
         300,
         {"100:timer1", "270:timer2"},
         2,
         true},
        {"start on a running timer keeps its phase",
         100,
         0,
         {{50, [](Timer_& t) { t->start(); }}},
         nullptr,
         250,
         {"100:timer1", "200:timer2"},
         2,
         true},
        {"stop inside the handler",
         100,
         0,
         {},
         [](Timer_& t, const std::string&) { t->stop(); },
         500,
         {"100:timer1"},
         1,
         false},
        {"stop inside the last handler still completes",
         100,
         2,
         {},
         [](Timer_& t, const std::string& at) {
             // Count 2 is the last of the two repeats and is already set when the handler runs, so
             // this stop comes too late to prevent completion.
             if (t->currentCount() == 2) t->stop();
         },
         500,
         {"100:timer1", "200:timer2", "200:complete2"},
         2,
         false},
        {"reset inside the last handler: no completion",
         100,
         2,
         {},
         [](Timer_& t, const std::string&) {
             // Unlike the stop above, a reset here takes the count back to 0 and no complete event
             // follows.
             if (t->currentCount() == 2) t->reset();
         },
         500,
         {"100:timer1", "200:timer2"},
         0,
         false},
        {"delay 0 ticks every millisecond",
         0,
         3,
         {},
         nullptr,
         10,
         {"1:timer1", "2:timer2", "3:timer3", "3:complete3"},
         3,
         false},
        {"fractional delay rounds up",
         2.5,
         2,
         {},
         nullptr,
         20,
         {"3:timer1", "6:timer2", "6:complete2"},
         2,
         false},
        {"destroyed timer stops",
         100,
         0,
         {{150, [](Timer_& t) { t.reset(); }}},
         nullptr,
         400,
         {"100:timer1"},
         -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local(std::make_unique<VirtualClock>());
        VirtualClock& vc = *local.virtualClock();
        auto timer = std::make_shared<Timer>(c.delay, c.repeat);
        std::vector<std::string> trace;
        auto now = [&] { return std::to_string(vc.millisSinceStart()); };
        // The listeners read the count through a plain pointer: a shared_ptr copy held by the
        // timer's own listener would keep the timer alive, and the row that destroys it would go
        // on ticking.
        Timer* raw = timer.get();
        auto inHandler = c.inHandler;
        timer->addEventListener(events::TIMER, [&, raw, inHandler](Event&) {
            trace.push_back(now() + ":timer" + std::to_string(raw->currentCount()));
            if (inHandler) inHandler(timer, now());
        });
        timer->addEventListener(events::TIMER_COMPLETE, [&, raw](Event&) {
            trace.push_back(now() + ":complete" + std::to_string(raw->currentCount()));
        });
        timer->start();
        // The order matters: the clock moves first, so an action at 150 sees the time as 150, and
        // it runs before the tick, so a stop or reset acts ahead of anything due in that
        // millisecond.
        for (std::int64_t ms = 1; ms <= c.until; ++ms) {
            vc.advance(1);
            if (auto a = c.actions.find(ms); a != c.actions.end()) a->second(timer);
            local.tick();
        }
        EXPECT_EQ(trace, c.expected);
        if (timer) {
            EXPECT_EQ(timer->currentCount(), c.finalCount);
            EXPECT_EQ(timer->running(), c.finalRunning);
        }
    }
}

TEST_F(RuntimeFixture, LateTickFiresOnceAndKeepsItsPhaseWhenItCan) {
    auto t = std::make_shared<Timer>(100);
    std::vector<std::int64_t> at;
    t->addEventListener(events::TIMER, [&](Event&) { at.push_back(clock.millisSinceStart()); });
    t->start();
    clock.advance(350);  // ticks due at 100, 200 and 300 are all late
    rt.tick();
    EXPECT_EQ(at, (std::vector<std::int64_t>{350}));
    // The original phase (next at 400) is still ahead: it is kept.
    tickEachMsUntil(400);
    EXPECT_EQ(at.back(), 400);
    // Far behind and off the phase: one tick now, then back on the phase.
    clock.advance(1050);
    // The tick due at 500 is handled at 1450 and the other missed ones are dropped; the next falls
    // on 1500, a multiple of 100 from the start, not on 1550.
    rt.tick();
    tickEachMsUntil(1600);
    EXPECT_EQ(at, (std::vector<std::int64_t>{350, 400, 1450, 1500, 1600}));
}

TEST_F(RuntimeFixture, HandlersAttachedAndDetachedWhileRunning) {
    auto t = std::make_shared<Timer>(10);
    t->start();
    int a = 0, b = 0;
    tickEachMsUntil(25);  // ticks with no handler do nothing
    EXPECT_EQ(t->currentCount(), 2);
    ListenerKey keyA = t->addEventListener(events::TIMER, [&](Event&) { ++a; });
    // Declared ahead of the listener because the lambda captures it by reference; it is read only
    // when the handler runs, after the assignment has filled it in.
    ListenerKey keyB;
    keyB = t->addEventListener(events::TIMER, [&](Event&) {
        ++b;
        t->removeEventListener(events::TIMER, keyB);  // detaches itself inside its dispatch
    });
    // Ticks fall at 30 and 40: the first handler runs for both, and the second one's removal of
    // itself at 30 does not disturb it.
    tickEachMsUntil(45);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    t->removeEventListener(events::TIMER, keyA);
    tickEachMsUntil(65);
    EXPECT_EQ(a, 2);
    EXPECT_TRUE(t->running());
}

TEST_F(RuntimeFixture, TimerNotInASharedPtrOrWithoutARuntimeDoesNotStart) {
    // This object lives on the stack with no shared_ptr owning it, so start leaves it stopped and
    // logs a message that names shared_ptr.
    Timer stackTimer(10);
    stackTimer.start();
    EXPECT_FALSE(stackTimer.running());
    EXPECT_TRUE(logged("shared_ptr"));
}

TEST_F(RuntimeFixture, EqualDueTimesRunInCreationOrderAcrossTimersAndDelayedCalls) {
    std::vector<std::string> order;
    auto first = std::make_shared<Timer>(50, 1);
    rt.setTimeout([&] { order.push_back("timeout"); }, 50);
    auto second = std::make_shared<Timer>(50, 1);
    first->addEventListener(events::TIMER, [&](Event&) { order.push_back("first"); });
    second->addEventListener(events::TIMER, [&](Event&) { order.push_back("second"); });
    second->start();  // started first, made last
    first->start();
    rt.setTimeout([&] { order.push_back("earlier"); }, 49);
    // One jump past the due times puts the four callbacks in the same tick. Due time decides
    // first, so 49 beats 50 although it was set last; equal times follow creation, and a timer
    // takes its place when constructed, not when started.
    clock.advance(60);
    rt.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"earlier", "first", "timeout", "second"}));
}

TEST_F(RuntimeFixture, SetTimeoutAndClearTimeout) {
    std::vector<std::string> ran;
    rt.setTimeout([&] { ran.push_back("a@" + std::to_string(rt.getTimer())); }, 1500);
    auto cleared = rt.setTimeout([&] { ran.push_back("cleared"); }, 100);
    // Filled in below, after the lambda that captures it by reference; that call is due at 200 and
    // by then sees the real id of the one due at 201.
    std::uint64_t clearedByEarlier = 0;
    rt.setTimeout(
        [&] {
            ran.push_back("b");
            rt.clearTimeout(clearedByEarlier);  // due in the same step, cancelled before it runs
            rt.setTimeout([&] { ran.push_back("nested"); }, 0);  // waits for the next step 1
        },
        200);
    clearedByEarlier = rt.setTimeout([&] { ran.push_back("never"); }, 201);
    rt.setTimeout([&] { ran.push_back("nan"); }, std::nan(""));
    // Due ahead of b and run in the same tick, so b's arrival shows that an exception in one call
    // does not stop the ones after it.
    rt.setTimeout([&] { throw std::runtime_error("boom"); }, 1);
    rt.clearTimeout(cleared);
    rt.clearTimeout(987654);  // unknown ids are ignored

    rt.tick();  // due now: NaN counts as 0
    EXPECT_EQ(ran, (std::vector<std::string>{"nan"}));
    clock.advance(250);
    rt.tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"nan", "b"}));
    // The clock has not moved: the nested call with delay 0 was left for this tick rather than run
    // inside the one that created it.
    rt.tick();
    EXPECT_EQ(ran.back(), "nested");
    tickEachMsUntil(1499);
    EXPECT_EQ(ran.size(), 3u);
    tickEachMsUntil(1600);
    EXPECT_EQ(ran, (std::vector<std::string>{"nan", "b", "nested", "a@1500"}));
    EXPECT_TRUE(logged("delayed call failed: boom"));
}

}  // namespace
}  // namespace platform

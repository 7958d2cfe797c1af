// Listener identity, ordering and the safety rules of dispatch, for plain events and enter-frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Attaches listeners that write their names into a list, fires events, and compares the list with
// the expected order. Plain events go straight through a dispatcher, which sorts by priority;
// enter-frame listeners are attached through the same calls but are run by the hub of the current
// runtime. Captured log lines show what became of exceptions. Many tests dispatch twice, because a
// change made during one dispatch shows its full effect in the next.
constexpr const char* PING = "ping";

class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The capture holds a pointer to this fixture, so it has to be taken off again in
        // TearDown, before the fixture is destroyed.
        setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override { setLogCapture({}); }

    // A listener that records its name.
    Listener note(const std::string& name) {
        // The name is copied into the listener, since the argument is gone by the time the
        // listener runs. The fixture itself is captured by pointer and must outlive the dispatch.
        return [this, name](Event&) { calls.push_back(name); };
    }
    // A listener is identified by an owner address plus a number, so one owner can have several
    // distinct listeners. Functions themselves cannot be compared.
    static ListenerKey key(const void* owner, std::uintptr_t slot) { return ListenerKey{owner, slot}; }

    // Enter-frame listeners are kept by the current runtime's hub.
    Runtime runtime;
    std::vector<std::string> calls;
    std::vector<std::string> logLines;
    // Just the addresses matter: each element stands for a different owner, and the values are
    // never read.
    int owners[4] = {};
};

TEST_F(EventsTest, HigherPriorityFirstAndEqualOnesInAttachmentOrder) {
    EventDispatcher d;
    // The empty braces are an empty key, which leaves the choice of a unique one to the
    // dispatcher. The last argument is the priority.
    d.addEventListener(PING, note("a0"), {}, 0);
    d.addEventListener(PING, note("b5"), {}, 5);
    d.addEventListener(PING, note("c0"), {}, 0);
    d.addEventListener(PING, note("d5"), {}, 5);
    d.addEventListener(PING, note("e-1"), {}, -1);
    d.addEventListener("other", note("other"));
    Event e(PING);
    d.dispatchEvent(e);
    EXPECT_THAT(calls, ElementsAre("b5", "d5", "a0", "c0", "e-1"));
}

TEST_F(EventsTest, SameKeyIsAttachedOnceAndKeepsItsFirstPlace) {
    EventDispatcher d;
    auto up = key(&owners[0], 1), up2 = key(&owners[0], 2);
    d.addEventListener(PING, note("up"), up);
    d.addEventListener(PING, note("up2"), up2);
    // The second function is dropped, not swapped in: the result below shows "up" in first place
    // and no "up again".
    d.addEventListener(PING, note("up again"), up);  // same responder: no second entry
    // Empty keys are made unique: both run.
    ListenerKey k1 = d.addEventListener(PING, note("anon1"));
    ListenerKey k2 = d.addEventListener(PING, note("anon2"));
    // The made-up key is returned so that the caller has something to remove an anonymous listener
    // with.
    EXPECT_FALSE(k1.empty());
    EXPECT_NE(k1, k2);

    Event e(PING);
    d.dispatchEvent(e);
    EXPECT_THAT(calls, ElementsAre("up", "up2", "anon1", "anon2"));

    // Removing one responder removes exactly that one; the same key on another type is separate.
    d.addEventListener("other", note("up other"), up);
    // Keys are looked up per event type, so this leaves the entry under "other" in place, as the
    // last check shows.
    d.removeEventListener(PING, up);
    calls.clear();
    Event again(PING);
    d.dispatchEvent(again);
    EXPECT_THAT(calls, ElementsAre("up2", "anon1", "anon2"));
    EXPECT_TRUE(d.hasEventListener("other"));
}

TEST_F(EventsTest, ListenersAddedDuringADispatchWaitAndRemovedOnesAreSkipped) {
    EventDispatcher d;
    auto late = key(&owners[1], 1), victim = key(&owners[1], 2);
    // Changes the listener list while the dispatch is walking through it. The late listener must
    // wait, while the victim, which was due next, must not run any more.
    d.addEventListener(PING, [&](Event&) {
        calls.push_back("first");
        d.addEventListener(PING, note("late"), late);
        d.removeEventListener(PING, victim);
    });
    d.addEventListener(PING, note("victim"), victim);
    d.addEventListener(PING, note("last"));

    Event e(PING);
    d.dispatchEvent(e);
    EXPECT_THAT(calls, ElementsAre("first", "last"));

    calls.clear();
    Event e2(PING);
    d.dispatchEvent(e2);
    // The first listener has added the late one a second time by now, but the key is the same, so
    // it runs once.
    EXPECT_THAT(calls, ElementsAre("first", "last", "late"));
}

TEST_F(EventsTest, DispatcherDestroyedByItsOwnListenerEndsTheDispatchSafely) {
    auto d = std::make_shared<EventDispatcher>();
    d->addEventListener(PING, [&](Event&) {
        calls.push_back("destroyer");
        // Destroys the dispatcher while its own dispatch is still running. The loop must notice
        // this before it touches the list again.
        d.reset();
    });
    d->addEventListener(PING, note("after"));
    // Calling through a raw pointer keeps no extra reference, so the reset in the listener really
    // is the end of the object.
    EventDispatcher* raw = d.get();
    Event e(PING);
    // The result is still true: being destroyed is not the same as having the default prevented.
    EXPECT_TRUE(raw->dispatchEvent(e));
    EXPECT_EQ(d, nullptr);
    EXPECT_THAT(calls, ElementsAre("destroyer"));
}

TEST_F(EventsTest, ThrowingListenerIsLoggedAndTheNextOneRuns) {
    EventDispatcher d;
    d.addEventListener(PING, [](Event&) { throw std::runtime_error("boom"); });
    // An int is not a std::exception, so it has no message to log and needs a handler of its own.
    // It must not stop the third listener either.
    d.addEventListener(PING, [](Event&) { throw 42; });
    d.addEventListener(PING, note("next"));
    Event e(PING);
    d.dispatchEvent(e);
    EXPECT_THAT(calls, ElementsAre("next"));
    ASSERT_EQ(logLines.size(), 2u);
    // The log line names both the failure and the event type, so that the failing listener can be
    // found.
    EXPECT_THAT(logLines[0], HasSubstr("boom"));
    EXPECT_THAT(logLines[0], HasSubstr(PING));
}

TEST_F(EventsTest, PreventDefaultIsReportedByDispatch) {
    EventDispatcher d;
    Event plain(PING);
    // With no listener attached nobody can object, so the result is true.
    EXPECT_TRUE(d.dispatchEvent(plain));
    d.addEventListener(PING, [](Event& e) { e.preventDefault(); });
    Event e(PING);
    EXPECT_FALSE(d.dispatchEvent(e));
}

TEST_F(EventsTest, EnterFrameRunsInGlobalAttachmentOrderOnOrOffTheDisplayList) {
    auto s1 = std::make_shared<Sprite>();
    auto s2 = std::make_shared<Sprite>();
    EventDispatcher plain;
    std::vector<std::shared_ptr<DisplayObject>> targets;
    auto record = [&](const std::string& name) {
        // The name is copied and the rest captured by reference; the list of targets has to live
        // until the dispatch is over.
        return [&, name](Event& e) {
            calls.push_back(name);
            targets.push_back(e.currentTarget);
        };
    };
    s1->addEventListener(events::ENTER_FRAME, record("s1 first"), {}, 100);  // priority ignored
    plain.addEventListener(events::ENTER_FRAME, record("plain"));
    s2->addEventListener(events::ENTER_FRAME, record("s2"));
    s1->addEventListener(events::ENTER_FRAME, record("s1 second"));
    EXPECT_TRUE(s1->hasEventListener(events::ENTER_FRAME));
    EXPECT_FALSE(s1->hasEventListener(PING));

    runtime.enterFrameHub().dispatchEnterFrame();
    // The order is that of attachment across all dispatchers. Listeners of the first sprite are
    // not grouped: one runs first and one last. Neither sprite is on a stage.
    EXPECT_THAT(calls, ElementsAre("s1 first", "plain", "s2", "s1 second"));
    // A bare dispatcher is not a display object, so its listener sees a null current target.
    EXPECT_THAT(targets, ElementsAre(std::shared_ptr<DisplayObject>(s1), nullptr,
                                     std::shared_ptr<DisplayObject>(s2), std::shared_ptr<DisplayObject>(s1)));
}

TEST_F(EventsTest, EnterFrameListenerIdentityAddRemoveAndOwnerLifetime) {
    auto& hub = runtime.enterFrameHub();
    auto loop = key(&owners[2], 1);
    auto s = std::make_shared<Sprite>();
    s->addEventListener(events::ENTER_FRAME, note("loop"), loop);
    s->addEventListener(events::ENTER_FRAME, note("loop twice"), loop);
    hub.dispatchEnterFrame();
    EXPECT_THAT(calls, ElementsAre("loop"));

    s->removeEventListener(events::ENTER_FRAME, loop);
    EXPECT_FALSE(s->hasEventListener(events::ENTER_FRAME));
    calls.clear();
    hub.dispatchEnterFrame();
    EXPECT_TRUE(calls.empty());

    // A destroyed owner leaves nothing behind; removeAllEventListeners covers enter-frame too.
    s->addEventListener(events::ENTER_FRAME, note("gone"));
    // Used just as an identity after the sprite is destroyed. The hub looks it up by address, and
    // it must not be dereferenced.
    const EventDispatcher* raw = s.get();
    s.reset();
    EXPECT_FALSE(hub.has(raw));
    auto t = std::make_shared<Sprite>();
    t->addEventListener(events::ENTER_FRAME, note("cleared"));
    t->removeAllEventListeners();
    hub.dispatchEnterFrame();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, EnterFrameChangesDuringTheDispatchTakeEffectNextTime) {
    auto& hub = runtime.enterFrameHub();
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto victim = key(&owners[3], 1);
    // Captured by reference, so the sprite does not own itself through its listener. One pass adds
    // to the running list and removes an entry of another owner that has not had its turn.
    a->addEventListener(events::ENTER_FRAME, [&](Event&) {
        calls.push_back("a");
        a->addEventListener(events::ENTER_FRAME, note("added"), key(&owners[3], 2));
        b->removeEventListener(events::ENTER_FRAME, victim);
    });
    b->addEventListener(events::ENTER_FRAME, note("victim"), victim);
    hub.dispatchEnterFrame();
    EXPECT_THAT(calls, ElementsAre("a"));
    calls.clear();
    hub.dispatchEnterFrame();
    // The second pass adds the same key again, which changes nothing, so "added" appears once.
    EXPECT_THAT(calls, ElementsAre("a", "added"));
}

TEST_F(EventsTest, EnterFrameOwnerDestroyedByItsListenerSkipsItsOtherListeners) {
    auto& hub = runtime.enterFrameHub();
    auto doomed = std::make_shared<Sprite>();
    auto other = std::make_shared<Sprite>();
    doomed->addEventListener(events::ENTER_FRAME, [&](Event& e) {
        calls.push_back("doomed");
        EXPECT_EQ(e.currentTarget.get(), doomed.get());
        doomed.reset();  // the event still holds it until this listener returns
    });
    // Attached after the listener that destroys the owner, so its turn comes when the owner is
    // gone, and it is skipped.
    doomed->addEventListener(events::ENTER_FRAME, note("doomed later"));
    other->addEventListener(events::ENTER_FRAME, [&](Event&) {
        calls.push_back("other");
        throw std::runtime_error("enter-frame failure");
    });
    other->addEventListener(events::ENTER_FRAME, note("other later"));
    hub.dispatchEnterFrame();
    // A destroyed owner takes its remaining listeners with it, whereas an exception costs just the
    // listener that threw: "other later" still runs.
    EXPECT_THAT(calls, ElementsAre("doomed", "other", "other later"));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("enter-frame failure"));
}

TEST_F(EventsTest, SubscriptionDetachesWhenDestroyedAndOutlivesItsDispatcherSafely) {
    for (const char* type : {PING, events::ENTER_FRAME}) {
        calls.clear();
        auto sprite = std::make_shared<Sprite>();
        Event e(type);
        {
            Subscription sub = sprite->subscribe(type, note("a"));
            // Moving hands over the duty to detach. The old handle must become inactive, or its
            // destruction would detach the listener a second time.
            Subscription moved = std::move(sub);
            EXPECT_FALSE(sub.active());
            if (std::string(type) == PING)
                sprite->dispatchEvent(e);
            else
                runtime.enterFrameHub().dispatchEnterFrame();
        }
        // The handle went out of scope above, so this second dispatch must add nothing: the list
        // still holds a single "a".
        if (std::string(type) == PING)
            sprite->dispatchEvent(e);
        else
            runtime.enterFrameHub().dispatchEnterFrame();
        EXPECT_THAT(calls, ElementsAre("a")) << type;
        // A handle that outlives its dispatcher does nothing when it ends.
        Subscription late = sprite->subscribe(type, note("b"));
        // The dispatcher goes first here. The handle may not keep it alive or reach into it when
        // it is reset.
        sprite.reset();
        late.reset();
        EXPECT_FALSE(late.active());
    }
}

TEST_F(EventsTest, WeakBoundMemberDoesNothingOnceItsObjectIsGone) {
    struct Counter {
        int n = 0;
        int bump(int by) { return n += by; }
    };
    auto counter = std::make_shared<Counter>();
    // The bound call holds a weak reference, so the reset below destroys the counter even though
    // the call still exists.
    auto bound = bindWeak(counter, &Counter::bump);
    EXPECT_EQ(bound(2), 2);
    counter.reset();
    // With the object gone the call returns the zero value of its result type; a live counter
    // would have answered 2 + 5 = 7.
    EXPECT_EQ(bound(5), 0);
}

}  // namespace
}  // namespace platform

/*
 * Checks the order in which application events reach their listeners and how deactivating,
 * exiting, closing and the back key lead into each other. The fixture puts every event it hears
 * and every exit hook call into one list, so a test compares the whole sequence and notices an
 * extra, missing or misplaced step. Separate applications and runtimes are made where a case needs
 * a state that the fixture's own has already left.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "platform/display/EventType.h"
#include "platform/input/Keyboard.h"

namespace platform {
namespace {

class Lifecycle : public RuntimeFixture {
  protected:
    // The base fixture is built first, so the runtime already exists here. Hook calls are stored
    // with their code, so exit(3) appears as "hook3".
    Lifecycle() {
        app().exitHook = [this](int code) { trace.push_back("hook" + std::to_string(code)); };
        for (const char* type : {events::ACTIVATE, events::DEACTIVATE, events::EXITING})
            app().addEventListener(type, [this, type](Event&) { trace.push_back(type); });
    }
    Application& app() { return rt.application(); }
    std::vector<std::string> trace;
};

// A higher number runs earlier and equal numbers keep their order of attachment: 10, 10, 0, 0, -5.
TEST_F(Lifecycle, ListenersRunByPriorityThenInOrderOfAttachment) {
    Application a;
    std::vector<std::string> order;
    // The name is captured by copy because the parameter is gone by the time the event is
    // dispatched.
    auto add = [&](const std::string& name, int priority) {
        a.addEventListener(
            events::DEACTIVATE, [&order, name](Event&) { order.push_back(name); }, {}, priority);
    };
    add("default-1", 0);
    add("high-1", 10);
    add("low", -5);
    add("high-2", 10);
    add("default-2", 0);
    a.deactivate();
    EXPECT_EQ(order, (std::vector<std::string>{"high-1", "high-2", "default-1", "default-2", "low"}));
}

TEST_F(Lifecycle, EveryCallDispatchesAndActiveFollowsTheLastOne) {
    // Starts as true, so only the listener's own reading can make it false.
    bool activeSeen = true;
    app().addEventListener(events::DEACTIVATE, [&](Event&) { activeSeen = app().active(); });
    EXPECT_TRUE(app().active());
    app().deactivate();
    app().deactivate();  // the game guards a second one itself
    EXPECT_FALSE(app().active());
    EXPECT_FALSE(activeSeen) << "listeners already see the new state";
    app().activate();
    EXPECT_TRUE(app().active());
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "deactivate", "activate"}));
}

// The two "exiting" entries come from the two direct calls to exiting(); exit() itself adds only
// the hook.
TEST_F(Lifecycle, ExitingCanBePreventedAndExitCallsTheHookOnce) {
    EXPECT_TRUE(app().exiting());
    auto key = app().addEventListener(events::EXITING, [](Event& e) { e.preventDefault(); });
    EXPECT_FALSE(app().exiting());
    app().removeEventListener(events::EXITING, key);

    app().exit(3);
    app().exit(0);  // only the first request counts
    EXPECT_TRUE(app().exitRequested());
    EXPECT_EQ(app().exitCode(), 3);
    EXPECT_EQ(trace, (std::vector<std::string>{"exiting", "exiting", "hook3"}));

    Application noHook;  // without a hook the request is only recorded
    noHook.exit(5);
    EXPECT_EQ(noHook.exitCode(), 5);
    // An exception from the hook must stay inside exit() and end up as a log line, which the
    // fixture captures for this separate application too.
    Application throwing;
    throwing.exitHook = [](int) { throw std::runtime_error("hook broke"); };
    EXPECT_NO_THROW(throwing.exit(1));
    EXPECT_TRUE(logged("exit hook failed: hook broke"));
}

TEST_F(Lifecycle, CloseDeactivatesThenExitsUnlessAListenerQuitFirst) {
    rt.close();
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "exiting", "hook0"}));
    rt.close();  // closing twice does nothing more
    EXPECT_EQ(trace.size(), 3u);

    Runtime inactive(std::make_unique<VirtualClock>());
    std::vector<std::string> t2;
    inactive.application().addEventListener(events::DEACTIVATE, [&](Event&) { t2.push_back("deactivate"); });
    inactive.application().addEventListener(events::EXITING, [&](Event&) { t2.push_back("exiting"); });
    inactive.application().deactivate();
    // Drops the entry left by the deactivation above, so the list holds only what close() causes.
    t2.clear();
    inactive.close();
    EXPECT_EQ(t2, (std::vector<std::string>{"exiting"})) << "no second deactivate";
    EXPECT_EQ(inactive.application().exitCode(), 0);

    // An exit requested during deactivation ends the closing there: no exiting event follows, and
    // code 7 is not replaced by 0.
    Runtime quitting(std::make_unique<VirtualClock>());
    std::vector<std::string> t3;
    quitting.application().addEventListener(events::DEACTIVATE, [&](Event&) {
        t3.push_back("deactivate");
        quitting.application().exit(7);
    });
    quitting.application().addEventListener(events::EXITING, [&](Event&) { t3.push_back("exiting"); });
    quitting.close();
    EXPECT_EQ(t3, (std::vector<std::string>{"deactivate"}));
    EXPECT_EQ(quitting.application().exitCode(), 7);
}

// The key is only queued until the next tick, which dispatches it to the stage; closing follows if
// no listener prevented it.
TEST_F(Lifecycle, BackKeyClosesTheApplicationInStepOneUnlessPrevented) {
    std::vector<std::uint32_t> keys;
    auto key = rt.stage().addEventListener(events::KEY_DOWN, [&](Event& e) {
        keys.push_back(e.keyCode);
        e.preventDefault();
    });
    rt.queueBackKey();
    EXPECT_TRUE(trace.empty()) << "nothing happens before step 1";
    rt.tick();
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{Keyboard::BACK}));
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(app().exitRequested());

    rt.stage().removeEventListener(events::KEY_DOWN, key);
    rt.queueBackKey();
    rt.tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "exiting", "hook0"}));
    EXPECT_TRUE(app().exitRequested());
}

}  // namespace
}  // namespace platform

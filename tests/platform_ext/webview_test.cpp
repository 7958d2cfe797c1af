// Web views, the date formatter and the harness commands.
#include "platform/ext/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "platform/display/EventType.h"
#include "platform/ext/DateTimeFormatter.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/HarnessCommands.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/SdkRecord.h"
#include "platform/net/UrlOpener.h"

namespace platform::ext {
namespace {

// Plays web pages by hand: loadURL sets the location and marks the view as loading, and
// completePage, failPage or navigate then bring the outcome to its listeners. Views write to the
// SDK record they were created with, either a runtime's or a bare one. Date patterns are checked
// against fixed dates and against the runtime's clock. The last test drives a runtime through text
// scripts, which are parsed first and then run, and reads back the files they dump. The list of
// live views and the record of opened links are static, so the script test clears the latter
// before and after use.
TEST(WebView, KeepsItsStateAndPlaysThePageAsScripted) {
    Runtime rt(std::make_unique<VirtualClock>());
    auto view = WebView::create(rt.sdkRecord());
    std::vector<std::string> seen;
    for (const char* type : {events::COMPLETE, WebView::ERROR, WebView::LOCATION_CHANGE})
        view->addEventListener(type,
                               [&seen, type](Event& e) { seen.push_back(std::string(type) + " " + e.text); });

    view->setViewPort({-1000, -1000, 600, 500});
    view->setStage(rt.stagePtr());
    EXPECT_EQ(view->stage(), rt.stagePtr());
    view->loadURL("http://127.0.0.1:8765/ad/kavel/kavel_600_500.php?app_id=121&xram=5");
    EXPECT_TRUE(view->loading());
    EXPECT_TRUE(seen.empty()) << "nothing loads by itself";
    EXPECT_EQ(view->location(), "http://127.0.0.1:8765/ad/kavel/kavel_600_500.php?app_id=121&xram=5");

    // A page with an error title still counts as completed: the title is stored, loading ends and
    // a single COMPLETE event goes out.
    view->completePage("404 Not Found");
    EXPECT_EQ(view->title(), "404 Not Found");
    EXPECT_FALSE(view->loading());
    // The failure is delivered even though the page has already completed, making it the second
    // and last event seen.
    view->failPage("timeout");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "error timeout");

    // Taking the view off the stage leaves its view port as it was.
    view->setStage(nullptr);
    EXPECT_EQ(view->stage(), nullptr);
    EXPECT_EQ(view->viewPort(), (Rectangle{-1000, -1000, 600, 500}));
    EXPECT_FALSE(rt.sdkRecord().events("webview").empty());
}

TEST(WebView, ALocationChangeCanBeCancelled) {
    auto record = std::make_shared<SdkRecord>();
    auto view = WebView::create(*record);
    view->setLocation("http://host/page");
    bool cancel = true;
    std::string target;
    view->addEventListener(WebView::LOCATION_CHANGING, [&](Event& e) {
        target = e.text;
        // The listener reads cancel by reference, so one listener covers both halves. Preventing
        // the default makes navigate return false and keeps the old location.
        if (cancel) e.preventDefault();
    });
    EXPECT_FALSE(view->navigate("http://elsewhere.test/x"));
    EXPECT_EQ(target, "http://elsewhere.test/x");
    EXPECT_EQ(view->location(), "http://host/page");
    cancel = false;
    EXPECT_TRUE(view->navigate("http://elsewhere.test/y"));
    EXPECT_EQ(view->location(), "http://elsewhere.test/y");
}

TEST(WebView, ScriptedLoadFailureThrowsAndADisposedViewIsInert) {
    auto record = std::make_shared<SdkRecord>();
    auto view = WebView::create(*record);
    // Arms a single failure. The load that throws is not entered in loads(), so the list below
    // holds just the second address.
    view->failNextLoad("no network");
    EXPECT_THROW(view->loadURL("http://h/a"), std::runtime_error);
    view->loadURL("http://h/b");  // only the next one failed
    EXPECT_EQ(view->loads(), std::vector<std::string>{"http://h/b"});

    int events = 0;
    view->addEventListener(events::COMPLETE, [&](Event&) { ++events; });
    // After this, page results reach no listener and a new load throws.
    view->dispose();
    view->completePage("t");
    EXPECT_EQ(events, 0);
    EXPECT_THROW(view->loadURL("http://h/c"), std::runtime_error);

    // Disposing a view does not take it off the live list while the test still holds it.
    auto live = WebView::liveViews();
    EXPECT_NE(std::find(live.begin(), live.end(), view), live.end());
}

TEST(DateTimeFormatter, WritesThePatternFromTheLocalDate) {
    struct Case {
        const char* pattern;
        LocalDate date;
        const char* text;
    };
    // The date fields are year, month from 1, day, weekday from 0 for Sunday, hour, minute, second
    // and millisecond. In the last pattern yy gives 27, single letters are not padded, and quoted
    // text is copied, so H'h' at seven o'clock becomes 7h.
    const Case cases[] = {
        {"yyyyMMdd", {2027, 1, 5, 2, 0, 0, 0, 0}, "20270105"},
        {"yyyyMMdd", {2031, 12, 31, 3, 23, 59, 59, 999}, "20311231"},
        {"yyyy-MM-dd HH:mm:ss.SSS", {2027, 3, 9, 2, 7, 5, 3, 42}, "2027-03-09 07:05:03.042"},
        {"yy/M/d 'at' H'h'", {2027, 3, 9, 2, 7, 0, 0, 0}, "27/3/9 at 7h"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTimeFormatter(c.pattern).format(c.date), c.text) << c.pattern;

    // From the runtime clock's local date (fixed here, as a test fixes the time zone's answer).
    auto clock = std::make_unique<VirtualClock>();
    // The clock is about to be moved into the runtime, so a plain pointer is kept to set its date.
    // It is valid as long as rt lives.
    VirtualClock* vc = clock.get();
    Runtime rt(std::move(clock));
    vc->setLocalDate({2027, 2, 28, 0, 23, 30, 0, 0});
    // formatNow takes no clock argument, so the runtime has to exist before it is called.
    EXPECT_EQ(DateTimeFormatter("yyyyMMdd").formatNow(), "20270228");
}

TEST(HarnessCommands, DumpSdkAndSimulationCommandsRunFromAScript) {
    Device d;
    Device::fromProfile("android", d);
    Runtime rt(std::make_unique<VirtualClock>(), d);
    rt.extensions().configureFor(d);
    registerHarnessCommands();
    UrlOpener::clearRecord();
    UrlOpener::open("http://example.test/privacy");

    std::string dir = ::testing::TempDir();
    ScriptRunner runner(rt);
    // Parsing runs nothing; the commands take effect in run(). The test does not create the sdk
    // directory under the temporary path, so it relies on dump-sdk to make it.
    ASSERT_TRUE(
        runner.parse("sdk-load-fail banner\n"
                     "sdk-online {\"freekey\":\"on\"}\n"
                     "frames 2\n"
                     "dump-sdk " +
                         dir +
                         "/sdk/calls.jsonl\n"
                         "dump-urls " +
                         dir + "/urls.txt\n",
                     "test.script"))
        << runner.error();
    EXPECT_EQ(runner.run(), 0) << runner.error();

    std::ifstream sdk(dir + "/sdk/calls.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(sdk, line));
    // The status is JSON inside a JSON string, and app_extra holds JSON text again, hence the
    // double escaping. It was delivered on the first of the two frames, at 33 ms.
    EXPECT_EQ(
        line,
        R"({"t":33,"ext":"com.vorlin.ane","status":"{\"what\":40,\"app_extra\":\"{\\\"freekey\\\":\\\"on\\\"}\"}","code":"status"})");
    std::ifstream urls(dir + "/urls.txt");
    ASSERT_TRUE(std::getline(urls, line));
    EXPECT_EQ(line, "http://example.test/privacy");
    std::remove((dir + "/sdk/calls.jsonl").c_str());
    std::remove((dir + "/urls.txt").c_str());

    ScriptRunner bad(rt);
    // The line parses although popup is not accepted. The argument is judged when the command
    // runs, and run() then returns 1.
    ASSERT_TRUE(bad.parse("sdk-load-fail popup\n", "bad.script"));
    EXPECT_EQ(bad.run(), 1);

    // With the extensions gone, a publisher command still parses but fails when it runs.
    rt.extensions().clear();
    ScriptRunner none(rt);
    ASSERT_TRUE(none.parse("sdk-auto\n", "none.script"));
    EXPECT_EQ(none.run(), 1) << "no publisher simulation under --no-ads";
    UrlOpener::clearRecord();
}

}  // namespace
}  // namespace platform::ext

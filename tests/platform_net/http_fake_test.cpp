/*
 * Checks what a request reports, and when, by running it against scripted replies on a virtual
 * clock, then checks how addresses are recorded, printed or turned into a command. A typical test
 * gives the fake transport its rules, loads a request, and advances the clock before each tick.
 * Listeners copy what arrives into a shared Seen, which the assertions read, so an empty Seen
 * means no event has come yet. The address test at the end works on static state, so it sets the
 * mode and empties the record itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/UrlOpener.h"

namespace platform {
namespace {

// Types and times grow in step, one entry per event, while text holds just the latest event's
// text.
struct Seen {
    std::vector<std::string> types;
    std::vector<std::int64_t> at;
    std::string text;
};

// A headless runtime on a virtual clock with a scripted transport behind its client.
class FakeHttp : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = std::make_shared<FakeTransport>();
        client = std::make_shared<HttpClient>(fake);
        runtime.setHttpClient(client);
    }

    // The listeners share ownership of the result, so it lives as long as either they or the test
    // need it. They also hold the fixture pointer to read its clock, so a watched request must not
    // fire after the fixture is gone.
    std::shared_ptr<Seen> watch(const std::shared_ptr<HttpRequest>& r) {
        auto seen = std::make_shared<Seen>();
        for (const char* type : {events::COMPLETE, events::IO_ERROR, events::SECURITY_ERROR})
            r->addEventListener(type, [this, seen](Event& e) {
                seen->types.push_back(e.type);
                seen->at.push_back(runtime.clock().millisSinceStart());
                seen->text = e.text;
            });
        return seen;
    }
    // The clock moves before the tick, so an event raised by that tick is stamped with the new
    // time: the first frame from zero reports 33, not 0.
    void frames(int n, std::int64_t ms = 33) {
        for (int i = 0; i < n; ++i) {
            runtime.virtualClock()->advance(ms);
            runtime.tick();
        }
    }

    Runtime runtime{std::make_unique<VirtualClock>()};
    std::shared_ptr<FakeTransport> fake;
    std::shared_ptr<HttpClient> client;
};

TEST_F(FakeHttp, RepliesComeAtTheirVirtualTimeAndNeverInsideLoad) {
    fake->route("/api_v1/ad_ng_list.php", FakeReply::ok("a\r\nb", 500));
    auto r = HttpRequest::create(runtime.httpClient());  // the runtime's client
    auto seen = watch(r);
    r->load("http://127.0.0.1:8765/api_v1/ad_ng_list.php?xram=12");
    EXPECT_TRUE(seen->types.empty());
    // The reply is due at 500 ms but can be noticed just on a tick: 15 * 33 = 495 is too early, 16
    // * 33 = 528 is the first tick past it.
    frames(15);  // 495 ms
    EXPECT_TRUE(seen->types.empty());
    frames(1);
    ASSERT_EQ(seen->types, std::vector<std::string>{events::COMPLETE});
    EXPECT_EQ(seen->text, "a\r\nb");
    EXPECT_EQ(seen->at[0], 528);

    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].url, "http://127.0.0.1:8765/api_v1/ad_ng_list.php?xram=12");
    EXPECT_EQ(fake->requests()[0].path, "/api_v1/ad_ng_list.php");
    EXPECT_EQ(fake->requests()[0].query, "xram=12");
    // The transport's stamp is the time of the load, which is 0 because no frame has run before
    // it.
    EXPECT_EQ(fake->requests()[0].ms, 0);
}

TEST_F(FakeHttp, TheRouteTableGivesEachOutcome) {
    struct Case {
        FakeReply reply;
        const char* type;
        // First multiple of 33 at or after the moment the outcome is due: 4000 gives 122 * 33 =
        // 4026, and 60000 gives 1819 * 33 = 60027.
        std::int64_t at;
    };
    const Case cases[] = {
        {FakeReply::ok("x"), events::COMPLETE, 33},
        {FakeReply::withStatus(204), events::COMPLETE, 33},
        {FakeReply::withStatus(404, "gone"), events::IO_ERROR, 33},
        {FakeReply::withStatus(500, "", 4000), events::IO_ERROR, 4026},
        {FakeReply::ioError("reset"), events::IO_ERROR, 33},
        {FakeReply::securityError(), events::SECURITY_ERROR, 33},
        {FakeReply::never(), events::IO_ERROR, 60027},            // gives up after 60 s
        {FakeReply::ok("late", 90000), events::IO_ERROR, 60027},  // so does a reply later than that
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Runtime rt(std::make_unique<VirtualClock>());
        fake->route("/p", c.reply);
        auto r = HttpRequest::create(runtime.httpClient());
        auto seen = std::make_shared<Seen>();
        for (const char* type : {events::COMPLETE, events::IO_ERROR, events::SECURITY_ERROR})
            r->addEventListener(type, [&rt, seen](Event& e) {
                seen->types.push_back(e.type);
                seen->at.push_back(rt.clock().millisSinceStart());
            });
        r->load("http://h/p");
        // The bound ends the loop if no event comes, and still leaves far more virtual time than
        // the 60 s limit needs.
        for (int i = 0; i < 2000 && seen->types.empty(); ++i) {
            rt.virtualClock()->advance(i < 100 ? 33 : 1000);  // coarse steps after the first 3.3 s
            rt.tick();
        }
        ASSERT_EQ(seen->types.size(), 1u);
        EXPECT_EQ(seen->types[0], c.type);
        // The coarse steps miss the 33 ms grid: after 3300 the clock reads 4300, so an outcome
        // listed at 4026 may be stamped 4300. A window of one coarse step allows for this.
        EXPECT_GE(seen->at[0], c.at);
        EXPECT_LT(seen->at[0], c.at + 1000);
    }
}

TEST_F(FakeHttp, QueuedRepliesComeFirstThenTheStandingRule) {
    fake->queue("/s", FakeReply::ioError());
    fake->queue("/s", FakeReply::withStatus(500));
    fake->route("/s", FakeReply::ok("fine"));
    auto r = HttpRequest::create(runtime.httpClient());
    auto seen = watch(r);
    // Each load uses up one queued reply, so the first two fail, and the last two both get the
    // standing rule, which isn't consumed.
    for (int i = 0; i < 4; ++i) {
        r->load("http://h/s");
        frames(1);
    }
    EXPECT_EQ(seen->types, (std::vector<std::string>{events::IO_ERROR, events::IO_ERROR, events::COMPLETE,
                                                     events::COMPLETE}));
    // No rule at all: like a refused connection.
    r->load("http://h/other");
    frames(1);
    EXPECT_EQ(seen->types.back(), events::IO_ERROR);
}

TEST_F(FakeHttp, CloseCancelsAndALoadWhileOpenReplacesTheFirst) {
    fake->route("/a", FakeReply::ok("A", 100));
    fake->route("/b", FakeReply::ok("B", 100));
    auto r = HttpRequest::create(runtime.httpClient());
    auto seen = watch(r);
    r->load("http://h/a");
    // Both replies would be due within the 330 ms that follow, so a first load left running would
    // show up as a second event.
    r->load("http://h/b");
    frames(10);
    ASSERT_EQ(seen->types.size(), 1u);
    EXPECT_EQ(seen->text, "B");

    r->load("http://h/a");
    // One frame is 33 ms, short of the 100 ms delay, so the close below meets a load still
    // waiting.
    frames(1);
    r->close();
    frames(10);
    EXPECT_EQ(seen->types.size(), 1u);
    EXPECT_EQ(fake->pending(), 0u);
}

TEST_F(FakeHttp, AListenerMayCloseAnotherRequestDueInTheSameStep) {
    fake->route("/x", FakeReply::ok("x", 100));
    auto first = HttpRequest::create(runtime.httpClient());
    auto second = HttpRequest::create(runtime.httpClient());
    auto secondSeen = watch(second);
    // Both replies fall due on the same tick, at 132 ms. The first listener closes the second
    // request during that delivery, so a list of due replies gathered beforehand must not be
    // followed blindly.
    first->addEventListener(events::COMPLETE, [second](Event&) { second->close(); });
    first->load("http://h/x");
    second->load("http://h/x");
    frames(5);
    EXPECT_TRUE(secondSeen->types.empty());
}

TEST_F(FakeHttp, ARequestDroppedBeforeItsReplyIsSafe) {
    fake->route("/x", FakeReply::ok("x", 100));
    {
        // The block holds the sole named reference, and the 165 ms run after it pass the reply's
        // due time with the request gone.
        auto r = HttpRequest::create(runtime.httpClient());
        r->load("http://h/x");
    }
    frames(5);
    EXPECT_EQ(client->pending(), 0u);
}

TEST_F(FakeHttp, SchemesOtherThanHttpAreRefusedBeforeTheTransport) {
    auto r = HttpRequest::create(runtime.httpClient());
    auto seen = watch(r);
    // Covers a foreign scheme, a script address, no scheme, no host and a line break inside the
    // address. Each is reported as an event on the next frame, not by load() itself.
    for (const char* address : {"ftp://h/x", "javascript:alert(1)", "h/x", "https://", "http://h/a\nb"}) {
        r->load(address);
        frames(1);
    }
    EXPECT_EQ(seen->types, std::vector<std::string>(5, events::SECURITY_ERROR));
    EXPECT_TRUE(fake->requests().empty());
    // An empty refusal means the address is accepted; the scheme is matched without regard to
    // case.
    EXPECT_EQ(HttpClient::refusal("HTTPS://example.test/x"), "");
}

TEST(UrlOpener, RecordsAndNeverHandsOnWhatItMustNotOpen) {
    // Record mode keeps the addresses in a list that outlasts this test, hence the clearing before
    // and after.
    UrlOpener::setMode(UrlOpener::Mode::Record);
    UrlOpener::clearRecord();
    UrlOpener::open("http://example.test/privacy");
    UrlOpener::open("market://details?id=x");
    EXPECT_EQ(UrlOpener::opened(),
              (std::vector<std::string>{"http://example.test/privacy", "market://details?id=x"}));

    // The whole address stays one argument, spaces and semicolon included, so it isn't split into
    // further words or commands.
    EXPECT_EQ(UrlOpener::commandFor("https://example.test/a b;rm -rf ~"),
              (std::vector<std::string>{"xdg-open", "https://example.test/a b;rm -rf ~"}));
    // An empty command means there is nothing to run. This covers other schemes, text that would
    // read as an option, and control characters.
    EXPECT_TRUE(UrlOpener::commandFor("market://details?id=x").empty());
    EXPECT_TRUE(UrlOpener::commandFor("--help").empty());
    EXPECT_TRUE(UrlOpener::commandFor("file:///etc/passwd").empty());
    EXPECT_TRUE(UrlOpener::commandFor("http://x/\x01").empty());

    std::vector<std::string> lines;
    setLogCapture([&](const std::string& l) { lines.push_back(l); });
    UrlOpener::setMode(UrlOpener::Mode::Print);
    UrlOpener::open("http://example.test/shop");
    // The capture refers to the local vector, so it has to be removed before that vector goes out
    // of scope.
    setLogCapture(nullptr);
    UrlOpener::setMode(UrlOpener::Mode::Record);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("http://example.test/shop"), std::string::npos);
    // Print mode records as well: two addresses from before plus this one.
    EXPECT_EQ(UrlOpener::opened().size(), 3u);
    UrlOpener::clearRecord();
}

}  // namespace
}  // namespace platform

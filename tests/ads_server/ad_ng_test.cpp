// The ad NG list request made during start-up: its address, the reply rule, the retries on the
// 15-second timer, the hold during a suspension and the restart from the resumption.
#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace {

using platform::FakeReply;
using List = std::vector<std::string>;

const std::string kNgAddress = R"(http://127\.0\.0\.1:18931/api_v1/ad_ng_list\.php\?xram=(\d+))";
// Each attempt has 10 s to answer; failed attempts are retried on the ticks of a 15 s timer.
constexpr std::int64_t kTimeoutMs = 10000, kRetryMs = 15000;

class AdNgTest : public ServerFixture {
  protected:
    // Checks that request i went out in the exact form with xram from 1 to 1000.
    void expectNgAddress(std::size_t i) {
        auto sent = sentTo(kNgPath);
        ASSERT_LT(i, sent.size());
        long xram = numberIn(sent[i].url, kNgAddress);
        EXPECT_GE(xram, 1) << sent[i].url;
        EXPECT_LE(xram, 1000) << sent[i].url;
    }
    // Time of request i after request i - 1.
    std::int64_t gap(std::size_t i) {
        auto sent = sentTo(kNgPath);
        return sent.at(i).ms - sent.at(i - 1).ms;
    }
    double frameMs() const { return stepper->frameInterval(); }
};

TEST_F(AdNgTest, ReplyReplacesTheStoredListOnlyWhenNotBlankAndEndsTheRequest) {
    struct Case {
        std::string body;
        List expected;
    };
    const List old{"old.example"};
    const std::vector<Case> cases{
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a\nb"}},                                        // only CR LF separates
        {" \r\n\t x.jp/ad \t\r\n y \n", {"\t x.jp/ad \t", " y"}},  // ends trimmed, tabs kept
        {"a\r\n\r\nb", {"a", "", "b"}},                            // empty pieces are skipped where used
        {"ページ\r\nb", {"ページ", "b"}},
        {" \r\n\r\n \n", old},  // blank: unchanged
        {"", old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.body));
        transport->clearRequests();
        storeNgList(old);
        transport->route(kNgPath, FakeReply::ok(c.body, 500));
        launch();
        ASSERT_EQ(sentTo(kNgPath).size(), 1u) << "sent during the start-up";
        EXPECT_EQ(sentTo(kNgPath)[0].ms, 0);
        expectNgAddress(0);
        EXPECT_EQ(ng().get_ng_list(), old) << "the earlier run's list is in force until a reply";

        runUntil(60000);
        EXPECT_EQ(ng().get_ng_list(), c.expected);
        EXPECT_EQ(sentTo(kNgPath).size(), 1u) << "no retry after a completed reply";

        // The list survives into the next launch, before its own reply.
        beforeCreate = nullptr;
        transport->route(kNgPath, FakeReply::never());
        launch();
        EXPECT_EQ(ng().get_ng_list(), c.expected);
    }
}

TEST_F(AdNgTest, FirstRunBeforeAnyReplyHasAnEmptyList) {
    transport->route(kNgPath, FakeReply::never());
    launch();
    EXPECT_TRUE(ng().get_ng_list().empty());
    EXPECT_TRUE(ng().so->data()[AD_NG::kKey].isArray());
}

// The seeds put the attempt's draw at the very bottom and the very top of the random source's
// range, where the number's ends show.
TEST_F(AdNgTest, TheRandomNumberRunsFromOneToAThousand) {
    struct Case {
        std::uint64_t seed;
        long xram;
    };
    transport->route(kNgPath, FakeReply::never());
    launch();
    for (const Case& c : {Case{2144, 1}, Case{1061, 1000}}) {
        SCOPED_TRACE(c.seed);
        transport->clearRequests();
        rt->random().seed(c.seed);
        AD_NG own(kHost, main.get());
        auto sent = sentTo(kNgPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(numberIn(sent[0].url, kNgAddress), c.xram) << sent[0].url;
    }
}

TEST_F(AdNgTest, FailuresAreRetriedOnTheFifteenSecondTicksUntilAReplyComes) {
    struct Case {
        const char* name;
        FakeReply failure;
        std::int64_t failsAfterMs;  // when the attempt counts as failed
    };
    const std::vector<Case> cases{
        {"I/O error", FakeReply::ioError(), 0},
        {"security error", FakeReply::securityError(), 0},
        {"status 500 with a body", FakeReply::withStatus(500, "oops\r\nerror page"), 0},
        {"status 404", FakeReply::withStatus(404, "Not Found", 2000), 2000},
        {"a reply that is not UTF-8", FakeReply::ok("a\xff\xfe\r\nb"), 0},
        {"no answer", FakeReply::never(), kTimeoutMs},
        {"an answer after the time-out", FakeReply::ok("late", 12000), kTimeoutMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        storeNgList({"old"});
        transport->route(kNgPath, c.failure);
        launch();

        // The first retry comes one retry period after the failure (within a frame), and later
        // ones fall on the retry timer's ticks whatever each attempt took.
        runUntil(c.failsAfterMs + kRetryMs + 3 * kRetryMs - 1000);
        auto sent = sentTo(kNgPath);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_GE(gap(1), c.failsAfterMs + kRetryMs);
        EXPECT_LE(gap(1), c.failsAfterMs + kRetryMs + 2 * frameMs());
        for (std::size_t i = 2; i < sent.size(); ++i) {
            EXPECT_GE(gap(i), kRetryMs) << i;
            EXPECT_LE(gap(i), kRetryMs + 2 * frameMs()) << i;
            expectNgAddress(i);
        }
        EXPECT_EQ(ng().get_ng_list(), List{"old"}) << "a failure changes nothing";
        EXPECT_EQ(ng().chudanFlg, 0);

        transport->route(kNgPath, FakeReply::ok("new\r\n"));
        runUntil(now() + 3 * kRetryMs);
        EXPECT_EQ(sentTo(kNgPath).size(), 5u) << "the retries end with a reply";
        EXPECT_EQ(ng().get_ng_list(), List{"new"});
    }
}

TEST_F(AdNgTest, AFailureWhileSuspendedWaitsForTheResumption) {
    struct Case {
        const char* name;
        FakeReply first;
        std::int64_t suspendAtMs;
        std::size_t sentWhileSuspended;  // a retry armed before the suspension still goes
    };
    const std::vector<Case> cases{
        {"time-out during the suspension", FakeReply::never(), 5000, 1},
        {"retry armed before the suspension, failing during it", FakeReply::ioError(), 5000, 2},
    };
    const std::int64_t resumeAtMs = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        transport->route(kNgPath, c.first);
        launch();
        runUntil(c.suspendAtMs);
        rt->application().deactivate();
        ASSERT_EQ(main->chudanFlg, 1);
        transport->route(kNgPath, FakeReply::ioError());
        runUntil(resumeAtMs);
        EXPECT_EQ(sentTo(kNgPath).size(), c.sentWhileSuspended) << "held, not retried";
        EXPECT_EQ(ng().chudanFlg, 1);

        transport->route(kNgPath, FakeReply::ok("x.example"));
        rt->application().activate();
        ASSERT_EQ(main->chudanFlg, 0);
        EXPECT_EQ(ng().chudanFlg, 0);
        std::int64_t resumedAt = now();
        runUntil(resumedAt + kRetryMs + 1000);
        auto sent = sentTo(kNgPath);
        ASSERT_EQ(sent.size(), c.sentWhileSuspended + 1);
        EXPECT_GT(sent.back().ms, resumedAt);
        EXPECT_LE(sent.back().ms, resumedAt + kRetryMs + frameMs()) << "within one retry period";
        EXPECT_EQ(ng().get_ng_list(), List{"x.example"});

        // A resumption with nothing held back sends nothing.
        rt->application().deactivate();
        rt->application().activate();
        runUntil(now() + 2 * kRetryMs);
        EXPECT_EQ(sentTo(kNgPath).size(), c.sentWhileSuspended + 1);
    }
}

TEST_F(AdNgTest, NothingArrivesAfterTheListIsGone) {
    struct Case {
        const char* name;
        FakeReply reply;
    };
    const std::vector<Case> cases{
        {"reply pending", FakeReply::ok("a\r\nb", 2000)},
        {"time-out pending", FakeReply::never()},
        {"retry armed", FakeReply::ioError()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hub's own list request is over before the one under test is made.
        transport->route(kNgPath, FakeReply::ok(""));
        launch();
        frames(5);
        transport->clearRequests();
        transport->route(kNgPath, c.reply);
        auto own = std::make_unique<AD_NG>(kHost, main.get());
        frames(5);
        ASSERT_EQ(sentTo(kNgPath).size(), 1u);
        auto so = own->so;
        own.reset();
        runUntil(now() + 4 * kRetryMs);
        EXPECT_EQ(sentTo(kNgPath).size(), 1u) << "no retry from a list that is gone";
        EXPECT_TRUE(so->data()[AD_NG::kKey].empty()) << "no reply taken";
    }
}

}  // namespace

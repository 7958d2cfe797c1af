// The video-network settings request made during start-up: its address, the reply format and what
// is recorded from it, the retries on the 15-second timer, the hold during a suspension and the
// restart from the resumption.
#include <gtest/gtest.h>

#include "VideoFixture.h"

namespace {

using platform::FakeReply;

// A regular expression, so the dots and the question mark of the address are escaped. Its one
// group takes the digits of xram, which expectAddress checks for the range 1 to 1000.
const std::string kAddress =
    R"(http://127\.0\.0\.1:18931/api_v1/get_reword_ver2\.php\?app_id=121&xram=(\d+))";
// Each attempt has 10 s to answer; failed attempts are retried on the ticks of a 15 s timer.
constexpr std::int64_t kTimeoutMs = 10000, kRetryMs = 15000;

// The helpers index into the requests recorded for kSettingsPath in the order they were sent: 0 is
// the first attempt, 1 the first retry. The transport outlives each launch, so tests with several
// launches clear its requests to count from zero again.
class VideoSettingsTest : public VideoFixture {
  protected:
    void expectAddress(std::size_t i) {
        auto sent = sentTo(kSettingsPath);
        ASSERT_LT(i, sent.size());
        long xram = numberIn(sent[i].url, kAddress);
        EXPECT_GE(xram, 1) << sent[i].url;
        EXPECT_LE(xram, 1000) << sent[i].url;
    }
    // Needs i of at least 1: with 0, i - 1 wraps round to the largest size_t and at() throws.
    std::int64_t gap(std::size_t i) {
        auto sent = sentTo(kSettingsPath);
        return sent.at(i).ms - sent.at(i - 1).ms;
    }
    struct Admob {
        int use, per;
        std::string zone;
        int useInter, perInter;
        std::string zoneInter;
        bool operator==(const Admob&) const = default;
    };
    Admob admob() {
        auto& f = front();
        return {f.admob_use,       f.priority_admob_per,       f.admob_zone,
                f.admob_use_inter, f.priority_admob_per_inter, f.admob_zone_inter};
    }
    // A share of -1 stands for none recorded, which differs from the 0 that a share such as abc is
    // read as.
    static inline const Admob kUntouched{0, -1, "", 0, -1, ""};
};

TEST_F(VideoSettingsTest, OneRequestLeavesAtStartUpInTheAddressForm) {
    transport->route(kSettingsPath, FakeReply::never());
    launch();
    auto sent = sentTo(kSettingsPath);
    ASSERT_EQ(sent.size(), 1u);
    // launch() runs no frame, so time 0 means the request goes out while Main is being created.
    EXPECT_EQ(sent[0].ms, 0);
    expectAddress(0);
    // Start-up order: the NG list, the video settings, the install notice.
    std::vector<std::string> order;
    for (const auto& s : transport->requests()) order.push_back(s.path);
    auto at = [&](const std::string& path) {
        return std::find(order.begin(), order.end(), path) - order.begin();
    };
    EXPECT_LT(at("/api_v1/ad_ng_list.php"), at(kSettingsPath));
    EXPECT_LT(at(kSettingsPath), at("/install/kavel_install.php"));
    EXPECT_FALSE(front().isCreated);
}

// The seeds put the attempt's draw at the very bottom and the very top of the random source's
// range, where the number's ends show.
TEST_F(VideoSettingsTest, TheRandomNumberRunsFromOneToAThousand) {
    struct Case {
        std::uint64_t seed;
        long xram;
    };
    transport->route(kSettingsPath, FakeReply::never());
    launch();
    for (const Case& c : {Case{2144, 1}, Case{1061, 1000}}) {
        SCOPED_TRACE(c.seed);
        transport->clearRequests();
        auto own = std::make_shared<VideoRewardsPlus>();
        // Seeded right before the construction, since the constructor sends at once and another
        // draw in between would shift the number. The separate front and the cleared list keep the
        // launch's own request out of the check.
        rt->random().seed(c.seed);
        VideoRewardID request(own, main.get());
        auto sent = sentTo(kSettingsPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(numberIn(sent[0].url, kAddress), c.xram) << sent[0].url;
    }
}

TEST_F(VideoSettingsTest, AReplyIsDecodedFilteredAndRecordedOnce) {
    struct Case {
        const char* name;
        std::string profile;
        std::string language;
        std::string body;
        Admob expected;
        Pairs settingsContain;  // entries the recorded settings must hold
    };
    // A group counts as used once its key is given. Its share then becomes 50 from 50 but 0 from
    // abc, and a missing zone stays empty; the text z+1%2F2 decodes to z 1/2. A network that is
    // left out keeps its key with an empty value: after vungle_per_and= the entry nend_key_and=n
    // is blanked, while nend_key_and_inter=ni stays because no interstitial share was given.
    const std::vector<Case> cases{
        {"Android admob",
         "android",
         "en",
         "admob_key_and=k&admob_zone_and=z&admob_per_and=50",
         {1, 50, "z", 0, -1, ""},
         {}},
        {"Android interstitial only, share not a number",
         "android",
         "en",
         "admob_key_and_inter=ki&admob_zone_and_inter=z+1%2F2&admob_per_and_inter=abc",
         {0, -1, "", 1, 0, "z 1/2"},
         {}},
        {"encoded names, blanks around the body",
         "android",
         "en",
         "\r\n admob%5Fkey%5Fand=k&admob_per_and=7&unknown=1 \r\n",
         {1, 7, "", 0, -1, ""},
         {{"unknown", "1"}}},
        {"no admob key: the rest is not recorded",
         "android",
         "en",
         "admob_zone_and=z&admob_per_and=5",
         kUntouched,
         {}},
        {"iOS reads the iOS keys",
         "ios",
         "en",
         "admob_key_and=a&admob_key_ios=k&admob_zone_ios=zi&admob_per_ios=9",
         {1, 9, "zi", 0, -1, ""},
         {}},
        {"Windows records nothing", "windows", "en", "admob_key_and=k&admob_per_and=5", kUntouched, {}},
        // A vungle or admob share (the empty text counts) leaves out nend and maio, per group.
        {"empty vungle share",
         "android",
         "en",
         "vungle_per_and=&nend_key_and=n&maio_key_and=m&nend_key_and_inter=ni",
         kUntouched,
         {{"nend_key_and", ""}, {"maio_key_and", ""}, {"nend_key_and_inter", "ni"}}},
        {"admob interstitial share",
         "android",
         "en",
         "admob_per_and_inter=0&nend_key_and=n&nend_key_and_inter=ni&maio_key_and_inter=mi",
         kUntouched,
         {{"nend_key_and", "n"}, {"nend_key_and_inter", ""}, {"maio_key_and_inter", ""}}},
        {"no share",
         "android",
         "en",
         "nend_key_and=n&maio_key_and=m",
         kUntouched,
         {{"nend_key_and", "n"}, {"maio_key_and", "m"}}},
        {"share not a number or negative",
         "android",
         "en",
         "vungle_per_and=x&admob_per_and=-1&nend_key_and=n",
         {0, -1, "", 0, -1, ""},
         {{"nend_key_and", "n"}}},
        {"other platform's share",
         "android",
         "en",
         "vungle_per_ios=5&nend_key_and=n",
         kUntouched,
         {{"nend_key_and", "n"}}},
        {"Japanese device keeps them",
         "android",
         "ja",
         "vungle_per_and=5&nend_key_and=n&maio_key_and=m",
         kUntouched,
         {{"nend_key_and", "n"}, {"maio_key_and", "m"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        transport->route(kSettingsPath, FakeReply::ok(c.body, 500));
        launch(c.profile);
        // rt is replaced by launch(), which has already sent the request, so the reply's 500 ms
        // delay is what lets the language be in place before the reply is handled.
        rt->device().language = c.language;
        runFor(60000);
        EXPECT_EQ(sentTo(kSettingsPath).size(), 1u) << "no retry after a reply";
        EXPECT_EQ(admob(), c.expected);
        for (const auto& [key, value] : c.settingsContain) {
            auto it = settingsRequest().settings().find(key);
            ASSERT_NE(it, settingsRequest().settings().end()) << key;
            EXPECT_EQ(it->second, value) << key;
        }
        EXPECT_FALSE(front().isCreated);
    }
}

// A reply of nothing but blanks counts as an answer, not as a failure: no retry follows, whereas a
// lone word in the failure cases below is retried.
TEST_F(VideoSettingsTest, ABlankReplyEndsTheRequestSilently) {
    for (const std::string body : {"", " \r\n\r\n ", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(body));
        transport->clearRequests();
        transport->route(kSettingsPath, FakeReply::ok(body));
        launch();
        runFor(60000);
        EXPECT_EQ(sentTo(kSettingsPath).size(), 1u);
        EXPECT_TRUE(settingsRequest().settings().empty());
        EXPECT_EQ(admob(), kUntouched);
    }
}

TEST_F(VideoSettingsTest, FailuresAreRetriedOnTheFifteenSecondTicksUntilAReplyComes) {
    struct Case {
        const char* name;
        FakeReply failure;
        std::int64_t failsAfterMs;
    };
    // One malformed piece rejects the whole reply: in admob_key_and=k&admob_per_and the good first
    // pair is not recorded either. A 500 status rejects its pairs too, and an answer at 12 s is
    // too late because the attempt already failed at 10 s.
    const std::vector<Case> cases{
        {"I/O error", FakeReply::ioError(), 0},
        {"security error", FakeReply::securityError(), 0},
        {"status 500 with pairs", FakeReply::withStatus(500, "admob_key_and=k"), 0},
        {"status 404 late", FakeReply::withStatus(404, "", 2000), 2000},
        {"a lone word", FakeReply::ok("word"), 0},
        {"a piece without =", FakeReply::ok("admob_key_and=k&admob_per_and"), 0},
        {"an empty piece", FakeReply::ok("admob_key_and=k&&admob_per_and=5"), 0},
        {"a bad escape", FakeReply::ok("admob_key_and=%zz"), 0},
        {"a cut escape", FakeReply::ok("admob_key_and=k%4"), 0},
        {"not UTF-8", FakeReply::ok("admob_key_and=\xff\xfe"), 0},
        {"no answer", FakeReply::never(), kTimeoutMs},
        {"an answer after the time-out", FakeReply::ok("admob_key_and=k", 12000), kTimeoutMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        transport->route(kSettingsPath, c.failure);
        launch();

        // Stops 1 s short of the fifth attempt. With no answer the first attempt fails at 10 s,
        // the others leave at about 25, 40 and 55 s, and the run ends at 69 s, before the tick at
        // 70 s.
        runUntil(c.failsAfterMs + kRetryMs + 3 * kRetryMs - 1000);
        auto sent = sentTo(kSettingsPath);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_GE(gap(1), c.failsAfterMs + kRetryMs);
        EXPECT_LE(gap(1), c.failsAfterMs + kRetryMs + 2 * frameMs());
        for (std::size_t i = 2; i < sent.size(); ++i) {
            // Only the first gap includes failsAfterMs, because the timer keeps ticking from the
            // first failure: an attempt that times out after 10 s is over before the next tick, 15
            // s after it was sent.
            EXPECT_GE(gap(i), kRetryMs) << i;
            EXPECT_LE(gap(i), kRetryMs + 2 * frameMs()) << i;
            expectAddress(i);
        }
        EXPECT_EQ(admob(), kUntouched) << "a failure records nothing";
        EXPECT_EQ(settingsRequest().chudanFlg, 0);

        transport->route(kSettingsPath, FakeReply::ok("admob_key_and=k&admob_per_and=3"));
        runFor(3 * kRetryMs);
        EXPECT_EQ(sentTo(kSettingsPath).size(), 5u) << "the retries end with a reply";
        EXPECT_EQ(admob(), (Admob{1, 3, "", 0, -1, ""}));
    }
}

TEST_F(VideoSettingsTest, AFailureWhileSuspendedWaitsForTheResumption) {
    struct Case {
        const char* name;
        FakeReply first;
        std::size_t sentWhileSuspended;  // a retry armed before the suspension still goes
    };
    // With never, the one attempt times out at 10 s, inside the suspension that began at 5 s. With
    // the I/O error the timer is already running, so a second attempt leaves at 15 s, fails, and
    // that failure is the one held.
    const std::vector<Case> cases{
        {"time-out during the suspension", FakeReply::never(), 1},
        {"retry armed before the suspension, failing during it", FakeReply::ioError(), 2},
    };
    const std::int64_t suspendAtMs = 5000, resumeAtMs = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->clearRequests();
        transport->route(kSettingsPath, c.first);
        launch();
        runUntil(suspendAtMs);
        rt->application().deactivate();
        ASSERT_EQ(main->chudanFlg, 1);
        transport->route(kSettingsPath, FakeReply::ioError());
        runUntil(resumeAtMs);
        EXPECT_EQ(sentTo(kSettingsPath).size(), c.sentWhileSuspended) << "held, not retried";
        // 1 means a failed attempt is being held; the activation below clears it and lets the
        // retries go on.
        EXPECT_EQ(settingsRequest().chudanFlg, 1);

        transport->route(kSettingsPath, FakeReply::ok("admob_key_and=k"));
        rt->application().activate();
        ASSERT_EQ(main->chudanFlg, 0);
        EXPECT_EQ(settingsRequest().chudanFlg, 0);
        const std::int64_t resumedAt = now();
        runFor(kRetryMs + 1000);
        auto sent = sentTo(kSettingsPath);
        ASSERT_EQ(sent.size(), c.sentWhileSuspended + 1);
        // The retry isn't sent by the resumption itself but on a later timer tick, so it may take
        // up to one period.
        EXPECT_GT(sent.back().ms, resumedAt);
        EXPECT_LE(sent.back().ms, resumedAt + kRetryMs + frameMs()) << "within one retry period";
        EXPECT_EQ(front().admob_use, 1);

        // A resumption with nothing held back sends nothing.
        rt->application().deactivate();
        rt->application().activate();
        runFor(2 * kRetryMs);
        EXPECT_EQ(sentTo(kSettingsPath).size(), c.sentWhileSuspended + 1);
    }
}

TEST_F(VideoSettingsTest, NothingArrivesAfterTheRequestOrItsFrontIsGone) {
    struct Case {
        const char* name;
        FakeReply reply;
        bool dropRequest;  // drop the request itself, or only the front it records into
    };
    const std::vector<Case> cases{
        {"reply pending", FakeReply::ok("admob_key_and=k", 2000), true},
        {"time-out pending", FakeReply::never(), true},
        {"retry armed", FakeReply::ioError(), true},
        {"front gone before the reply", FakeReply::ok("admob_key_and=k", 2000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The blank reply ends the launch's own request, so after the five frames and the clearing
        // only the request built here can add to the count.
        transport->route(kSettingsPath, FakeReply::ok(""));
        launch();
        frames(5);
        transport->clearRequests();
        transport->route(kSettingsPath, c.reply);
        auto own = std::make_shared<VideoRewardsPlus>();
        auto request = std::make_unique<VideoRewardID>(own, main.get());
        // About 167 ms at 30 frames a second: enough for the I/O error to arrive and arm the
        // retry, but well before the 2 s reply and the 10 s time-out, so each case is dropped in
        // the state its name gives.
        frames(5);
        ASSERT_EQ(sentTo(kSettingsPath).size(), 1u);
        if (c.dropRequest) {
            request.reset();
        } else {
            // This frees the front only if the request holds no owning reference to it, which the
            // test relies on.
            own.reset();
        }
        // One minute passes the 2 s reply, the 10 s time-out and several retry ticks, so whatever
        // was pending has had its chance to arrive.
        runFor(4 * kRetryMs);
        if (c.dropRequest) {
            EXPECT_EQ(sentTo(kSettingsPath).size(), 1u) << "no retry from a request that is gone";
            EXPECT_EQ(own->admob_use, 0) << "no reply taken";
        } else {
            EXPECT_TRUE(request->settings().empty());
        }
    }
}

}  // namespace

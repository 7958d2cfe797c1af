// The install notice of the start-up: its address, what a success stores, what a failure leaves,
// one notice at a time, and nothing after its owner is gone.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "ads/MyDB.h"

namespace {

using platform::FakeReply;

// Ends at "os=" so that each test can append the digit it expects: 1 for ios, 2 for android. The
// group captures the random number.
const std::string kInstallAddress = R"(http://127\.0\.0\.1:18931/install/kavel_install\.php\?ram=(\d+)&os=)";
// A notice not answered within 3 s has failed.
constexpr std::int64_t kTimeoutMs = 3000;

class InstallNoticeTest : public ServerFixture {
  protected:
    // Start-up also asks for the ad NG list. That request is left unanswered, and the route must
    // be set before a test launches, since the request goes out during the launch.
    void SetUp() override { transport->route(kNgPath, FakeReply::never()); }
};

TEST_F(InstallNoticeTest, SentAtEachLaunchUntilOneSucceeds) {
    struct Case {
        const char* name;
        std::string profile;
        FakeReply reply;
        bool succeeds;
    };
    // The delays lie on both sides of the 3000 ms limit: 2900 still succeeds, 4000 does not. A 204
    // with an empty body counts as much as a 200, so the body plays no part in the success.
    const std::vector<Case> cases{
        {"200 at once", "android", FakeReply::ok("OK"), true},
        {"204 just within 3 s, empty body", "ios", FakeReply::withStatus(204, "", 2900), true},
        {"answer after 4 s", "android", FakeReply::ok("OK", 4000), false},
        {"no answer", "ios", FakeReply::never(), false},
        {"status 500", "android", FakeReply::withStatus(500, "error"), false},
        {"status 404", "android", FakeReply::withStatus(404), false},
        {"I/O error", "ios", FakeReply::ioError(), false},
        {"security error", "android", FakeReply::securityError(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without new files, the "install" mark stored by an earlier successful case would keep
        // this launch from sending.
        files = platform::MemoryFileSystem::create();  // a fresh installation
        transport->clearRequests();
        transport->route(kInstallPath, c.reply);
        launch(c.profile);
        auto sent = sentTo(kInstallPath);
        ASSERT_EQ(sent.size(), 1u);
        const std::string os = c.profile == "ios" ? "1" : "2";
        long ram = numberIn(sent[0].url, kInstallAddress + os);
        EXPECT_GE(ram, 1) << sent[0].url;
        EXPECT_LE(ram, 99999) << sent[0].url;
        // Read after the launch and before time runs, so that only writes made by the notice's
        // outcome are counted, not those of the start-up.
        int written = main->so->loadedIterator();

        // Runs well past the time-out and past the 4 s answer, which must not be stored although
        // it is a 200.
        runUntil(10000);
        EXPECT_EQ(main->so->data["install"].toInt(), c.succeeds ? 1 : 0);
        EXPECT_EQ(main->so->loadedIterator() - written, c.succeeds ? 1 : 0) << "a success flushes";
        // The pending mark is cleared after a failure as well as after a success.
        EXPECT_EQ(main->myDB->install_chu, 0);
        EXPECT_EQ(sentTo(kInstallPath).size(), 1u) << "not retried within the run";

        // The next launch reads what was written and sends again only when nothing succeeded.
        transport->route(kInstallPath, FakeReply::ok("OK"));
        // The files are kept and the requests are not cleared, so the count covers both launches:
        // it stays at 1 after a success and becomes 2 after a failure.
        launch(c.profile);
        EXPECT_EQ(sentTo(kInstallPath).size(), c.succeeds ? 1u : 2u);
        runUntil(1000);
        EXPECT_EQ(main->so->data["install"].toInt(), 1);
    }
}

TEST_F(InstallNoticeTest, OneNoticeAtATime) {
    transport->route(kInstallPath, FakeReply::never());
    launch();
    ASSERT_EQ(sentTo(kInstallPath).size(), 1u);
    // install_chu is 1 while a notice waits for its outcome, and this is the state in which a
    // second call is turned away.
    EXPECT_EQ(main->myDB->install_chu, 1);
    main->myDB->_install(main->domain, main->appPrefix, main->so, 2);
    EXPECT_EQ(sentTo(kInstallPath).size(), 1u) << "a second notice while one is pending sends nothing";

    // 3100 ms is just past the limit; the time-out alone, with no reply, has to free the way for
    // the next notice.
    runUntil(kTimeoutMs + 100);
    EXPECT_EQ(main->myDB->install_chu, 0);
    transport->route(kInstallPath, FakeReply::ok("OK"));
    main->myDB->_install(main->domain, main->appPrefix, main->so, 2);
    EXPECT_EQ(sentTo(kInstallPath).size(), 2u) << "after the time-out a notice may go again";
    // The reply is taken on a later frame, not inside _install, so the stored mark can be read
    // only after some frames.
    frames(3);
    EXPECT_EQ(main->so->data["install"].toInt(), 1);
}

// The seeds put the draw at the very bottom and the very top of the random source's range.
TEST_F(InstallNoticeTest, TheRandomNumberRunsFromOneTo99999) {
    transport->route(kInstallPath, FakeReply::never());
    launch();
    struct Case {
        std::uint64_t seed;
        long ram;
    };
    for (const Case& c : {Case{153499, 1}, Case{117342, 99999}}) {
        SCOPED_TRACE(c.seed);
        transport->clearRequests();
        // The route never answers, so a MyDB shared between the cases would still have its first
        // notice pending and send nothing for the second seed.
        MyDB db;
        // Seeded right before the call, so that the notice's number is the first draw; any draw in
        // between would shift the result.
        rt->random().seed(c.seed);
        db._install(kHost, "kavel", main->so, 2);
        auto sent = sentTo(kInstallPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(numberIn(sent[0].url, kInstallAddress + "2"), c.ram) << sent[0].url;
    }
}

TEST_F(InstallNoticeTest, TheProductCodeCannotChangeTheAddress) {
    transport->route(kInstallPath, FakeReply::never());
    launch();
    struct Case {
        std::string code;
        std::string path;
    };
    // The code must stay one piece of the path: '/', '?', '&', '=' and '#' are percent-encoded,
    // dots stay as they are, and "é" becomes its two UTF-8 bytes, %C3%A9.
    const std::vector<Case> cases{
        {"kavel", "/install/kavel_install.php"},
        {"a b/../c?d&os=1#e", "/install/a%20b%2F..%2Fc%3Fd%26os%3D1%23e_install.php"},
        {"ké", "/install/k%C3%A9_install.php"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        transport->clearRequests();
        MyDB db;
        db._install(kHost, c.code, main->so, 2);
        // Counts requests to every path, as the path differs by case; this works because the
        // start-up's own requests were cleared above.
        ASSERT_EQ(transport->requests().size(), 1u);
        const auto& sent = transport->requests()[0];
        EXPECT_EQ(sent.path, c.path);
        // regex_match must cover the whole query, so an "os=1" slipped in through the code would
        // fail here.
        EXPECT_TRUE(std::regex_match(sent.query, std::regex(R"(ram=\d+&os=2)"))) << sent.query;
    }
}

TEST_F(InstallNoticeTest, NothingArrivesAfterTheNoticeIsGone) {
    transport->route(kInstallPath, FakeReply::never());
    launch();
    struct Case {
        const char* name;
        FakeReply reply;
    };
    // The two things that can still arrive for a pending notice: its reply after 1000 ms and its
    // time-out after 3000 ms.
    for (const Case& c :
         {Case{"reply pending", FakeReply::ok("OK", 1000)}, Case{"time-out pending", FakeReply::never()}}) {
        SCOPED_TRACE(c.name);
        transport->route(kInstallPath, c.reply);
        auto db = std::make_unique<MyDB>();
        db->_install(kHost, "kavel", main->so, 2);
        // Lets the notice get under way before its owner is destroyed.
        frames(2);
        db.reset();
        runUntil(now() + 2 * kTimeoutMs);
        // The shared object outlives the MyDB, so a reply taken after the destruction would show
        // here as 1. The 6 s just run cover both the reply and the time-out.
        EXPECT_EQ(main->so->data["install"].toInt(), 0) << "no reply taken";
    }
}

}  // namespace

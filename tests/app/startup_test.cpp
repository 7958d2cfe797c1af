// The start-up of the document object: its order, what it writes on a first and a later launch,
// what it derives from the frame rate and the screen, and what it never logs.
#include <gtest/gtest.h>

#include <algorithm>

#include "HubFixture.h"
#include "ads/AdManager.h"
#include "ads/AttributionRecord.h"
#include "ads/InterAdMC.h"
#include "app/Loading.h"
#include "app/StaticStringKey.h"
#include "app/TextManager.h"
#include "platform/ext/AttributionSim.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/storage/SharedObject.h"

namespace {

using platform::ext::SdkRecord;

// Fixture for the start-up tests. Each test sets up stubbed replies or hooks, calls launch() to
// build the document object, and then inspects the save store, the recorded SDK calls, the sent
// requests or the object's own fields. A test that launches more than once relies on saved data
// surviving between launches. Setup that start-up itself depends on has to come before launch(),
// because much of what is checked happens inside that call.
class StartupTest : public HubFixture {
  protected:
    // Opens the save store before Main does (the same store then serves the start-up) and returns
    // its write counter at that moment.
    void launchCountingFlushes(const std::string& profile = "android") {
        // The hook is set before launch() because start-up writes during construction. A counter
        // read afterwards would already include those writes, and the difference would be zero.
        beforeCreate = [this] { counterAtOpen = MyFileObject::getLocal("kavel")->loadedIterator(); };
        launch(profile);
    }
    // Meaningful only after launchCountingFlushes(). A plain launch() leaves counterAtOpen at its
    // previous value.
    int flushes() const { return main->so->loadedIterator() - counterAtOpen; }
    // The first-launch mark lives in a store of its own, not in "kavel", so it is read separately
    // and is not one of the two writes that flushes() counts.
    platform::Value firstLaunchMark() const {
        return MyFileObject::sharedObjects()->getLocal("vorlin_first_launch_cross")->data()["first_launch"];
    }

    int counterAtOpen = 0;
};

TEST_F(StartupTest, FirstLaunchFlushesTwiceAndLaterLaunchesNever) {
    launchCountingFlushes();
    EXPECT_EQ(flushes(), 2) << "the movie-interstitial mark, then the first-run record";
    EXPECT_EQ(main->so->data["ini"].toInt(), 1);
    EXPECT_EQ(main->so->data["useMovieInter"].toInt(), 1);
    EXPECT_EQ(main->so->data["kagi_su"][1].toInt(), 1);
    EXPECT_EQ(main->adManager->useInterMovieFlg, 1);
    EXPECT_EQ(main->adManager->kirikaeCntMax, 99999999);
    // show_cross is static and outlives a document object, so both launches in this test have to
    // set it afresh.
    EXPECT_FALSE(Main::show_cross);
    EXPECT_EQ(firstLaunchMark().toInt(), 1);

    // The same call runs against the data saved above. The counter base is taken again, so only
    // writes of this second launch would show.
    launchCountingFlushes();
    EXPECT_EQ(flushes(), 0);
    EXPECT_EQ(main->adManager->useInterMovieFlg, 1) << "the first run's mark keeps the movie mode on";
    EXPECT_EQ(main->adManager->kirikaeCntMax, 99999999);
    EXPECT_TRUE(Main::show_cross) << "every launch after the first";
}

TEST_F(StartupTest, RecordWithoutTheMovieMarkCountsFourSceneChangesWithEveryTriggerOff) {
    launch();
    // The first launch leaves a complete record. Removing one key from it gives a store that has
    // its first-run record but no movie mark, which an empty store cannot give, since a first
    // launch writes the mark itself.
    main->so->data.remove("useMovieInter");
    // Without this write the next launch could still find the mark, and the checks below would
    // test the wrong case, hence the ASSERT.
    ASSERT_TRUE(main->so->flush());

    launch();
    auto& ads = *main->adManager;
    EXPECT_EQ(ads.useInterMovieFlg, 0);
    EXPECT_FALSE(ads.callMovieInterFunctionCheck);
    EXPECT_EQ(ads.kirikaeCntMax, 4);
    EXPECT_EQ(ads.dispSec, 99999999);
    // 1800 frames, which is 60 seconds at 30 frames per second.
    EXPECT_EQ(ads.houchiFPSCntMax, 60 * 30);
    EXPECT_FALSE(ads.sceneChangeOn);
    EXPECT_FALSE(ads.houchiOn);
    EXPECT_FALSE(ads.chudanFukkiOn);
}

TEST_F(StartupTest, ServicesAreReachedInTheStartUpOrder) {
    launch();
    // The SDK calls of the ad manager (6), the attribution start (15) and the closing event (31),
    // in one record of every extension.
    std::vector<std::string> sequence;
    // Only entries of kind Call are kept. Filtering one shared record keeps the interleaving
    // between extensions, which separate lists per extension would lose.
    for (const auto& e : rt->sdkRecord().entries())
        if (e.kind == platform::ext::SdkEntry::Kind::Call) sequence.push_back(e.ext + " " + e.name);
    std::vector<std::string> expected = {
        "ext.gameanalytics configureBuild",
        "ext.gameanalytics configureBuild",
        "ext.gameanalytics configureBuild",
        "ext.gameanalytics configureKeys",
        "ext.gameanalytics setEnabledInfoLog",
        "ext.gameanalytics initialize",
        "com.vorlin.ane initSDKWithGameName",
        "com.umeng.ane eventWithLabel",
        "com.vorlin.ane loadVideoWithUnitId",
        "ext.attribution configure",
        "ext.attribution setDelayStart",
        "ext.attribution setAppSecret",
        "ext.attribution setLogLevel",
        "ext.attribution setSendInBackground",
        "ext.attribution setDeviceKnown",
        "ext.attribution setReadMobileEquipmentIdentity",
        "ext.attribution setAttributionCallback",
        "ext.attribution start",
        "ext.attribution sendFirstPackages",
        "com.vorlin.ane vorlinEventLog",
    };
    // Whole-vector equality also catches an extra, repeated or dropped call, not just a swapped
    // pair.
    EXPECT_EQ(sequence, expected);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(rt->sdkRecord().faults().empty()) << rt->sdkRecord().faults().front();
    auto last = calls(VorlinAdvert::EXTENSION_ID).back();
    EXPECT_EQ(last.args, (std::vector<platform::Value>{"Basic", "pre_start", "pre_start", ""}));

    // The in-house interstitial clip (7) lies under the splash (29), which is on top.
    ASSERT_GE(main->numChildren(), 2);
    // Child 0 is the bottom of the display list and the last child is the top. The size check
    // above guarantees that these are two different children.
    EXPECT_TRUE(std::dynamic_pointer_cast<InterAdMC>(main->getChildAt(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<zw_splash>(main->getChildAt(main->numChildren() - 1)));

    // The scene registry (16) and the first change's own gate (28).
    std::vector<std::string> registry;
    for (const auto& c : controller().sceneArr) registry.push_back(c.name());
    EXPECT_EQ(registry, (std::vector<std::string>{"StartScene", "SelectScene", "GameScene", "ViewScene",
                                                  "TitleScene"}));
    EXPECT_DOUBLE_EQ(controller().def_fps_ok_per, 0.7);
    EXPECT_DOUBLE_EQ(controller().def_fps_ok_sec, 1);
    EXPECT_DOUBLE_EQ(controller().onetime_fps_ok_per, 0.6);
    EXPECT_DOUBLE_EQ(controller().onetime_fps_ok_sec, 0.5);
    EXPECT_EQ(main->textManager->textLoaderArr.size(), 14u);
}

TEST_F(StartupTest, InstallNoticeIsSentAtEveryLaunchUntilOneSucceeds) {
    const std::string path = "/install/kavel_install.php";
    // Reads the transport's list anew on each call. Requests accumulate over launches, so the
    // expected totals run 1, 2, 2 and the last step shows that the third launch added none.
    auto notices = [&] {
        std::vector<platform::FakeTransport::Sent> sent;
        for (const auto& s : transport->requests())
            if (s.path == path) sent.push_back(s);
        return sent;
    };
    // The reply is routed before launch() because the notice goes out during start-up. The frames
    // that follow give the reply time to be handled.
    transport->route(path, platform::FakeReply::ioError());
    launch();
    frames(5);
    ASSERT_EQ(notices().size(), 1u);
    // rfind with position 0 tests for a prefix: it yields 0 only when the URL begins with this
    // text.
    EXPECT_EQ(notices()[0].url.rfind("http://127.0.0.1:18931" + path + "?ram=", 0), 0u);
    EXPECT_NE(notices()[0].query.find("&os=2"), std::string::npos);
    // A failed request leaves the flag at 0, and that is what makes the next launch try again.
    EXPECT_EQ(main->so->data["install"].toInt(), 0);

    transport->route(path, platform::FakeReply::ok("OK"));
    launch();
    frames(5);
    EXPECT_EQ(notices().size(), 2u);
    EXPECT_EQ(main->so->data["install"].toInt(), 1);

    launch();
    frames(5);
    EXPECT_EQ(notices().size(), 2u) << "never again once one succeeded";
}

TEST_F(StartupTest, InstallNoticeGivesUpAfterThreeSeconds) {
    transport->route("/install/kavel_install.php", platform::FakeReply::ok("late", 5000));
    launch("ios");
    EXPECT_NE(transport->requests().back().query.find("&os=1"), std::string::npos);
    // 180 frames are 6 seconds at 30 frames per second, longer than the 5000 ms delay of the
    // reply. A shorter run would end before the reply was due and would pass even with no time-out
    // at all.
    frames(6 * 30);
    EXPECT_EQ(main->so->data["install"].toInt(), 0) << "a reply after the time-out is not taken";
}

TEST_F(StartupTest, FrameCountsDeriveFromTheDocumentFrameRate) {
    struct Case {
        int fps;
        std::vector<int> multiples;  // fps_2, fps_3, fps_4, fps_h, fps_h_h, fps_h_h_h
    };
    // The halves drop their fraction: 30 gives 15, 7 and 3, while 24 gives 12, 6 and 3.
    for (const Case& c : {Case{30, {60, 90, 120, 15, 7, 3}}, Case{24, {48, 72, 96, 12, 6, 3}}}) {
        launch("android", c.fps);
        EXPECT_EQ(main->fps, c.fps);
        EXPECT_EQ((std::vector<int>{main->fps_2, main->fps_3, main->fps_4, main->fps_h, main->fps_h_h,
                                    main->fps_h_h_h}),
                  c.multiples)
            << c.fps << " fps";
        // Changing the rate afterwards must not move the derived counts: fps_2 stays 60 or 48 and
        // does not become 120.
        main->setFrameRate(60);
        EXPECT_EQ(main->fps_2, c.multiples[0]) << "computed once";
    }
}

TEST_F(StartupTest, DisplaySizeFollowsTheScreenRatio) {
    struct Case {
        const char* profile;
        int w, h, displayWidth, displaynHeight;
    };
    // The base size is 640 by 1120, a ratio of 1.75. A taller screen keeps the width: 1080x1920
    // gives 640 * 1920 / 1080 = 1137.8, cut to 1137. A wider one keeps the height: 1500x2000 gives
    // 1120 * 1500 / 2000 = 840. The same screen under the windows profile stays at the base size.
    for (const Case& c : {Case{"android", 1080, 1920, 640, 1137}, Case{"android", 1000, 2000, 640, 1280},
                          Case{"android", 1500, 2000, 840, 1120}, Case{"android", 640, 1120, 640, 1120},
                          Case{"windows", 1500, 2000, 640, 1120}}) {
        launch(c.profile, 30, c.w, c.h);
        EXPECT_EQ(main->displayWidth, c.displayWidth) << c.w << "x" << c.h;
        EXPECT_EQ(main->displaynHeight, c.displaynHeight) << c.w << "x" << c.h;
    }
}

TEST_F(StartupTest, StageSetUpFollowsThePlatform) {
    launch("ios");
    EXPECT_EQ(rt->stage().quality, "low");
    EXPECT_EQ(rt->stage().multitouchInputMode, platform::Stage::MultitouchMode::TouchPoint);
    EXPECT_EQ(rt->application().systemIdleMode, "keepAwake");
    EXPECT_EQ(rt->application().audioPlaybackMode, "ambient");
    EXPECT_TRUE(calls(platform::ext::GAME_ANALYTICS).empty()) << "game analytics is for Android only";

    launch("desktop");
    EXPECT_EQ(rt->application().systemIdleMode, "normal");
    // This looks at the whole record, so calls left over from the iOS launch above would fail it
    // too.
    EXPECT_TRUE(rt->sdkRecord().calls().empty()) << "no extension on the desktop";
    EXPECT_NE(main->sceneController, nullptr) << "start-up goes on without any SDK";
}

TEST_F(StartupTest, FailingAttributionStartLeavesStartUpGoing) {
    // The attribution start runs while the document object is being created, so the failure has to
    // be armed in the hook.
    beforeCreate = [this] { rt->extensions().attribution()->setStartFails(true); };
    launch();
    EXPECT_FALSE(AttributionService::started());
    EXPECT_NE(main->sceneController, nullptr);
    // An event sent after the failed start must leave no trace, so "start" has to remain the last
    // attribution call.
    AttributionService::trackEvent(StaticStringKey::FINISH_TOKEN);
    auto attribution = calls(platform::ext::ATTRIBUTION);
    EXPECT_EQ(attribution.back().name, "start") << "no first packages and no events after a failed start";
}

TEST_F(StartupTest, SecondDocumentObjectBuildsNothing) {
    launch();
    // The refused call must also leave the existing instance registered, which the next check
    // confirms.
    EXPECT_EQ(Main::create(), nullptr);
    EXPECT_EQ(Main::getInstance(), main.get());
}

TEST_F(StartupTest, NoSettingReachesTheLog) {
    // Verbose output is switched on before launch() so that debug lines are among those searched,
    // and off again before the first ASSERT, which could leave the test early.
    platform::setVerbose(true);
    launch();
    frames(5 * 30);  // past the attribution callback (3 s after the start)
    platform::setVerbose(false);
    // Proves that the capture worked and the callback ran. Without it, the search below could pass
    // on a log that lacks the very line most in question.
    ASSERT_TRUE(logged("attribution: {")) << "the callback's debug line was written";
    for (const auto& setting : StaticStringKey::settings()) {
        std::string value = StaticStringKey::value(setting.name);
        // An empty value would be found at position 0 of any line, so the search would report a
        // leak that means nothing.
        ASSERT_FALSE(value.empty()) << setting.name;
        for (const auto& line : logLines)
            EXPECT_EQ(line.find(value), std::string::npos) << setting.name << ": " << line;
    }
}

TEST_F(StartupTest, AttributionDebugLineLeavesOutTheTrackerTokenAndTheAdvertisingId) {
    AttributionRecord record;
    record.trackerToken = "tok123";
    record.trackerName = "Organic::sim";
    record.network = "Organic";
    record.campaign = "spring";
    record.adid = "5f1c2f0e-ad-id";
    // Calls the callback directly with known values, so the two forbidden ones can be searched for
    // literally. The network and campaign checks show that the line still carries content and is
    // not merely blank.
    std::string line = Main::attributionCallbackDelegate(record);
    EXPECT_EQ(line.find("tok123"), std::string::npos);
    EXPECT_EQ(line.find("5f1c2f0e-ad-id"), std::string::npos);
    EXPECT_NE(line.find("\"network\":\"Organic\""), std::string::npos);
    EXPECT_NE(line.find("\"campaign\":\"spring\""), std::string::npos);
}

}  // namespace

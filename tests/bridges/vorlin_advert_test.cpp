// The publisher bridge against the simulated SDK: native names and argument shapes per platform,
// answers, the platform test, the status dispatcher and the behaviour without an extension.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridges/BridgeFixture.h"
#include "bridges/VorlinAdvert.h"
#include "bridges/VorlinPrivateConst.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/PublisherSdkSim.h"

namespace {

const std::string EXT = VorlinAdvert::EXTENSION_ID;

// start() must run before sim is used. The pointer belongs to the runtime of the profile last
// started, so a test that switches profile has to go through start() again rather than keep the
// old simulation.
class VorlinBridge : public BridgeFixture {
  protected:
    // The profile, the placements the calls below use, and the SDK started (its call dropped from
    // the record).
    void start(const std::string& profile) {
        use(profile);
        sim = runtime->extensions().publisher();
        // A failed ASSERT leaves start() but not the test that called it, and it compiles here
        // only because start() returns void.
        ASSERT_TRUE(sim);
        // The ids the operations below pass: BN to the banner calls, IV to the interstitial, RV to
        // the video and NA to the native ones.
        sim->setPlacements({"BN", "IV", "RV", "NA"});
        VorlinAdvert::sdkInitWithAppId("0123456789", "0", "default");
        runtime->sdkRecord().clear();
    }
    std::shared_ptr<platform::ext::PublisherSdkSim> sim;
};

// One row per bridge operation. operation is the bridge's name, used in the log line off the
// phones; the recorded native name may differ, as startVideoWithUnitId is recorded as
// loadVideoWithUnitId.
struct ShapeCase {
    const char* operation;
    std::function<void()> run;
    const char* ios;      // the recorded call on iOS, or null for no call
    const char* android;  // the same on Android
};

// Shared by the test on the phones and the one off them, so an operation added here is checked in
// both. The static table is built at the first call and returned by reference; its lambdas capture
// nothing and can run again under each profile.
const std::vector<ShapeCase>& shapeCases() {
    using V = VorlinAdvert;
    // The strings must match the record to the letter, odd spellings included. Where the columns
    // differ, the bridge adapts the arguments: hideBanner drops the id on iOS,
    // startNativeWithUnitId drops the width and height on Android, and showNativeWithUnidId passes
    // the frame on Android but just the id on iOS. A null in the Android column means that the
    // operation is silent there, with neither a call nor a log line.
    static const std::vector<ShapeCase> cases = {
        {"startVideoWithUnitId", [] { V::startVideoWithUnitId("RV"); }, R"(loadVideoWithUnitId ["RV"])",
         R"(loadVideoWithUnitId ["RV"])"},
        {"isReadyVideo", [] { V::isReadyVideo("RV"); }, R"(isReadyVideoWithUnitId ["RV"])",
         R"(isReadyVideoWithUnitId ["RV"])"},
        {"showVideoWithUnitId", [] { V::showVideoWithUnitId("RV", "hint_video"); },
         R"(showVideoWithUnitId ["RV","hint_video"])", R"(showVideoWithUnitId ["RV","hint_video"])"},
        {"startInterstitialWithUnitId", [] { V::startInterstitialWithUnitId("IV"); },
         R"(loadInterstitialWithUnitId ["IV"])", R"(loadInterstitialWithUnitId ["IV"])"},
        {"isReadyInterstitial", [] { V::isReadyInterstitial("IV"); },
         R"(isReadyInterstitialWithUnitId ["IV"])", R"(isReadyInterstitialWithUnitId ["IV"])"},
        {"showInterstitialWithUnitId", [] { V::showInterstitialWithUnitId("IV"); },
         R"(showInterstitialWithUnitId ["IV"])", R"(showInterstitialWithUnitId ["IV"])"},
        {"startBannerWithUnitId", [] { V::startBannerWithUnitId("BN"); }, R"(loadBannerWithUnitId ["BN"])",
         R"(loadBannerWithUnitId ["BN"])"},
        {"setBannerAlignWithOffset", [] { V::setBannerAlignWithOffset(34, 0, -14.5); },
         R"(setBannerAlignWithOffset [34,0,-14.5])", R"(setBannerAlignWithOffset [34,0,-14.5])"},
        {"showBannerWithUnitId", [] { V::showBannerWithUnitId("BN"); }, R"(showBannerWithUnitId ["BN"])",
         R"(showBannerWithUnitId ["BN"])"},
        {"hideBanner", [] { V::hideBanner("BN"); }, "hideBanner []", R"(hideBanner ["BN"])"},
        {"removeBanner", [] { V::removeBanner("BN"); }, "removeBanner []", R"(removeBanner ["BN"])"},
        {"isReadyBanner", [] { V::isReadyBanner("BN"); }, R"(isReadyBannerWithUnitId ["BN"])",
         R"(isReadyBannerWithUnitId ["BN"])"},
        {"startNativeWithUnitId", [] { V::startNativeWithUnitId(100, 100, "NA"); },
         R"(loadNativeWithUnitId [100,100,"NA"])", R"(loadNativeWithUnitId ["NA"])"},
        {"isReadyNative", [] { V::isReadyNative("NA"); }, R"(isReadyNativeWithUnitId ["NA"])",
         R"(isReadyNativeWithUnitId ["NA"])"},
        {"showNativeWithUnidId", [] { V::showNativeWithUnidId("10", "20", "300", "250", "NA"); },
         R"(showNativeWithUnitId ["NA"])", R"(showNativeWithUnitId ["10","20","300","250","NA"])"},
        {"layoutNativeWithFrame", [] { V::layoutNativeWithFrame(1, 2, 3, 4); }, "layoutWithFrame [1,2,3,4]",
         nullptr},
        {"removeNative", [] { V::removeNative("NA"); }, "removeNative []", R"(removeNative ["NA"])"},
        {"hideNative", [] { V::hideNative("NA"); }, "hideNative []", R"(hideNative ["NA"])"},
        {"receiveGameGroupID", [] { V::receiveGameGroupID("g7"); }, R"(receiveGameGroupId ["g7"])",
         R"(receiveGameGroupId ["g7"])"},
        {"receiveAdjustData", [] { V::receiveAdjustData("{}"); }, R"(receiveAdJustData ["{}"])",
         R"(receiveAdJustData ["{}"])"},
        {"getDeviceID", [] { V::getDeviceID(); }, "getDeviceID []", "getDeviceID []"},
        {"showSplash", [] { V::showSplash(true, 3); }, "showNativeSplash [true,3]", nullptr},
        {"isPrepareInterstital", [] { V::isPrepareInterstital(); }, "VLNIsReadyIV []", nullptr},
        {"MTGInitWithAppId", [] { V::MTGInitWithAppId("12345", "k"); }, R"(MTGInitWithAppId ["12345","k"])",
         nullptr},
        {"startMTGInterActiveWithUnitId", [] { V::startMTGInterActiveWithUnitId("u"); },
         R"(startMTGInterActiveWithUnitId ["u"])", nullptr},
        {"showMTGInterActiveWithUnitId", [] { V::showMTGInterActiveWithUnitId("u"); },
         R"(showMTGInterActiveWithUnitId ["u"])", nullptr},
        {"isReadyMTGInterActiveAd", [] { V::isReadyMTGInterActiveAd(); }, "isReadyMTGInterActiveAd []",
         nullptr},
        // The sort first, then the type, the position and the extra text, on both platforms.
        {"vorlinEventLog", [] { V::vorlinEventLog("sort", "type", "pos", "extra"); },
         R"(vorlinEventLog ["sort","type","pos","extra"])",
         R"(vorlinEventLog ["sort","type","pos","extra"])"},
    };
    return cases;
}

TEST_F(VorlinBridge, EachOperationCallsItsNativeFunctionWithThePlatformsArguments) {
    for (const char* profile : {"ios", "android"}) {
        const bool ios = std::string(profile) == "ios";
        for (const auto& c : shapeCases()) {
            SCOPED_TRACE(std::string(profile) + " " + c.operation);
            // Started afresh for each row, so that the record holds the calls of that one
            // operation and nothing left by the row before.
            start(profile);
            c.run();
            const char* expected = ios ? c.ios : c.android;
            // The whole list is compared, so a second call fails as surely as a wrong one. The
            // null test comes first because a std::string must not be built from a null pointer.
            EXPECT_EQ(calls(EXT), expected ? std::vector<std::string>{expected} : std::vector<std::string>{});
            EXPECT_EQ(faults(), std::vector<std::string>{});
            EXPECT_EQ(loggedCount("Not a Android/iOS module"), 0) << "no platform line on a phone";
        }
    }
}

TEST_F(VorlinBridge, SdkStartPassesOnlyTheAppIdOnIosAndAllThreeOnAndroid) {
    for (const auto& [profile, expected] : std::vector<std::pair<std::string, std::string>>{
             {"ios", R"(initSDKWithGameName ["0123456789"])"},
             {"android", R"(initSDKWithGameName ["0123456789","0","default"])"}}) {
        SCOPED_TRACE(profile);
        // use() rather than start(), because start() makes this very call itself and then drops it
        // from the record.
        use(profile);
        VorlinAdvert::sdkInitWithAppId("0123456789", "0", "default");
        // The app id is passed as text, which keeps its leading zero; as a number, 0123456789
        // would lose it.
        EXPECT_EQ(calls(EXT), std::vector<std::string>{expected});
        EXPECT_EQ(faults(), std::vector<std::string>{});
        EXPECT_TRUE(runtime->extensions().publisher()->initialised());
    }
}

TEST_F(VorlinBridge, AnswersComeFromTheNativeSideAndAreTyped) {
    start("ios");
    EXPECT_EQ(VorlinAdvert::sdkVersion(), "1.0-sim");
    EXPECT_EQ(calls(EXT), std::vector<std::string>{"sdkVersion []"});
    EXPECT_EQ(VorlinAdvert::getDeviceID(), "sim-device");
    EXPECT_FALSE(VorlinAdvert::isReadyBanner("BN"));
    VorlinAdvert::startBannerWithUnitId("BN");
    // A load is not finished when startBannerWithUnitId returns: the simulation completes it after
    // some frames, and 30 are enough for that. The same question answered false before the load.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(VorlinAdvert::isReadyBanner("BN")) << "loaded after the simulated delay";

    start("android");
    // Android answers with a fixed "1.0" of the bridge's own, whereas iOS asked the extension and
    // got "1.0-sim". The empty record at the end confirms that no native call was made for it.
    EXPECT_EQ(VorlinAdvert::sdkVersion(), "1.0");
    EXPECT_FALSE(VorlinAdvert::isPrepareInterstital());
    EXPECT_FALSE(VorlinAdvert::isReadyMTGInterActiveAd());
    EXPECT_EQ(calls(EXT), std::vector<std::string>{}) << "Android answers these without a call";
}

// Neither platform: the desktop profile (no extension) and the iOS simulator (extension present).
TEST_F(VorlinBridge, OffThePhonesEveryOperationLogsItsLineAndAnswersEmpty) {
    for (const char* device : {"desktop", "ios-simulator"}) {
        SCOPED_TRACE(device);
        const bool simulator = std::string(device) == "ios-simulator";
        use(simulator ? "ios" : "desktop");
        // Set after use(), which chooses the device. The profile remains iOS and its extension is
        // present; the x86_64 in the system's name is what makes the bridge treat the device as
        // neither platform.
        if (simulator) runtime->device().os = "iPhone OS 17.2 x86_64";
        for (const auto& c : shapeCases()) {
            // Emptied for each operation, so that the count of 1 belongs to this operation alone.
            logLines.clear();
            c.run();
            // The line carries the bridge's name for the operation, not the native one:
            // startBannerWithUnitId is named in it, although its native call is
            // loadBannerWithUnitId.
            EXPECT_EQ(
                loggedCount(std::string("Vorlin-Function-") + c.operation + "-Not a Android/iOS module"), 1)
                << c.operation;
        }
        // The version question is the odd one out: it returns the line itself as its answer, while
        // the device id comes back empty and the readiness question answers false.
        EXPECT_EQ(VorlinAdvert::sdkVersion(), "Vorlin-Function-sdkVersion-Not a Android/iOS module");
        EXPECT_EQ(VorlinAdvert::getDeviceID(), "");
        EXPECT_FALSE(VorlinAdvert::isReadyVideo("RV"));
        // The record is not emptied inside the loop, so this one check covers every operation
        // tried on the device. It matters most on the simulator, where an extension is there to be
        // called.
        EXPECT_EQ(calls(EXT), std::vector<std::string>{});
    }
}

TEST_F(VorlinBridge, WithoutTheExtensionNothingIsCalledAndStartUpGoesOn) {
    use("android", /*withSdks=*/false);  // --no-ads
    VorlinAdvert::sdkInitWithAppId("0123456789", "0", "default");
    // The instance itself still exists without the extension; its context is what stays null, so
    // callers may use getInstance() but not count on extContext.
    EXPECT_EQ(VorlinAdvert::getInstance()->extContext, nullptr);
    EXPECT_EQ(loggedCount("Vorlin createExtensionContext error"), 1);
    VorlinAdvert::vorlinEventLog("sort", "type", "pos", "");
    EXPECT_FALSE(VorlinAdvert::isReadyVideo("RV"));
    // Still "1.0", because on Android the bridge answers this without the extension.
    EXPECT_EQ(VorlinAdvert::sdkVersion(), "1.0");
    EXPECT_EQ(VorlinAdvert::getDeviceID(), "");
    EXPECT_TRUE(runtime->sdkRecord().entries().empty());
    // Several operations have run since the first count, and none of them tried to create the
    // context again.
    EXPECT_EQ(loggedCount("Vorlin createExtensionContext error"), 1) << "made once";
    EXPECT_EQ(loggedCount("0123456789"), 0) << "the app id is never logged";
}

// Listeners on the codes the game registers (and a few more), each recording "code" or "code:text".
class VorlinDispatch : public VorlinBridge {
  protected:
    // Listeners are set after start(), on the instance of that runtime. Codes 6, 40, 41 and 43
    // have listeners that receive a text from the message; the other slots filled here take no
    // argument.
    void SetUp() override {
        start("android");
        auto bridge = VorlinAdvert::getInstance();
        // Each call returns a new listener that holds the code by value, so it stays valid after
        // the helper has returned. ran is a member, so the captured this is enough to reach it.
        auto plain = [this](int code) { return [this, code] { ran.push_back(std::to_string(code)); }; };
        auto text = [this](int code) {
            return [this, code](const std::string& t) { ran.push_back(std::to_string(code) + ":" + t); };
        };
        bridge->setInterstitialCloseListener(plain(0));
        bridge->setInterstitialShowFailListener(plain(2));
        bridge->setVideoCloseListener(text(6));
        bridge->setVideoShowFailListener(plain(9));
        bridge->setNativeClickListerner(plain(20));
        bridge->setXcodeDidSendZeroListerner(plain(23));
        bridge->setxcodeDidSendSixtyListerner(plain(24));
        bridge->setMTGInterActiveDidMissListernerListerner(plain(35));
        bridge->setBannerClickListener(plain(39));
        bridge->setReceiveAppExtraListerner(text(40));
        bridge->setReceiveUnitExtraListerner(text(41));
        bridge->setVideoRewardedListener(text(43));
    }
    // Sends one message and returns what the listeners recorded for it. The list is emptied first,
    // checked to be still empty after the injection, and filled by the single frame that follows.
    // The result is a copy, so a later delivery does not change it.
    std::vector<std::string> deliver(const std::string& level) {
        ran.clear();
        sim->injectStatus(level);
        EXPECT_TRUE(ran.empty()) << "never inside the sending call";
        frame();
        return ran;
    }
    std::vector<std::string> ran;
};

TEST_F(VorlinDispatch, EachStatusReachesTheListenerOfItsCodeBetweenFrames) {
    using R = std::vector<std::string>;
    // A text listener gets one field of the message: with code 6 and reward_status "1" the record
    // is "6:1", and with the field absent it is "6:". Code 9 ignores the same field. For code 40
    // the extra is JSON kept inside a string, so its escapes are undone once and the listener sees
    // plain JSON text. As 0 is the interstitial close, an absent, null or textual code must not be
    // read as 0.
    const std::vector<std::pair<std::string, R>> cases = {
        {R"({"what":0})", {"0"}},
        {R"({"what":2})", {"2"}},
        {R"({"what":6,"reward_status":"1"})", {"6:1"}},
        {R"({"what":6,"reward_status":"0"})", {"6:0"}},
        {R"({"what":6})", {"6:"}},
        {R"({"what":9,"reward_status":"1"})", {"9"}},
        {R"({"what":20})", {"20"}},
        {R"({"what":35})", {"35"}},
        {R"({"what":39})", {"39"}},
        {R"({"what":40,"app_extra":"{\"freekey\":\"on\"}"})", {R"(40:{"freekey":"on"})"}},
        {R"({"what":40})", {"40:"}},
        {R"({"what":41,"unit_extra":"u=1"})", {"41:u=1"}},
        {R"({"what":43,"reward_status":"1"})", {"43:1"}},
        // Not dispatched, or no listener slot: nothing runs.
        {R"({"what":12})", {}},
        {R"({"what":13})", {}},
        {R"({"what":25})", {}},
        {R"({"what":27})", {}},
        {R"({"what":42})", {}},
        {R"({"what":99})", {}},
        {R"({"what":-1})", {}},
        // Codes 23 and 24 act only with a main clip.
        {R"({"what":23})", {}},
        {R"({"what":24})", {}},
        // Malformed messages are dropped; none of them counts as an interstitial close.
        {"not json", {}},
        {"null", {}},
        {"", {}},
        {"{}", {}},
        {"[0]", {}},
        {R"({"what":"0"})", {}},
        {R"({"what":null,"reward_status":"1"})", {}},
    };
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        EXPECT_EQ(deliver(level), expected);
    }
    // Dropping a malformed message must also be quiet: even "not json" may not leave a fault
    // behind.
    EXPECT_EQ(faults(), std::vector<std::string>{});
}

TEST_F(VorlinDispatch, ASecondSetterReplacesTheListenerAndListenersMayActInsideTheDispatch) {
    auto bridge = VorlinAdvert::getInstance();
    bridge->setInterstitialCloseListener([this] { ran.push_back("first"); });
    // Each code has one slot, not a list: the "first" listener is overwritten here and does not
    // run.
    bridge->setInterstitialCloseListener([this] {
        ran.push_back("second");
        // A load retried from inside the listener, and the slot replaced while it runs.
        VorlinAdvert::startInterstitialWithUnitId("IV");
        // Replaces the slot that is being run. Destroying a std::function while its body is
        // running is undefined behaviour, so the dispatcher must not execute the stored function
        // in place. The replacement takes effect with the next status, which is why "third"
        // appears only in the second delivery.
        VorlinAdvert::getInstance()->setInterstitialCloseListener([this] { ran.push_back("third"); });
    });
    EXPECT_EQ(deliver(R"({"what":0})"), std::vector<std::string>{"second"});
    EXPECT_EQ(calls(EXT), std::vector<std::string>{R"(loadInterstitialWithUnitId ["IV"])"});
    EXPECT_EQ(deliver(R"({"what":0})"), std::vector<std::string>{"third"});
    // A null listener empties the slot, and the same status then runs nothing.
    bridge->setInterstitialCloseListener(nullptr);
    EXPECT_EQ(deliver(R"({"what":0})"), std::vector<std::string>{});

    // The SDK's own statuses, in the order it sends them.
    bridge->setInterstitialDidLoadListener([this] { ran.push_back("loaded"); });
    // Queues one failing load. The fail listener below asks again from inside the dispatch, and
    // the queue then holds no further failure, so the order to expect is "failed", then "loaded".
    sim->queueLoadOutcome(platform::ext::PublisherSdkSim::Kind::Interstitial, false);
    bridge->setInterstitialLoadFailListener([this] {
        ran.push_back("failed");
        VorlinAdvert::startInterstitialWithUnitId("IV");
    });
    ran.clear();
    VorlinAdvert::startInterstitialWithUnitId("IV");
    // Enough frames for two simulated loads one after the other, the failed one and its retry.
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"failed", "loaded"}));
    EXPECT_EQ(faults(), std::vector<std::string>{});
}

// Holds a reference to the caller's list, not a copy, so the list must outlive the clip.
struct RecordingClip : VorlinAdvert::MainClip {
    explicit RecordingClip(std::vector<std::string>& log) : log(log) {}
    void StopGame() override { log.push_back("StopGame"); }
    void ActiveGame() override { log.push_back("ActiveGame"); }
    std::vector<std::string>& log;
};

TEST_F(VorlinDispatch, CodesTwentyThreeAndTwentyFourDriveTheMainClipFirst) {
    // Leaves the Android runtime that SetUp started. The two listeners needed here are set again
    // on the instance fetched after the switch, so nothing set for Android is relied on.
    start("ios");
    auto bridge = VorlinAdvert::getInstance();
    bridge->setXcodeDidSendZeroListerner([this] { ran.push_back("23"); });
    bridge->setxcodeDidSendSixtyListerner([this] { ran.push_back("24"); });
    // The clip and the listeners write to the same list, so the list also shows the order: the
    // clip acts first, then the listener.
    auto clip = std::make_shared<RecordingClip>(ran);
    bridge->setMain(clip);

    EXPECT_EQ(deliver(R"({"what":23})"), (std::vector<std::string>{"StopGame", "23"}));
    // On iOS the dispatcher reads the SDK version first; code 23 then stops the display link.
    EXPECT_EQ(calls(EXT), (std::vector<std::string>{"sdkVersion []", "stopDisplayLink []"}));
    EXPECT_EQ(deliver(R"({"what":24})"), (std::vector<std::string>{"ActiveGame", "24"}));

    clip.reset();  // held weakly: a clip that is gone acts no more
    runtime->sdkRecord().clear();
    // The listener for code 23 is still set, yet it does not run: without a living clip the
    // dispatcher skips the listener and the display link as well, and just the version query is
    // left.
    EXPECT_EQ(deliver(R"({"what":23})"), std::vector<std::string>{});
    EXPECT_EQ(calls(EXT), std::vector<std::string>{"sdkVersion []"});
    EXPECT_EQ(faults(), std::vector<std::string>{});
}

TEST_F(VorlinBridge, FunctionToStringKeysByNameOrByTicker) {
    int runs = 0;
    // With true the given name itself is the key.
    EXPECT_EQ(VorlinAdvert::functionToString(
                  "close", [&] { ++runs; }, true),
              "close");
    // With false the name is ignored and a counter supplies the key: "0" here, then "1" for the
    // next function. The named call above used up no number, and the counter must be fresh when
    // the test begins.
    EXPECT_EQ(VorlinAdvert::functionToString(
                  "x", [&] { ++runs; }, false),
              "0");
    EXPECT_EQ(VorlinAdvert::functionToString(
                  "y", [&] { ++runs; }, false),
              "1");
    // A null function gets an empty key in both modes, so an empty key can stand for no function.
    EXPECT_EQ(VorlinAdvert::functionToString("z", nullptr, false), "");
    EXPECT_EQ(VorlinAdvert::functionToString("z", nullptr, true), "");
    // Making a key must not run the function it stands for.
    EXPECT_EQ(runs, 0);
}

}  // namespace

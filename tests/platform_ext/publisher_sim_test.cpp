/*
 * Drives a simulated ad SDK through a headless runtime on a virtual clock and checks the status
 * codes, overlay pieces, call records and faults it produces. A test starts a runtime, makes calls
 * on an extension context, then advances frames; the load and show statuses arrive during those
 * frames, not inside the call that caused them. The status listener collects them in order, and
 * the tests compare the whole sequence of codes with the expected one. Time stands still between
 * frames, so the waits are exact and repeatable. Initialisation has to come before loads and
 * shows, or the call is recorded as a fault.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/OverlayLayer.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/SdkRecord.h"
#include "platform/input/Keyboard.h"
#include "platform/storage/Json.h"

namespace platform::ext {
namespace {

using Kind = PublisherSdkSim::Kind;
// The unit ids handed to the simulation as its placements, one per kind of ad. A load with a
// banner id outside this set, such as "OtherBN", is recorded as an unknown unit.
const char* const BN = "AppBN";
const char* const IV = "AppIV";
const char* const RV = "AppRV";
const char* const NA = "AppNA";

// One received status: the virtual time it arrived, the code parsed from its JSON level, the raw
// level text, and whether it came while a call was still running. The code is -1 when the level
// does not parse, so tests of malformed levels compare the text.
struct Status {
    std::int64_t ms;
    int what;
    std::string level;
    bool insideCall;
};

// A headless runtime on the android profile (screen 1080 x 2340) with the standard simulations and
// one context of the publisher extension whose statuses are collected.
class PublisherSim : public ::testing::Test {
  protected:
    // A fatal failure inside start() during SetUp makes the test framework skip the test body, so
    // the tests can use sim and context without checking them.
    void SetUp() override { start("android"); }
    void TearDown() override { context.reset(); }

    // Builds a fresh runtime, simulation and context for a profile. Tests with several cases call
    // it once per case, which resets the clock, the call record, the faults and the collected
    // statuses. A handler in onStatus is kept.
    void start(const std::string& profile) {
        // The context was created from the old runtime's extension registry, so it is released
        // before that runtime is replaced.
        context.reset();
        Device d;
        ASSERT_TRUE(Device::fromProfile(profile, d));
        d.screenResolutionX = 1080;
        d.screenResolutionY = 2340;
        runtime = std::make_unique<Runtime>(std::make_unique<VirtualClock>(), d);
        // The registry has to be configured for the device first: this decides which extensions
        // exist, and the next line and the context creation both depend on it.
        runtime->extensions().configureFor(d);
        sim = runtime->extensions().publisher();
        ASSERT_TRUE(sim);
        sim->setPlacements({BN, IV, RV, NA});
        context = ExtensionContext::createExtensionContext(runtime->extensions(), PUBLISHER_ADS);
        ASSERT_TRUE(context);
        statuses.clear();
        context->addEventListener(events::STATUS, [this](Event& e) {
            EXPECT_EQ(e.code, "status");
            auto v = parseJson(e.level);
            // The status is stored before onStatus runs, so a handler that makes another call
            // still finds the status that triggered it in the list with its own insideCall value.
            statuses.push_back(
                {runtime->clock().millisSinceStart(), v ? (*v)["what"].toInt() : -1, e.level, inCall});
            // The handler receives a reference into the vector, which is valid until the next
            // status is appended.
            if (onStatus) onStatus(statuses.back());
        });
    }

    // Raises inCall around the call so that the listener can tell a status sent synchronously from
    // one sent by a later frame.
    Value call(const std::string& name, std::vector<Value> args = {}) {
        inCall = true;
        Value v = context->call(name, args);
        inCall = false;
        return v;
    }
    void init() {
        // The argument count differs by platform: one on iOS, three on Android. A wrong count
        // would be recorded as a fault and upset the tests that expect an exact number of faults.
        if (runtime->device().manufacturer.find("iOS") != std::string::npos)
            call("initSDKWithGameName", {"0123456789"});
        else
            call("initSDKWithGameName", {"0123456789", "0", "default"});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Integer division gives 33 ms a frame. The clock moves before the tick, so work that
            // falls due within this step is seen by the same frame.
            runtime->virtualClock()->advance(1000 / 30);
            runtime->tick();
        }
    }
    // Runs whole frames until at least ms have passed, so it can overshoot by up to 32 ms:
    // runFor(1300) takes 40 frames, or 1320 ms.
    void runFor(std::int64_t ms) {
        std::int64_t until = runtime->clock().millisSinceStart() + ms;
        while (runtime->clock().millisSinceStart() < until) frames(1);
    }
    std::vector<int> whats() const {
        std::vector<int> out;
        for (auto& s : statuses) out.push_back(s.what);
        return out;
    }
    // Presses and releases the pointer on the middle of a named child of an overlay piece.
    void tapOn(const std::shared_ptr<Sprite>& piece, const std::string& child) {
        ASSERT_TRUE(piece);
        // An empty child name means the piece itself, which is how the tests tap the body of an ad
        // rather than one of its buttons.
        auto target =
            child.empty() ? std::static_pointer_cast<DisplayObject>(piece) : piece->getChildByName(child);
        ASSERT_TRUE(target) << child;
        Rectangle r = target->getBounds(nullptr);
        double x = r.x + r.width / 2, y = r.y + r.height / 2;
        // The coordinates are captured by value because the queued function runs later, in a frame
        // after this one has been computed.
        runtime->queueInput([x, y](InputDispatcher& in) {
            in.pointerDown(x, y);
            in.pointerUp(x, y);
        });
        frames(2);  // the press in step 1 of the first, the status it causes in step 1 of the next
    }
    // The record belongs to the runtime, so faults add up within one start() and begin empty after
    // the next.
    std::vector<std::string> faults() const { return runtime->sdkRecord().faults(PUBLISHER_ADS); }

    std::unique_ptr<Runtime> runtime;
    std::shared_ptr<PublisherSdkSim> sim;
    std::shared_ptr<ExtensionContext> context;
    std::vector<Status> statuses;
    // Optional hook run after a status is stored; tests use it to log the order of events or to
    // make a call from inside a dispatch.
    std::function<void(const Status&)> onStatus;
    bool inCall = false;
};

// Follows one rewarded video through its codes: 10 loaded, 8 shown, 43 rewarded, 6 closed.
// Readiness is false while loading, true after 10, and false again once shown.
TEST_F(PublisherSim, RewardedVideoLoadsShowsRewardsAndCloses) {
    init();
    call("loadVideoWithUnitId", {RV});
    EXPECT_EQ(call("isReadyVideoWithUnitId", {RV}), Value(false));
    runFor(1300);
    ASSERT_EQ(whats(), std::vector<int>{10});
    // The load takes at least 1200 ms of virtual time, so the status falls in the last few frames
    // of the 1320 ms that have run.
    EXPECT_GE(statuses[0].ms, 1200);
    EXPECT_EQ(call("isReadyVideoWithUnitId", {RV}), Value(true));

    call("showVideoWithUnitId", {RV, "hint_video"});
    EXPECT_EQ(whats(), std::vector<int>{10}) << "a status inside the call";
    frames(1);
    EXPECT_EQ(whats(), (std::vector<int>{10, 8}));
    EXPECT_TRUE(sim->overlay().visible(SimOverlay::Piece::Video));
    EXPECT_EQ(call("isReadyVideoWithUnitId", {RV}), Value(false));  // the show consumed it

    // The whole game is covered; input on the overlay never reaches the stage's other listeners.
    int gamePresses = 0;
    runtime->stage().addEventListener(events::MOUSE_DOWN, [&](Event&) { ++gamePresses; });
    tapOn(sim->overlay().sprite(SimOverlay::Piece::Video), "");
    EXPECT_EQ(gamePresses, 0);

    runFor(5000);
    EXPECT_EQ(whats(), (std::vector<int>{10, 8, 43}));
    EXPECT_EQ((*parseJson(statuses[2].level))["reward_status"], Value("1"));
    EXPECT_TRUE(sim->videoEnded());

    // The close button is used after the video has ended; a tap on it sends 6 with the reward
    // status already earned.
    tapOn(sim->overlay().sprite(SimOverlay::Piece::Video), "videoClose");
    ASSERT_EQ(whats(), (std::vector<int>{10, 8, 43, 6}));
    // Compares the exact text, so the order of the keys, the lack of spaces and the quoted "1" are
    // all part of what is checked.
    EXPECT_EQ(statuses[3].level, R"({"what":6,"reward_status":"1"})");
    EXPECT_FALSE(sim->overlay().visible(SimOverlay::Piece::Video));
    for (auto& s : statuses) EXPECT_FALSE(s.insideCall);

    EXPECT_EQ(runtime->sdkRecord().callNames(PUBLISHER_ADS),
              (std::vector<std::string>{"initSDKWithGameName", "loadVideoWithUnitId",
                                        "isReadyVideoWithUnitId", "isReadyVideoWithUnitId",
                                        "showVideoWithUnitId", "isReadyVideoWithUnitId"}));
    // Calls are indexed in the order made, starting with the initialisation at 0: index 3 is the
    // second readiness query, which returned true, and index 4 is the show.
    auto calls = runtime->sdkRecord().calls(PUBLISHER_ADS);
    EXPECT_EQ(calls[4].args, (std::vector<Value>{Value(RV), Value("hint_video")}));
    EXPECT_EQ(calls[3].ret, Value(true));
    EXPECT_TRUE(faults().empty());
}

TEST_F(PublisherSim, SkippingTheVideoClosesWithoutReward) {
    init();
    call("loadVideoWithUnitId", {RV});
    runFor(1300);
    call("showVideoWithUnitId", {RV, "key_video"});
    frames(2);
    runtime->queueBackKey();  // ignored while it plays
    frames(1);
    EXPECT_TRUE(sim->overlay().visible(SimOverlay::Piece::Video));
    // The back key is also kept from the application: it neither closes the video nor leads to an
    // exit request.
    EXPECT_FALSE(runtime->application().exitRequested());
    tapOn(sim->overlay().sprite(SimOverlay::Piece::Video), "skip");
    EXPECT_EQ(whats(), (std::vector<int>{10, 8, 6}));
    EXPECT_EQ(statuses.back().level, R"({"what":6,"reward_status":"0"})");
    // Longer than the 5000 ms run that brings the reward in the full viewing, so a reward timer
    // left running after the skip would show up here.
    runFor(6000);
    EXPECT_EQ(whats().size(), 3u) << "no reward after a skip";
}

// Plays a video to its close without input, once per scripted outcome. Watch and CloseWith pass
// through the reward code 43, Skip goes straight to the close, and ShowFailure gives 9 in place of
// 8 and has no close.
TEST_F(PublisherSim, ScriptedVideoOutcomes) {
    using Mode = PublisherSdkSim::VideoOutcome::Mode;
    struct Case {
        PublisherSdkSim::VideoOutcome outcome;
        std::vector<int> whats;
        std::string last;
    };
    const Case cases[] = {
        {{Mode::Watch, {}}, {10, 8, 43, 6}, R"({"what":6,"reward_status":"1"})"},
        {{Mode::Skip, {}}, {10, 8, 6}, R"({"what":6,"reward_status":"0"})"},
        {{Mode::ShowFailure, {}}, {10, 9}, R"({"what":9})"},
        {{Mode::CloseWith, std::string("")}, {10, 8, 43, 6}, R"({"what":6,"reward_status":""})"},
        {{Mode::CloseWith, std::nullopt}, {10, 8, 43, 6}, R"({"what":6})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // A new runtime per case keeps the statuses and the scripted outcome of one case out of
        // the next.
        start("android");
        sim->setVideoOutcome(c.outcome);
        init();
        call("loadVideoWithUnitId", {RV});
        runFor(1300);
        call("showVideoWithUnitId", {RV, "hint_video"});
        runFor(7000);
        EXPECT_EQ(whats(), c.whats);
        EXPECT_EQ(statuses.back().level, c.last);
        // Whatever the outcome, the unit must end idle, including after a failed show.
        EXPECT_EQ(sim->state(Kind::Video), PublisherSdkSim::UnitState::Idle);
    }
}

// In auto mode the ads close without taps. The interstitial loads sooner than the video, hence 3
// before 10, and each show is given enough time to finish before the next call.
TEST_F(PublisherSim, AutoModeWatchesVideosAndClosesInterstitials) {
    sim->setAutoMode(true);
    init();
    call("loadVideoWithUnitId", {RV});
    call("loadInterstitialWithUnitId", {IV});
    runFor(1300);
    call("showInterstitialWithUnitId", {IV});
    runFor(2100);
    call("showVideoWithUnitId", {RV, "hint_video"});
    runFor(5600);
    EXPECT_EQ(whats(), (std::vector<int>{3, 10, 1, 0, 8, 43, 6}));
}

// Covers a show with nothing loaded (2), then a load (3), a show (1), a tap (5) and a close (0).
// The tap leaves the ad open; it is the back key that closes it.
TEST_F(PublisherSim, InterstitialShowTapAndCloseByTheBackKey) {
    init();
    call("showInterstitialWithUnitId", {IV});  // nothing loaded yet
    frames(1);
    EXPECT_EQ(whats(), std::vector<int>{2});

    call("loadInterstitialWithUnitId", {IV});
    runFor(900);
    EXPECT_EQ(whats(), (std::vector<int>{2, 3}));
    EXPECT_EQ(call("isReadyInterstitialWithUnitId", {IV}), Value(true));

    call("showInterstitialWithUnitId", {IV});
    EXPECT_FALSE(sim->overlay().visible(SimOverlay::Piece::Interstitial)) << "the overlay follows status 1";
    frames(1);
    EXPECT_EQ(whats(), (std::vector<int>{2, 3, 1}));
    ASSERT_TRUE(sim->overlay().visible(SimOverlay::Piece::Interstitial));
    Rectangle cover = sim->overlayBounds(Kind::Interstitial);
    Rectangle visible = OverlayLayer::visibleArea();
    EXPECT_LE(cover.x, visible.x);
    EXPECT_GE(cover.bottom(), visible.bottom());

    tapOn(sim->overlay().sprite(SimOverlay::Piece::Interstitial), "");
    EXPECT_EQ(whats().back(), 5);

    bool closed = false;
    // The hook would run if the application exited, so the flag staying false shows that the
    // overlay took the key.
    runtime->application().exitHook = [&](int) { closed = true; };
    runtime->queueBackKey();
    frames(2);
    EXPECT_FALSE(closed) << "the back key went to the ad, not to the system";
    EXPECT_EQ(whats(), (std::vector<int>{2, 3, 1, 5, 0}));
    EXPECT_FALSE(sim->overlay().visible(SimOverlay::Piece::Interstitial));
    EXPECT_EQ(call("isReadyInterstitialWithUnitId", {IV}), Value(false));
    EXPECT_TRUE(faults().empty());
}

TEST_F(PublisherSim, TheCloseButtonOfTheInterstitial) {
    init();
    call("loadInterstitialWithUnitId", {IV});
    runFor(900);
    call("showInterstitialWithUnitId", {IV});
    frames(1);
    tapOn(sim->overlay().sprite(SimOverlay::Piece::Interstitial), "close");
    EXPECT_EQ(whats(), (std::vector<int>{3, 1, 0}));
}

// Checks that the application is deactivated before the show status and activated again before the
// close status. Both listeners and the status hook write to one list, which makes their relative
// order visible.
TEST_F(PublisherSim, DeviceLikeModeSuspendsAroundFullScreenAds) {
    sim->setDeviceLike(true);
    std::vector<std::string> order;
    runtime->application().addEventListener(events::DEACTIVATE,
                                            [&](Event&) { order.push_back("deactivate"); });
    runtime->application().addEventListener(events::ACTIVATE, [&](Event&) { order.push_back("activate"); });
    onStatus = [&](const Status& s) { order.push_back(std::to_string(s.what)); };
    init();
    call("loadInterstitialWithUnitId", {IV});
    runFor(900);
    call("showInterstitialWithUnitId", {IV});
    frames(1);
    sim->closeInterstitial();
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"3", "deactivate", "1", "activate", "0"}));
}

// Two failures are queued. The first two load calls merge and use up one, giving a single 17; the
// next load uses the second; the retry from inside that status finds the queue empty and succeeds
// with 16.
TEST_F(PublisherSim, LoadOutcomesComeFromAQueueAndLoadsMerge) {
    init();
    sim->queueLoadOutcome(Kind::Banner, false);
    sim->queueLoadOutcome(Kind::Banner, false);
    call("loadBannerWithUnitId", {BN});
    call("loadBannerWithUnitId", {BN});  // merged into the pending load
    runFor(600);
    EXPECT_EQ(whats(), std::vector<int>{17});
    // A failed load may be retried from inside its own status; the next status comes later.
    onStatus = [&](const Status& s) {
        if (s.what == 17) call("loadBannerWithUnitId", {BN});
    };
    call("loadBannerWithUnitId", {BN});
    // Long enough for two banner loads one after the other: the one that fails and the retry
    // started from its status.
    runFor(1200);
    EXPECT_EQ(whats(), (std::vector<int>{17, 17, 16}));
    EXPECT_EQ(call("isReadyBannerWithUnitId", {BN}), Value(true));
    onStatus = nullptr;

    call("loadBannerWithUnitId", {BN});  // while ready: did-load again
    runFor(600);
    EXPECT_EQ(whats(), (std::vector<int>{17, 17, 16, 16}));
    for (auto& s : statuses) EXPECT_FALSE(s.insideCall);
}

// Unlike a shown video or interstitial, or a hidden native ad, a banner remains ready after it has
// been shown and hidden.
TEST_F(PublisherSim, BannerIsDrawnAtItsAlignmentAndStaysReadyWhenHidden) {
    init();
    call("loadBannerWithUnitId", {BN});
    call("setBannerAlignWithOffset", {34, 0, -14});
    runFor(600);
    call("showBannerWithUnitId", {BN});
    frames(1);
    EXPECT_EQ(whats(), (std::vector<int>{16, 14}));
    Rectangle visible = OverlayLayer::visibleArea();
    Rectangle banner = sim->overlayBounds(Kind::Banner);
    // One point is 1/360 of the visible width, so a banner of 320 points covers 8/9 of it. The
    // offset of -14 lifts its bottom edge 14 points above the visible bottom.
    double pt = visible.width / 360;
    EXPECT_NEAR(banner.width, 320 * pt, 2);
    EXPECT_NEAR(banner.x + banner.width / 2, visible.x + visible.width / 2, 2);
    EXPECT_NEAR(banner.bottom(), visible.bottom() - 14 * pt, 2);

    tapOn(sim->overlay().sprite(SimOverlay::Piece::Banner), "");
    EXPECT_EQ(whats().back(), 39);

    EXPECT_TRUE(OverlayLayer::active());
    call("hideBanner", {BN});
    EXPECT_FALSE(sim->overlay().visible(SimOverlay::Piece::Banner));
    // The banner was the one piece showing, so hiding it also makes the layer inactive, with no
    // frame needed in between.
    EXPECT_FALSE(OverlayLayer::active());
    EXPECT_EQ(call("isReadyBannerWithUnitId", {BN}), Value(true));
    // The layer stays the topmost child of the stage even when the game adds above it.
    runtime->stage().addChild(std::make_shared<Sprite>());
    frames(1);
    EXPECT_EQ(runtime->stage().getChildAt(runtime->stage().numChildren() - 1)->name, "sdkOverlay");
}

// The bounds are passed as decimal texts in screen pixels, in the order x, y, width, height. They
// are converted to stage units before the comparison, with small tolerances for rounding.
TEST_F(PublisherSim, NativeAdAtThePixelBoundsOnAndroid) {
    init();
    call("loadNativeWithUnitId", {NA});
    runFor(600);
    EXPECT_TRUE(whats().empty()) << "a native load success sends nothing";
    EXPECT_EQ(call("isReadyNativeWithUnitId", {NA}), Value(true));
    call("showNativeWithUnitId", {"108", "1170", "864", "720.5", NA});
    frames(1);
    EXPECT_EQ(whats(), std::vector<int>{18});
    Rectangle want = OverlayLayer::pixelsToStage({108, 1170, 864, 720.5});
    Rectangle got = sim->overlayBounds(Kind::Native);
    EXPECT_NEAR(got.x, want.x, 1.5);
    EXPECT_NEAR(got.y, want.y, 1.5);
    EXPECT_NEAR(got.width, want.width, 3);
    tapOn(sim->overlay().sprite(SimOverlay::Piece::Native), "");
    EXPECT_EQ(whats().back(), 20);
    call("hideNative", {NA});
    EXPECT_EQ(call("isReadyNativeWithUnitId", {NA}), Value(false));  // hiding consumed it
    sim->queueLoadOutcome(Kind::Native, false);
    call("loadNativeWithUnitId", {NA});
    runFor(600);
    EXPECT_EQ(whats().back(), 19);
}

// Each case makes one wrong call after a correct initialisation and expects exactly one fault,
// matched by a piece of its text. Several functions have different signatures on the two
// platforms, so the same name appears with both profiles.
TEST_F(PublisherSim, FaultsAreRecordedAndReported) {
    struct Case {
        const char* profile;
        const char* name;
        std::vector<Value> args;
        const char* fault;  // a piece of the expected fault text
    };
    const std::vector<Case> cases = {
        {"android", "playVideoNow", {}, "unknown function playVideoNow"},
        {"android", "sdkVersion", {}, "never called on Android"},
        {"android", "hideBanner", {}, "0 argument(s), expected 1"},
        {"ios", "hideBanner", {BN}, "1 argument(s), expected 0"},
        {"android", "loadNativeWithUnitId", {100, 100, NA}, "3 argument(s), expected 1"},
        {"ios", "loadNativeWithUnitId", {NA}, "1 argument(s), expected 3"},
        {"android", "setBannerAlignWithOffset", {34.5, 0, 0}, "argument 1 is a number, expected an integer"},
        {"android", "setBannerAlignWithOffset", {3, 0, 0}, "invalid alignment 3"},
        {"android", "loadBannerWithUnitId", {"OtherBN"}, "unknown banner unit"},
        {"android", "showNativeWithUnitId", {"a", "1", "2", "3", NA}, "not decimal texts"},
        {"android", "layoutWithFrame", {0, 0, 1, 1}, "never called on Android"},
        {"android", "stopDisplayLink", {}, "outside a code-23 dispatch"},
        {"android", "initSDKWithGameName", {"0123456789", "0", "default"}, "called again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults add up in the runtime's record, so a count of one per case needs a fresh runtime.
        start(c.profile);
        init();
        call(c.name, c.args);
        auto f = faults();
        ASSERT_EQ(f.size(), 1u);
        EXPECT_NE(f[0].find(c.fault), std::string::npos) << f[0];
    }

    start("android");
    call("loadVideoWithUnitId", {RV});
    ASSERT_EQ(faults().size(), 1u);
    EXPECT_NE(faults()[0].find("before initSDKWithGameName"), std::string::npos);

    // The iOS simulator counts as neither platform.
    start("ios");
    // Only the os text changes. The manufacturer still names iOS, so init() passes the single iOS
    // argument and the platform fault is the one recorded.
    runtime->device().os = "iPhone OS 16.0 x86_64";
    init();
    ASSERT_EQ(faults().size(), 1u);
    EXPECT_NE(faults()[0].find("neither iOS nor Android"), std::string::npos);
}

// The same call is a fault when made outside such a dispatch, so it has to be made from the status
// hook while code 23 is being delivered.
TEST_F(PublisherSim, StopDisplayLinkIsAcceptedDuringACode23Dispatch) {
    init();
    onStatus = [&](const Status& s) {
        if (s.what == 23) call("stopDisplayLink");
    };
    sim->injectStatus(R"({"what":23})");
    frames(1);
    EXPECT_TRUE(faults().empty());
}

TEST_F(PublisherSim, OnlineRecordArrivesAfterItsDelayOnlyWhenConfigured) {
    init();
    // Twice the delay used below, to show that no record arrives unless one was set.
    runFor(3000);
    EXPECT_TRUE(whats().empty());

    start("android");
    sim->setOnlineRecord(R"({"freekey":"on"})", 1500);
    init();
    runFor(1450);  // 44 frames: 1452 ms
    EXPECT_TRUE(whats().empty());
    // Two more frames bring the clock from 1452 to 1518 ms, past the delay of 1500.
    frames(2);
    ASSERT_EQ(whats(), std::vector<int>{40});
    auto level = parseJson(statuses[0].level);
    ASSERT_TRUE(level);
    // The record travels as text inside the level, not as a nested object, so a reader has to
    // parse it a second time.
    EXPECT_EQ((*level)["app_extra"], Value(R"({"freekey":"on"})"));
}

// Injected levels are passed on unchanged and in order, even when they are not JSON, and all four
// arrive in a single frame. No initialisation is needed for this.
TEST_F(PublisherSim, RawLevelsAreDeliveredAsSent) {
    for (const char* level : {"not json", "null", "{}", R"({"what":99})"}) sim->injectStatus(level);
    frames(1);
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[0].level, "not json");
    EXPECT_EQ(statuses[3].level, R"({"what":99})");
}

// Reconfigures the registry of one runtime for several devices and checks which extensions can be
// created: no publisher or usage context on the desktop profiles, and the iOS advertising id on
// iOS but not on Android.
TEST_F(PublisherSim, NoContextWithoutSimulatedSdks) {
    for (const char* profile : {"desktop", "windows"}) {
        Device d;
        Device::fromProfile(profile, d);
        runtime->extensions().configureFor(d);
        EXPECT_EQ(ExtensionContext::createExtensionContext(runtime->extensions(), PUBLISHER_ADS), nullptr)
            << profile;
        EXPECT_EQ(ExtensionContext::createExtensionContext(runtime->extensions(), USAGE_STATS), nullptr)
            << profile;
    }
    Device noAds;
    Device::fromProfile("android", noAds);
    noAds.simulatedSdks = false;  // --no-ads
    runtime->extensions().configureFor(noAds);
    EXPECT_TRUE(runtime->extensions().ids().empty());
    // Calling through a null context throws ExtensionError rather than returning an empty value,
    // so callers must handle the case where creation gave null.
    EXPECT_THROW(ExtensionContext::callOn(nullptr, "isReadyVideoWithUnitId", {RV}), ExtensionError);

    Device ios;
    Device::fromProfile("ios", ios);
    runtime->extensions().configureFor(ios);
    EXPECT_NE(ExtensionContext::createExtensionContext(runtime->extensions(), AD_ID_IOS), nullptr);
    Device android;
    Device::fromProfile("android", android);
    runtime->extensions().configureFor(android);
    EXPECT_EQ(ExtensionContext::createExtensionContext(runtime->extensions(), AD_ID_IOS), nullptr);
    EXPECT_NE(ExtensionContext::createExtensionContext(runtime->extensions(), GAME_ANALYTICS), nullptr);
}

// The context is disposed while a load is pending. The 900 ms run is long enough for that load to
// finish, yet no status is heard, and a further call throws although the object itself still
// exists.
TEST_F(PublisherSim, ADisposedContextFailsAndHearsNothing) {
    init();
    call("loadInterstitialWithUnitId", {IV});
    context->dispose();
    runFor(900);
    EXPECT_TRUE(statuses.empty());
    EXPECT_THROW(context->call("isReadyInterstitialWithUnitId", {IV}), ExtensionError);
}

}  // namespace
}  // namespace platform::ext

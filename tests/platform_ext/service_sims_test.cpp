// Usage statistics, attribution, game analytics and the advertising-id extensions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/ext/AdIdAndroidSim.h"
#include "platform/ext/AdIdIosSim.h"
#include "platform/ext/AttributionSim.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/GameAnalyticsSim.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/SdkRecord.h"
#include "platform/ext/UsageStatsSim.h"
#include "platform/storage/Json.h"

namespace platform::ext {
namespace {

// A headless runtime on a profile with the standard simulations; log lines are captured.
class Services : public ::testing::Test {
  protected:
    void SetUp() override { use("android"); }
    // The capture lambda holds a pointer to this fixture, so it is taken off before the fixture
    // and its lines are destroyed. Without this, a line logged while the runtime is being torn
    // down would be appended to a dead vector.
    void TearDown() override { setLogCapture(nullptr); }
    // Builds a fresh runtime for the named profile and can be called again in the middle of a test
    // to change platform. The new runtime has its own extension registry and call record, so
    // simulations and contexts must be fetched again afterwards and faults start from zero.
    void use(const std::string& profile) {
        Device d;
        // A fatal assertion leaves this function and nothing more, so after an unknown profile the
        // fixture still holds whatever runtime it had before.
        ASSERT_TRUE(Device::fromProfile(profile, d));
        runtime = std::make_unique<Runtime>(std::make_unique<VirtualClock>(), d);
        runtime->extensions().configureFor(d);
        // On a second call the earlier capture is still installed while the new runtime is built
        // and configured. Clearing here drops those lines, so logged() sees just what follows the
        // set-up.
        lines.clear();
        setLogCapture([this](const std::string& l) { lines.push_back(l); });
    }
    // Asserts with EXPECT because a function that returns a value cannot use the ASSERT macros. A
    // missing extension is reported with its id, and the null context is still handed to the
    // caller.
    std::shared_ptr<ExtensionContext> open(const char* id) {
        auto c = ExtensionContext::createExtensionContext(runtime->extensions(), id);
        EXPECT_TRUE(c) << id;
        return c;
    }
    // Moves virtual time in frames of 33 ms, rounding up to whole frames: runFor(33) is one tick,
    // runFor(2970) is exactly 90, and runFor(5000) is 152 ticks or 5016 ms. The clock advances
    // before the tick, so work that falls due at the new time can be handled in that same tick.
    void runFor(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += 33) {
            runtime->virtualClock()->advance(33);
            runtime->tick();
        }
    }
    // Matches a piece of a line, so tests need not know the prefix or layout of the log. It
    // searches everything captured since the last use().
    bool logged(const std::string& piece) const {
        for (auto& l : lines)
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<Runtime> runtime;
    // Lines in the order they were logged. It is declared after runtime and therefore destroyed
    // before it, which is why TearDown has to stop the capture first.
    std::vector<std::string> lines;
};

// Mixes two good calls with two bad ones. The bad calls do not throw: they leave a fault in the
// SDK record and the test carries on.
TEST_F(Services, UsageEventsAreRecordedAndIosOnlyFunctionsAreFaultsOnAndroid) {
    auto c = open(USAGE_STATS);
    c->call("eventWithLabel", {"banner_show", ""});
    c->call("eventWithLabel", {"inter_show", "success"});
    c->call("showCross");
    c->call("eventWithLabel", {"only_one"});
    auto sim = runtime->extensions().usageStats();
    // The call with a single argument is absent here, so a call with the wrong argument count adds
    // no event.
    EXPECT_EQ(sim->labelEvents(), (std::vector<std::pair<std::string, std::string>>{
                                      {"banner_show", ""}, {"inter_show", "success"}}));
    EXPECT_TRUE(logged("usage: banner_show / "));
    auto faults = runtime->sdkRecord().faults(USAGE_STATS);
    // The count is asserted fatally because the next lines index into the list. Faults come in
    // call order, showCross before the short eventWithLabel.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("showCross is iOS only"), std::string::npos);
    EXPECT_NE(faults[1].find("1 argument(s), expected 2"), std::string::npos);

    sim->setStringParam("k", "v");
    EXPECT_EQ(c->call("stringParams", {"k"}), Value("v"));
    EXPECT_EQ(c->call("stringParams", {"other"}), Value(""));
    EXPECT_EQ(c->call("isIpad"), Value(false));

    std::vector<std::string> levels;
    c->addEventListener(events::STATUS, [&](Event& e) { levels.push_back(e.level); });
    // An injected result is queued instead of being delivered inside the call. The listener hears
    // nothing until the next tick, which runFor(33) supplies, so a listener is not entered from
    // within the injecting code.
    sim->injectShareResult(2);
    EXPECT_TRUE(levels.empty());
    runFor(33);
    EXPECT_EQ(levels, std::vector<std::string>{R"({"what":2})"});

    // The Android faults belonged to the runtime that is replaced here, so the unfiltered faults()
    // below speaks for the iOS run alone.
    use("ios");
    auto ios = open(USAGE_STATS);
    EXPECT_EQ(ios->call("isShowCross"), Value(false));
    EXPECT_TRUE(runtime->sdkRecord().faults().empty());
}

// The start-up sequence of the attribution service, as the game's bridge makes it.
void startAttribution(ExtensionContext& c, const std::string& token = "abcdefghijkl") {
    // The configuration comes first, the settings follow, and the start comes after them. Tests
    // add their own calls behind this sequence and expect it to raise no fault by itself when the
    // token has the default form of twelve lower-case characters.
    c.call(attribution::CONFIGURE, {token, "production"});
    // The delay is in seconds: the callback test finds nothing at 2970 ms and one callback by 3036
    // ms.
    c.call(attribution::SET_DELAY_START, {3});
    // The first argument is the secret's id and the other four are its parts. Two of the parts are
    // larger than 2147483647, the top of a signed 32-bit int, so they are passed as doubles.
    c.call(attribution::SET_APP_SECRET, {1, 1234567890.0, 2345678901.0, 3456789012.0, 456789012});
    c.call(attribution::SET_LOG_LEVEL, {"verbose"});
    c.call(attribution::SET_SEND_IN_BACKGROUND, {true});
    c.call(attribution::SET_DEVICE_KNOWN, {true});
    c.call(attribution::SET_READ_EQUIPMENT_ID, {true});
    c.call(attribution::SET_ATTRIBUTION_CALLBACK);
    c.call(attribution::START);
    c.call(attribution::SEND_FIRST_PACKAGES);
}

TEST_F(Services, AttributionChecksItsFormsAndCallsBackAfterTheStartDelay) {
    auto sim = runtime->extensions().attribution();
    // Maps the name of a constant to its token. Calls pass the token, while the simulation reports
    // and logs the name, so fin123 comes back as FINISH_TOKEN.
    sim->setKnownTokens({{"FINISH_TOKEN", "fin123"}, {"FIRST_RATE_TOKEN", "rateab"}});
    // Secrets are registered before the calls that carry them, so that the name is already known
    // when those calls are recorded.
    runtime->sdkRecord().setSecret("ADJUST_APP_TOKEN", "abcdefghijkl");
    runtime->sdkRecord().setSecret("ADJUST_APP_INFO1", "1234567890");
    auto c = open(ATTRIBUTION);
    std::vector<std::pair<std::int64_t, std::string>> callbacks;
    c->addEventListener(events::STATUS, [&](Event& e) {
        EXPECT_EQ(e.code, attribution::ATTRIBUTION_STATUS);
        callbacks.emplace_back(runtime->clock().millisSinceStart(), e.level);
    });
    startAttribution(*c);
    c->call(attribution::TRACK_EVENT, {"fin123"});
    EXPECT_TRUE(runtime->sdkRecord().faults().empty());
    EXPECT_EQ(sim->trackedEvents(), std::vector<std::string>{"FINISH_TOKEN"});

    // 90 ticks bring the clock to 2970 ms, just short of the three seconds. Two more ticks bring
    // it to 3036 ms, so the callback has to fall in one of those two frames.
    runFor(2970);
    EXPECT_TRUE(callbacks.empty());
    runFor(66);
    ASSERT_EQ(callbacks.size(), 1u);
    // The status level carries the attribution record as JSON text. The parse result is asserted
    // before it is dereferenced.
    auto record = parseJson(callbacks[0].second);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["network"], Value("Organic"));
    EXPECT_EQ((*record)["adid"], Value(""));
    // Another 152 ticks show that the callback fires once per start and is not repeated on later
    // frames.
    runFor(5000);
    EXPECT_EQ(callbacks.size(), 1u);

    // Events are logged by the constant's name; no secret reaches the log.
    EXPECT_TRUE(logged("attribution: FINISH_TOKEN"));
    // Goes through every captured line, start-up included, looking for the event token, the app
    // token and the first secret part. The line itself is printed on a failure.
    for (auto& l : lines) {
        EXPECT_EQ(l.find("fin123"), std::string::npos) << l;
        EXPECT_EQ(l.find("abcdefghijkl"), std::string::npos) << l;
        EXPECT_EQ(l.find("1234567890"), std::string::npos) << l;
    }
}

// Each row breaks one rule and must leave exactly one fault, which also shows that a bad call does
// not set off further faults.
TEST_F(Services, AttributionFaults) {
    // The token goes into the start-up sequence, extra holds the calls made after it, and fault is
    // a piece of the expected message.
    struct Case {
        const char* token;
        std::vector<std::pair<const char*, std::vector<Value>>> extra;
        const char* fault;
    };
    // The first row fails inside the start-up sequence itself, and the others start cleanly and
    // fail in their extra call. UPPER1 has six characters but breaks the form by its upper case,
    // whereas zzz999 has the right form and fails at the next check, as it is not in the known
    // list.
    const Case cases[] = {
        {"ABCDEFGHIJKL", {}, "app token"},
        {"abcdefghijkl", {{attribution::TRACK_EVENT, {"UPPER1"}}}, "six characters"},
        {"abcdefghijkl", {{attribution::TRACK_EVENT, {"zzz999"}}}, "not a known token"},
        {"abcdefghijkl",
         {{attribution::SET_APP_SECRET, {2, 1234567890.0, 2345678901.0, 3456789012.0, 456789012}}},
         "secret id"},
        {"abcdefghijkl",
         {{attribution::SET_APP_SECRET, {1, 12345.0, 2345678901.0, 3456789012.0, 456789012}}},
         "secret part 1"},
        {"abcdefghijkl", {{attribution::START, {}}}, "started twice"},
        {"abcdefghijkl", {{"trackRevenue", {}}}, "unknown function trackRevenue"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fault);
        // A new runtime for each row keeps the fault count from adding up across rows. The known
        // tokens are set after it, since they belong to the new runtime's simulation.
        use("android");
        runtime->extensions().attribution()->setKnownTokens({{"FINISH_TOKEN", "fin123"}});
        auto c = open(ATTRIBUTION);
        startAttribution(*c, k.token);
        for (auto& [name, args] : k.extra) c->call(name, args);
        auto faults = runtime->sdkRecord().faults(ATTRIBUTION);
        // A wrong count ends the whole test, not just this row, because the next line reads the
        // first element.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].find(k.fault), std::string::npos) << faults[0];
    }
}

TEST_F(Services, AScriptedAttributionStartFailureDropsLaterEvents) {
    auto sim = runtime->extensions().attribution();
    // Scripted before the start, as the failure is raised by the START call itself and reaches the
    // caller as an exception.
    sim->setStartFails(true);
    auto c = open(ATTRIBUTION);
    c->call(attribution::CONFIGURE, {"abcdefghijkl", "production"});
    EXPECT_THROW(c->call(attribution::START), ExtensionError);
    // After a failed start, tracking an event does not throw. The event is logged as dropped and
    // stays out of trackedEvents().
    c->call(attribution::TRACK_EVENT, {"fin123"});
    EXPECT_TRUE(sim->trackedEvents().empty());
    EXPECT_TRUE(logged("(dropped)"));
    auto calls = runtime->sdkRecord().calls(ATTRIBUTION);
    // Index 0 is the configuration and index 1 the start. A call that throws is still recorded,
    // together with its error text.
    EXPECT_EQ(calls[1].error, "attribution start failed");
}

TEST_F(Services, GameAnalyticsRunsOnAndroidOnly) {
    // Makes six calls: three builds, the keys, the log switch and the initialization. The iOS half
    // of the test relies on that number.
    auto start = [](ExtensionContext& c) {
        c.call(analytics::CONFIGURE_BUILD, {"android", "1.0.0"});
        c.call(analytics::CONFIGURE_BUILD, {"mac", "0"});
        c.call(analytics::CONFIGURE_BUILD, {"windows", "0"});
        // The keys are 32 and 40 characters long, and hexadecimal digits of either case pass, as
        // the a and the F here show.
        c.call(analytics::CONFIGURE_KEYS, {std::string(32, 'a'), std::string(40, 'F')});
        c.call(analytics::SET_INFO_LOG, {true});
        c.call(analytics::INITIALIZE);
    };
    auto c = open(GAME_ANALYTICS);
    start(*c);
    c->call(analytics::ADD_DESIGN_EVENT, {"show video"});
    auto sim = runtime->extensions().gameAnalytics();
    EXPECT_TRUE(sim->started());
    EXPECT_EQ(sim->designEvents(), std::vector<std::string>{"show video"});
    EXPECT_TRUE(runtime->sdkRecord().faults().empty());

    // Wrong key forms.
    c->call(analytics::CONFIGURE_KEYS, {"abc", std::string(40, 'g')});
    // One call gives two faults because the keys are checked separately: the first is too short,
    // and the second has the right length but g is not a hexadecimal digit.
    EXPECT_EQ(runtime->sdkRecord().faults(GAME_ANALYTICS).size(), 2u);

    // On iOS it is never to be configured; the design event is harmless and dropped.
    use("ios");
    auto ios = open(GAME_ANALYTICS);
    start(*ios);
    ios->call(analytics::ADD_DESIGN_EVENT, {"show video"});
    // Six faults are one for each call made by start, 3 + 1 + 1 + 1. The design event adds none.
    EXPECT_EQ(runtime->sdkRecord().faults(GAME_ANALYTICS).size(), 6u);
    EXPECT_EQ(runtime->extensions().gameAnalytics()->designEvents(),
              std::vector<std::string>{"show video (dropped)"});

    use("android");
    // This has to follow use("android"), which replaced the simulation. The scripted failure then
    // surfaces as an exception from INITIALIZE.
    runtime->extensions().gameAnalytics()->setInitializeFails(true);
    auto failing = open(GAME_ANALYTICS);
    EXPECT_THROW(failing->call(analytics::INITIALIZE), ExtensionError);
}

TEST_F(Services, IosAdvertisingIdAndShares) {
    use("ios");
    auto c = open(AD_ID_IOS);
    auto sim = runtime->extensions().adIdIos();
    EXPECT_EQ(c->call("isSupported"), Value(true));
    EXPECT_EQ(c->call("isSupportedIDFA"), Value(true));
    EXPECT_EQ(c->call("getUUID"), Value(AdIdIosSim::kUuid));
    // The image may be null or bytes. Both forms, and the variant with a link, give the same
    // answer and leave no fault.
    EXPECT_EQ(c->call("tweetWithTextImage", {"t", Value()}), Value("sim-posted"));
    EXPECT_EQ(c->call("tweetWithTextImage", {"t", Value::bytes({0x89, 'P', 'N', 'G'})}), Value("sim-posted"));
    EXPECT_EQ(c->call("tweetWithTextURL", {"t", "http://example.test"}), Value("sim-posted"));
    EXPECT_TRUE(runtime->sdkRecord().faults().empty());

    // Refusing the advertising id changes the answer of isSupportedIDFA. getUUID has its own
    // switch, setFailure, which is keyed by function name.
    sim->setIdfaAllowed(false);
    EXPECT_EQ(c->call("isSupportedIDFA"), Value(false));
    sim->setFailure("getUUID", "not allowed");
    try {
        c->call("getUUID");
        // Reached only if the call returns normally. The try block is used in place of
        // EXPECT_THROW so that the message can be compared too.
        ADD_FAILURE() << "no failure";
    } catch (const ExtensionError& e) {
        EXPECT_STREQ(e.what(), "not allowed");
    }
    sim->setFailure("getUUID", "");
    EXPECT_EQ(c->call("getUUID"), Value(AdIdIosSim::kUuid));

    // Removing the extension: a new context cannot be had; one held still answers.
    runtime->extensions().remove(AD_ID_IOS);
    // Calls the factory directly because open() would count a null context as a failure, and null
    // is the expected answer here.
    EXPECT_EQ(ExtensionContext::createExtensionContext(runtime->extensions(), AD_ID_IOS), nullptr);
}

TEST_F(Services, AndroidAdIdExtensionForUnitTests) {
    // The test adds this extension to the registry itself before opening it.
    runtime->extensions().add(std::make_shared<AdIdAndroidSim>());
    auto c = open(AD_ID_ANDROID);
    EXPECT_EQ(c->call("adid_func", {"adid_get"}), Value(AdIdAndroidSim::kAdId));
    EXPECT_EQ(c->call("job", {"job_set", 3000}), Value("ok"));
    EXPECT_EQ(c->call("tweet", {"t", Value::bytes({1, 2}), 10, 20, "png"}), Value("sim-posted"));
    EXPECT_TRUE(runtime->sdkRecord().faults().empty());
    // A fractional number is a fault where the whole number 3000 was accepted. The call does not
    // throw.
    c->call("job", {"job_set", 1.5});
    EXPECT_EQ(runtime->sdkRecord().faults().size(), 1u);

    int statuses = 0;
    c->addEventListener(events::STATUS, [&](Event&) { ++statuses; });
    // As with other injected statuses, delivery waits for the next tick, so the count is still 0
    // right after this call.
    runtime->extensions().adIdAndroid()->injectStatus("status", "x");
    EXPECT_EQ(statuses, 0);
    runFor(33);
    EXPECT_EQ(statuses, 1);
}

TEST_F(Services, TheDumpHoldsEveryEntryWithSecretsMasked) {
    // Registered before the first call so that the value appears in the dump as its name in angle
    // brackets.
    runtime->sdkRecord().setSecret("VORLIN_SDK_APPID", "0123456789");
    auto publisher = open(PUBLISHER_ADS);
    publisher->call("initSDKWithGameName", {"0123456789", "0", "default"});
    publisher->call("isReadyVideoWithUnitId", {"AppRV"});
    publisher->call("noSuchFunction");
    auto usage = open(USAGE_STATS);
    usage->call("eventWithLabel", {"UparpuInit", ""});
    // Queued now and delivered by the tick below, which gives it the time 33 and makes it the last
    // entry of the dump.
    runtime->extensions().publisher()->injectStatus(R"({"what":99})");
    runFor(33);

    std::string path = ::testing::TempDir() + "/sdk-dump.jsonl";
    ASSERT_TRUE(runtime->sdkRecord().write(path));
    std::ifstream in(path);
    std::vector<Value> entries;
    std::string all, line;
    // Each line has to be a complete JSON value by itself. The raw text is kept as well, so the
    // secret can be searched for outside the fields checked below.
    while (std::getline(in, line)) {
        all += line + "\n";
        auto v = parseJson(line);
        ASSERT_TRUE(v) << line;
        entries.push_back(*v);
    }
    // The file is deleted before the content checks, so a failed check below does not leave it
    // behind.
    std::remove(path.c_str());
    EXPECT_EQ(all.find("0123456789"), std::string::npos) << all;

    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ(entries[0]["call"], Value("initSDKWithGameName"));
    EXPECT_EQ(entries[0]["ext"], Value(PUBLISHER_ADS));
    EXPECT_EQ(entries[0]["args"][0], Value("<VORLIN_SDK_APPID>"));
    // A function without a result is recorded with a null return, unlike the readiness query next
    // to it, which records false.
    EXPECT_TRUE(entries[0]["ret"].isNull());
    EXPECT_EQ(entries[1]["ret"], Value(false));
    // The unknown function: its call, then the fault it caused.
    EXPECT_EQ(entries[2]["call"], Value("noSuchFunction"));
    EXPECT_EQ(entries[3]["fault"], Value("unknown function noSuchFunction"));
    // Entries from different extensions share one list in the order they happened. A call is
    // followed by what it caused: a fault for the unknown function, an event for the usage label.
    EXPECT_EQ(entries[4]["call"], Value("eventWithLabel"));
    EXPECT_EQ(entries[5]["event"], Value("usage: UparpuInit / "));
    EXPECT_EQ(entries.back()["status"], Value(R"({"what":99})"));
    EXPECT_EQ(entries.back()["t"], Value(33));
}

}  // namespace
}  // namespace platform::ext

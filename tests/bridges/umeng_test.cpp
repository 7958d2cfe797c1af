// The usage-statistics bridge against its simulation: the two groups of operations per platform,
// answers, share-result statuses, and the behaviour without the extension.
#include "bridges/UMeng.h"

#include <functional>
#include <string>
#include <vector>

#include "bridges/BridgeFixture.h"
#include "platform/ext/UsageStatsSim.h"

namespace {

const std::string EXT = UMeng::EXTENSION_ID;
using Calls = std::vector<std::string>;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class UMengBridge : public BridgeFixture {};

// One row per bridge operation. operation is the bridge's own name, from which the expected log
// line is built, while call holds the native name. The two can differ: SendTaskWithUrlString is
// recorded as sendTask.
struct PlatformCase {
    const char* operation;
    std::function<void()> run;
    const char* call;  // the recorded call wherever the operation calls through
    bool iosOnly;
};

TEST_F(UMengBridge, TheFirstGroupCallsThroughEverywhereTheSecondOnlyOnIos) {
    using U = UMeng;
    // The lambdas capture nothing and run only when the loop calls run(), after the profile has
    // been chosen, so one table serves all three profiles.
    const std::vector<PlatformCase> cases = {
        {"eventWithLabel", [] { U::eventWithLabel("banner_show", ""); },
         R"(eventWithLabel ["banner_show",""])", false},
        {"eventWithAttributes", [] { U::eventWithAttributes("e", "{}"); },
         R"(eventWithAttributes ["e","{}"])", false},
        {"shareImangeText", [] { U::shareImangeText("i.png", "t"); }, R"(shareImangeText ["i.png","t"])",
         false},
        {"shareWebUrl", [] { U::shareWebUrl("t", "d", "u", "p"); }, R"(shareWebUrl ["t","d","u","p"])",
         false},
        {"stringParams", [] { U::stringParams("k"); }, R"(stringParams ["k"])", false},
        {"boolParams", [] { U::boolParams("k"); }, R"(boolParams ["k"])", false},
        {"isIpad", [] { U::isIpad(); }, "isIpad []", false},
        {"initCross", [] { U::initCross("{}"); }, R"(initCross ["{}"])", true},
        {"showCross", [] { U::showCross(); }, "showCross []", true},
        {"hideCross", [] { U::hideCross(); }, "hideCross []", true},
        {"isShowCross", [] { U::isShowCross(); }, "isShowCross []", true},
        {"startLoadingAnimate", [] { U::startLoadingAnimate(); }, "startLoadingAnimate []", true},
        {"stopLoadingAnimate", [] { U::stopLoadingAnimate(); }, "stopLoadingAnimate []", true},
        {"startReYunWithAppKey", [] { U::startReYunWithAppKey("key", "ch"); },
         R"(startReYunWithAppKey ["key","ch"])", true},
        {"RYTrackingEvent", [] { U::RYTrackingEvent("e"); }, R"(RYTrackingEvent ["e"])", true},
        {"SendTaskWithUrlString", [] { U::SendTaskWithUrlString("http://x/"); }, R"(sendTask ["http://x/"])",
         true},
    };
    for (const char* profile : {"ios", "android", "desktop"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(profile) + " " + c.operation);
            // Called for every row, not once per profile: the checks expect exactly one call or
            // one line, and nothing else in the loop empties the record or the log.
            use(profile);
            c.run();
            const std::string p = profile;
            // For showCross, which is iosOnly, this gives true on iOS and false on Android and
            // desktop. For isIpad it gives true on both phones and false on desktop.
            const bool calls_through = p == "ios" || (p == "android" && !c.iosOnly);
            EXPECT_EQ(calls(EXT), calls_through ? Calls{c.call} : Calls{});
            // Only the iOS group off the phones writes a line; Android stays silent.
            const bool line = p == "desktop" && c.iosOnly;
            // The first group is silent on desktop as well: it neither calls nor logs there, so a
            // missing line does not mean that the call went through.
            EXPECT_EQ(
                loggedCount(std::string("Vorlin-Function-") + c.operation + "-Not a Android/iOS module"),
                line ? 1 : 0);
            EXPECT_EQ(faults(), std::vector<std::string>{});
        }
    }
}

TEST_F(UMengBridge, AnswersAreTextOrBooleanAndEmptyWithoutTheExtension) {
    use("ios");
    auto sim = runtime->extensions().usageStats();
    sim->setStringParam("freekey", "on");
    EXPECT_EQ(UMeng::stringParams("freekey"), "on");
    EXPECT_EQ(UMeng::stringParams("other"), "");
    // The key was given a text value of "on" above, yet the boolean question still answers false:
    // a text parameter does not count as a boolean one.
    EXPECT_FALSE(UMeng::boolParams("freekey"));
    EXPECT_FALSE(UMeng::isShowCross());
    UMeng::eventWithLabel("inter_show", "success");
    EXPECT_EQ(sim->labelEvents(),
              (std::vector<std::pair<std::string, std::string>>{{"inter_show", "success"}}));

    use("android", /*withSdks=*/false);  // --no-ads
    UMeng::eventWithLabel("banner_show", "");
    EXPECT_EQ(UMeng::stringParams("freekey"), "");
    EXPECT_FALSE(UMeng::isIpad());
    UMeng::showCross();
    EXPECT_TRUE(runtime->sdkRecord().entries().empty());
    // Four operations ran without an extension, but the failure to create the context is logged
    // once, not once per operation.
    EXPECT_EQ(loggedCount("UMeng createExtensionContext error"), 1);
}

TEST_F(UMengBridge, ShareResultsReachTheirListenerBetweenFrames) {
    use("android");
    auto sim = runtime->extensions().usageStats();
    auto bridge = UMeng::getInstance();
    std::vector<std::string> ran;
    // The cancel listener is left out on purpose until after the loop, so that code 2 first meets
    // an empty slot and has to be ignored.
    bridge->setShareResultFailListener([&] { ran.push_back("fail"); });
    bridge->setShareResultSuccessListener([&] { ran.push_back("success"); });
    bridge->setShareResultShowMenuView([&] { ran.push_back("menu"); });
    // The level is JSON text whose number "what" picks the listener: 0 fail, 1 success, 3 menu.
    // Since 0 means a failed share, a message without a readable code must not fall back to 0, or
    // it would be reported as a failure.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({"what":0})", {"fail"}},
        {R"({"what":1})", {"success"}},
        {R"({"what":2})", {}},  // no cancel listener set
        {R"({"what":3})", {"menu"}},
        {R"({"what":4})", {}},
        {"{}", {}},  // no code: dropped, not a failed share
        {"null", {}},
        {"garbage", {}},
    };
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        ran.clear();
        sim->injectStatus(level);
        // Injecting a status must not run the listener inside the call; it runs during the next
        // frame. This check would catch a direct delivery, which the comparison after frame()
        // could not.
        EXPECT_TRUE(ran.empty());
        frame();
        EXPECT_EQ(ran, expected);
    }
    bridge->setShareResultCancelListener([&] { ran.push_back("cancel"); });
    ran.clear();
    // Sends the result by its named constant instead of handwritten JSON, and this time the cancel
    // slot is filled, so the listener runs.
    sim->injectShareResult(UMeng::UMengShareResultCancel);
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
}

}  // namespace

// Online parameters and the analytics wrappers of the document object.
#include <gtest/gtest.h>

#include "HubFixture.h"
#include "ads/AdManager.h"
#include "platform/ext/PublisherSdkSim.h"

namespace {

// The lookup tests write a record into main->onlineData, or let the publisher simulation deliver
// one, and read it back through GetOnlineParam with a key and a default. The others call
// VorlinEvent, StageTime and UmengEvent and compare the arguments of the last call recorded for
// the extension that takes them. They rely on that last call being their own, so the arguments are
// read right after the wrapper has run.
class OnlineParamTest : public HubFixture {
  protected:
    void SetUp() override { launch(); }
};

TEST_F(OnlineParamTest, LookupOverRecords) {
    struct Case {
        const char* record;
        const char* key;
        const char* def;
        const char* expected;
    };
    // The default stands in for a missing key, a null or an unreadable record, but not for an
    // empty text. cross_param differs: its value is handed back as JSON whatever its type, so the
    // text t keeps its quotes.
    const Case cases[] = {
        {"", "freekey", "off", "off"},                     // nothing arrived yet
        {"{\"freekey\":\"on\"", "freekey", "off", "off"},  // invalid JSON: no data
        {"not json", "freekey", "off", "off"},
        {"[1,2]", "freekey", "off", "off"},                // JSON, but no record
        {"{\"freekey\":\"on\"}", "freekey", "off", "on"},  // text
        {"{\"Advrecovery\":7}", "Advrecovery", "0", "7"},  // number to its decimal text
        {"{\"Advrecovery\":0.5}", "Advrecovery", "0", "0.5"},
        {"{\"gmg_switch\":true}", "gmg_switch", "false", "true"},
        {"{\"freekey\":null}", "freekey", "off", "off"},  // null: the default
        {"{\"other\":\"on\"}", "freekey", "off", "off"},  // missing
        {"{\"freekey\":\"\"}", "freekey", "off", ""},     // empty text is a value
        {"{\"cross_param\":{\"a\":1,\"b\":[\"x\"]}}", "cross_param", "", "{\"a\":1,\"b\":[\"x\"]}"},
        {"{\"cross_param\":\"t\"}", "cross_param", "", "\"t\""},  // handed back as JSON text
        {"{\"freekey\":\"on\"}", "cross_param", "none", "none"},  // missing cross_param
    };
    for (const Case& c : cases) {
        main->onlineData = c.record;
        EXPECT_EQ(main->GetOnlineParam(c.key, c.def), c.expected) << c.record << " / " << c.key;
    }
}

TEST_F(OnlineParamTest, RecordIsReadAnewOnEveryLookup) {
    main->onlineData = "{\"freekey\":\"off\"}";
    EXPECT_EQ(main->GetOnlineParam("freekey", "x"), "off");
    main->onlineData = "{\"freekey\":\"on\"}";
    EXPECT_EQ(main->GetOnlineParam("freekey", "x"), "on");
    // Nothing of the last good record is kept: once the text is broken, the lookup gives the
    // default and not the earlier value.
    main->onlineData = "{broken";
    EXPECT_EQ(main->GetOnlineParam("freekey", "x"), "x");
}

// Has no launch in SetUp, because the test must set beforeCreate first; a launch already made
// would not run it.
class OnlineRecordTest : public HubFixture {};

TEST_F(OnlineRecordTest, PublisherOnlineRecordBecomesTheOnlineData) {
    beforeCreate = [this] { rt->extensions().publisher()->setOnlineRecord("{\"freekey\":\"on\"}", 1500); };
    launch();
    EXPECT_EQ(main->GetOnlineParam("freekey", "off"), "off") << "the defaults apply until it arrives";
    EXPECT_FALSE(main->adManager->playableAdOpenFlag) << "read while the ad manager was made";
    // The record is set to arrive after 1500 ms, and 60 frames at 30 a second are 2000.
    frames(2 * 30);
    EXPECT_EQ(main->GetOnlineParam("freekey", "off"), "on");
}

TEST_F(OnlineParamTest, VorlinEventPassesTheTypeSecondAndThePositionThird) {
    // The caller gives category, position and type, but the extension receives the type before the
    // position. A fourth argument left out is sent as an empty text.
    main->VorlinEvent("Stage", "12", "enter");
    auto last = calls(VorlinAdvert::EXTENSION_ID).back();
    EXPECT_EQ(last.name, "vorlinEventLog");
    EXPECT_EQ(last.args, (std::vector<platform::Value>{"Stage", "enter", "12", ""}));
    main->VorlinEvent("Basic", "pos", "type", "extra");
    EXPECT_EQ(calls(VorlinAdvert::EXTENSION_ID).back().args,
              (std::vector<platform::Value>{"Basic", "type", "pos", "extra"}));
    EXPECT_TRUE(rt->sdkRecord().faults().empty());
}

TEST_F(OnlineParamTest, StageTimeSendsTheMillisecondsSinceTheStageStarted) {
    // The number of calls is compared here, since the last call alone would not show that nothing
    // was added.
    std::size_t before = calls(VorlinAdvert::EXTENSION_ID).size();
    main->StageTime(7);
    EXPECT_EQ(calls(VorlinAdvert::EXTENSION_ID).size(), before) << "no stage started: nothing sent";

    // These frames put the stage's start well after the launch, so sending the timer itself
    // instead of the difference would fail.
    frames(10);
    main->enterTime = rt->getTimer();
    frames(30);
    int elapsed = rt->getTimer() - main->enterTime;
    main->StageTime(7);
    EXPECT_EQ(calls(VorlinAdvert::EXTENSION_ID).back().args,
              (std::vector<platform::Value>{"Stage", std::to_string(elapsed), "7_time", ""}));
}

TEST_F(OnlineParamTest, UsageEventCarriesNameAndLabel) {
    main->UmengEvent("banner_show", "");
    auto last = calls(UMeng::EXTENSION_ID).back();
    // An empty label is passed on as an argument of its own and not dropped.
    EXPECT_EQ(last.args, (std::vector<platform::Value>{"banner_show", ""}));
}

}  // namespace

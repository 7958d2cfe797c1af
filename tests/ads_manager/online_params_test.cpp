// The online parameters through the publisher's status 40: which keys are read at which moment, and
// what each record makes of them.
#include <gtest/gtest.h>

#include <optional>

#include "AdManagerFixture.h"

namespace {

class OnlineParamsTest : public AdManagerFixture {
  protected:
    // The selection screen's first build in a run reads the online parameters again.
    void firstSelectionBuild() {
        ads().initOnlineParam();
        ads().initPlayableAdsOnlineParams();
    }
};

TEST_F(OnlineParamsTest, ARecordThatArrivedBeforeTheFirstSelectionBuildSetsTheKeyVideoOffer) {
    struct Case {
        const char* record;  // null: no status 40 at all
        bool playableAdOpenFlag;
        int playableCount;
        const char* crossParam;
    };
    const Case cases[] = {
        {nullptr, false, 2, ""},
        {R"({})", false, 2, ""},
        {R"({"freekey":null,"playableCount":null})", false, 2, ""},
        {R"({"freekey":"on"})", true, 2, ""},
        {R"({"freekey":"ON"})", false, 2, ""},
        {R"({"freekey":"true"})", false, 2, ""},
        {R"({"freekey":true})", false, 2, ""},
        {R"({"freekey":"","playableCount":""})", false, 2, ""},  // empty: unchanged
        {R"({"playableCount":"5"})", false, 5, ""},
        {R"({"playableCount":3.7})", false, 3, ""},
        {R"({"playableCount":"many"})", false, 0, ""},
        {R"({"freekey":"on","cross_param":{"apps":["a","b"],"n":1}})", true, 2,
         R"({"apps":["a","b"],"n":1})"},
        {R"(not json)", false, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record ? c.record : "no record");
        launchQuiet();
        if (c.record) {
            sdk()->sendOnlineRecord(c.record);
            frames(2);
            EXPECT_EQ(main->onlineData, c.record) << "kept as it came";
        }
        EXPECT_FALSE(ads().playableAdOpenFlag) << "read while the ad manager was made";
        firstSelectionBuild();
        EXPECT_EQ(ads().playableAdOpenFlag, c.playableAdOpenFlag);
        EXPECT_EQ(ads().playableCount, c.playableCount);
        EXPECT_EQ(main->GetOnlineParam("cross_param", ""), c.crossParam);
    }
}

TEST_F(OnlineParamsTest, ARecordThatArrivesLaterHasNoEffectUntilTheNextRun) {
    launchQuiet();
    firstSelectionBuild();
    sdk()->sendOnlineRecord(R"({"freekey":"on"})");
    frames(2);
    EXPECT_EQ(main->GetOnlineParam("freekey", "off"), "on");
    EXPECT_FALSE(ads().playableAdOpenFlag);
    // A later record replaces the whole text.
    sdk()->sendOnlineRecord(R"({"playableCount":"4"})");
    frames(2);
    EXPECT_EQ(main->GetOnlineParam("freekey", "off"), "off");
}

TEST_F(OnlineParamsTest, TheTipsCountAndTheAdTotalThresholdAlwaysKeepTheirDefaults) {
    // The SDK's own record, sent as early as it can be, still comes after the ad manager read them.
    beforeCreate = [this] { sdk()->setOnlineRecord(R"({"getmoregames":"5","Advrecovery":"3"})", 0); };
    launchQuiet();
    frames(2);
    ASSERT_EQ(main->GetOnlineParam("Advrecovery", "7"), "3");
    firstSelectionBuild();
    EXPECT_EQ(ads().tips_count, 1);
    EXPECT_TRUE(ads().showTips) << "no tip acknowledged yet";
    EXPECT_EQ(ads().allAdsCountServer, 7);
}

TEST_F(OnlineParamsTest, TheTipsFlagComparesWithTheAcknowledgedTip) {
    launchQuiet();
    ads().tips_count = 1;
    ads().saveTips();
    EXPECT_FALSE(ads().showTips);
    EXPECT_EQ(MyFileObject::sharedObjects()->getLocal("vorlin_tips")->data()["tip"], platform::Value(1));
    launchQuiet();
    EXPECT_FALSE(ads().showTips) << "tip 1 is not below the count 1";
}

TEST_F(OnlineParamsTest, TheUsageStatisticsParametersAreReadUnderTheSameOnceFlag) {
    launchQuiet();
    auto usage = rt->extensions().usageStats();
    usage->setStringParam("Advrecovery", "3");
    ads().initUmengParam();
    EXPECT_EQ(ads().allAdsCountServer, 7) << "the flag was set while the ad manager was made";
    // In a fresh process the usage parameters count; an empty one leaves its field.
    AdManager::getUmengParam = false;
    usage->setStringParam("getmoregames", "");
    ads().initUmengParam();
    EXPECT_EQ(ads().allAdsCountServer, 3);
    EXPECT_EQ(ads().tips_count, 1);
}

}  // namespace

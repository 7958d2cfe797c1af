// A session of every ad kind and event over two launches: the simulated SDKs see no fault, and no
// key, token or secret of the settings reaches a log line or the SDK dump.
#include <gtest/gtest.h>

#include "AdManagerFixture.h"
#include "app/GameConfig.h"

namespace {

class SessionTest : public AdManagerFixture {};

TEST_F(SessionTest, EveryAdKindAndEventLeavesNoFaultAndNoSecretInTheLogOrTheDump) {
    std::string dumps;
    for (int day = 0; day < 2; ++day) {
        beforeCreate = [this, day] {
            clock().setEpochMillis(1798761600000LL + day * AdManager::dayTime + 3600000);
        };
        launchQuiet();
        ads().initBanner();
        ads().initIntersitial();
        ads().initNative();
        runFor(2000);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ads().showIntersitial([] {}));
            frames(1);
            sdk()->closeInterstitial();
            runFor(1000);
        }
        ASSERT_TRUE(ads().isVideoReady());
        ads().showReward("key_video");
        frames(1);
        sdk()->skipVideo();
        runFor(1500);
        ads().hideBanner();
        ads().showNative(10, 20, 300, 250);
        ads().hideNative();
        ads().showBanner();
        ads().vorlinAdjustEvent(StaticStringKey::FINISH_TOKEN);
        frames(2);
        EXPECT_TRUE(faults().empty());
        dumps += platform::ext::SdkRecord::instance().toJsonLines();
    }
    EXPECT_EQ(attributionEvents(StaticStringKey::SECOND_LAUNCH_DAY_TOKEN), 1);
    EXPECT_EQ(attributionEvents(StaticStringKey::VIDEO_AND_INTERITIAL_COUNT_TOKEN), 1);

    std::string error;
    GameConfig config;
    ASSERT_TRUE(config.readFile(GameConfig::defaultPath(), error)) << error;
    for (const auto& setting : StaticStringKey::settings()) {
        const std::string value = config.get(setting.name);
        if (value.size() < 4) continue;
        SCOPED_TRACE(setting.name);
        EXPECT_EQ(dumps.find(value), std::string::npos);
        for (const auto& line : logLines) EXPECT_EQ(line.find(value), std::string::npos) << line;
    }
    EXPECT_TRUE(logged("attribution event event_6"));
    EXPECT_TRUE(logged("attribution event event_7"));
}

}  // namespace

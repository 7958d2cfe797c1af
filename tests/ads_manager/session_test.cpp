// A session of every ad kind and event over two launches: the simulated SDKs see no fault, and no
// key, token or secret of the settings reaches a log line or the SDK dump. And a player's session of
// the built executable on each profile (the title, the selection, stage 1_1 unlocked with a key,
// placed with an undo and a hint on the way, and cleared): `dump-sdk` shows the ad manager's calls
// in their order and no fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AdManagerFixture.h"
#include "app/GameConfig.h"
#include "support/BuildOrder.h"
#include "support/ScriptedSession.h"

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
        dumps += rt->sdkRecord().toJsonLines();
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

// --- the player's session of the executable ---

using nlohmann::json;
using scripted::Box;
using scripted::find;

// The session on `profile` up to the selection screen's return after the clear, with the SDK record
// at its end; `ads` tells whether the profile has the simulated publisher SDK.
std::vector<json> playerSession(const std::string& profile, bool ads) {
    scripted::Session game({"--profile", profile});
    auto shown = [&](const std::vector<std::string>& path) {
        const Box b = find(game.tree(), path);
        EXPECT_TRUE(b.found && b.shown) << profile << ": " << path.back() << " is not shown " << game.error;
        return b;
    };
    std::vector<json> none;
    // The title's start, the selection's fade-in; stage 1_1 unlocked with the first key.
    game.add("frames 200\ntap 320 800\nframes 150\n");
    const Box box = shown({"btn_1_1", "hako_mc"});
    if (!box.found) return none;
    game.tap(box, 40);
    const Box yes = shown({"@KaihoPop", "s5", "_btn"});
    if (!yes.found) return none;
    game.tap(yes, 420);
    if (!find(game.tree(), {"@GameScene"}).found) return ADD_FAILURE() << profile << ": no play scene", none;

    const auto order = buildOrder(1, 1);
    if (!game.placeAll({order.begin(), order.begin() + 3}))
        return ADD_FAILURE() << profile << ": placing", none;
    // The undo: an interstitial first where one is ready, closed as a player closes it.
    game.tap(shown({"modoruBtn"}), 5);
    if (ads) game.add("sdk-interstitial-close\n");
    game.frames(40);
    // The hint: a video watched to its end and the hint pop-up's button; without videos, the
    // pop-up that explains it, closed once it rests.
    if (ads) {
        game.add("sdk-video-outcome watch\n");
        game.tap(shown({"dogaBtn"}), 240);
        if (Box go = shown({"@DogaGoPop", "s5", "_btn"}); go.found) game.tap(go, 30);
    } else {
        game.tap(shown({"dogaBtn"}), 60);
        if (Box close = shown({"@DogaPop", "s5", "_btn"}); close.found) game.tap(close, 30);
    }
    if (!game.placeAll({order.begin() + 2, order.end()}))
        return ADD_FAILURE() << profile << ": placing", none;
    // The clear pop-up (after the banner's three seconds), its close, the interstitial that follows.
    game.frames(300);
    game.tap(shown({"@ClearPop", "closeBtn"}), 30);
    if (ads) game.add("sdk-interstitial-close\n");
    game.frames(200);
    if (!find(game.tree(), {"@SelectScene"}).found)
        return ADD_FAILURE() << profile << ": not back on the selection screen", none;
    auto record = game.sdk();
    EXPECT_TRUE(game.error.empty()) << game.error;
    return record;
}

// The faults of a record.
std::vector<std::string> faultsOf(const std::vector<json>& record) {
    std::vector<std::string> out;
    for (const auto& e : record)
        if (e.contains("fault")) out.push_back(e["fault"].get<std::string>());
    return out;
}

// Finds entries in order: each `find` starts after the last one found.
class RecordCursor {
  public:
    explicit RecordCursor(const std::vector<json>& record) : record_(record) {}
    // The next call named `name` (with these first arguments when given) from the cursor on; its
    // index, or -1 (and the cursor unchanged).
    long call(const std::string& name, const std::vector<json>& args = {}) {
        return next([&](const json& e) {
            if (e.value("call", "") != name) return false;
            for (std::size_t i = 0; i < args.size(); ++i)
                if (!e.contains("args") || e["args"].size() <= i || e["args"][i] != args[i]) return false;
            return true;
        });
    }
    long usage(const std::string& name, const std::string& label) {
        return call("eventWithLabel", {name, label});
    }
    long status(int what) {
        return next([&](const json& e) {
            if (!e.contains("status") || e.value("ext", "") != "com.vorlin.ane") return false;
            const json s = json::parse(e["status"].get<std::string>(), nullptr, false);
            return s.is_object() && s.value("what", -1) == what;
        });
    }
    long at() const { return at_; }

  private:
    long next(const std::function<bool(const json&)>& match) {
        for (std::size_t i = std::size_t(at_ + 1); i < record_.size(); ++i)
            if (match(record_[i])) return at_ = long(i);
        return -1;
    }
    const std::vector<json>& record_;
    long at_ = -1;
};

TEST(PlayerSession, AndroidSdkCallsComeInTheirOrderWithNoFault) {
    if (scripted::Session::binary().empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    const auto record = playerSession("android", true);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(faultsOf(record), std::vector<std::string>{});

    RecordCursor r(record);
    // Start-up: the game-analytics start, the SDK start, its usage event, the first video load.
    EXPECT_GE(r.call("initialize"), 0);
    EXPECT_GE(r.call("initSDKWithGameName", {"<VORLIN_SDK_APPID>", "0", "default"}), 0);
    EXPECT_GE(r.usage("UparpuInit", ""), 0);
    EXPECT_GE(r.call("loadVideoWithUnitId", {"TinkerhausRV"}), 0);
    // The selection's first start: interstitial and native loads, then its banner.
    EXPECT_GE(r.call("loadInterstitialWithUnitId", {"TinkerhausIV"}), 0);
    EXPECT_GE(r.call("loadNativeWithUnitId", {"TinkerhausNA"}), 0);
    EXPECT_GE(r.call("vorlinEventLog", {"Behavior", "impression", "level_list"}), 0);
    EXPECT_GE(r.call("loadBannerWithUnitId", {"TinkerhausBN"}), 0);
    EXPECT_GE(r.call("setBannerAlignWithOffset", {34, 0}), 0);
    EXPECT_GE(r.call("showBannerWithUnitId", {"TinkerhausBN"}), 0);
    // The play scene's start loads its banner again.
    EXPECT_GE(r.call("vorlinEventLog", {"Stage", "enter", "1"}), 0);
    EXPECT_GE(r.call("loadBannerWithUnitId", {"TinkerhausBN"}), 0);
    // The undo, with an interstitial ready: shown, and the next one loaded on its close.
    EXPECT_GE(r.call("vorlinEventLog", {"Stage", "back", "1"}), 0);
    const long ready = r.call("isReadyInterstitialWithUnitId", {"TinkerhausIV"});
    ASSERT_GE(ready, 0);
    EXPECT_EQ(record[std::size_t(ready)]["ret"], true) << "an interstitial is ready at the undo";
    EXPECT_GE(r.usage("inter_show", "success"), 0);
    EXPECT_GE(r.call("showInterstitialWithUnitId", {"TinkerhausIV"}), 0);
    EXPECT_GE(r.status(0), 0) << "the interstitial closes";
    EXPECT_GE(r.call("loadInterstitialWithUnitId", {"TinkerhausIV"}), 0);
    // The hint's video: ready, counted, shown at the hint placement, reloaded after its close.
    EXPECT_GE(r.call("vorlinEventLog", {"Stage", "hint", "1"}), 0);
    EXPECT_GE(r.call("isReadyVideoWithUnitId", {"TinkerhausRV"}), 0);
    EXPECT_GE(r.usage("reward_btn_click", "success"), 0);
    EXPECT_GE(r.call("showVideoWithUnitId", {"TinkerhausRV", "hint_video"}), 0);
    EXPECT_GE(r.call("loadVideoWithUnitId", {"TinkerhausRV"}), 0);
    // The clear pop-up: the banner hidden, the native ad shown in it; its close first shows an
    // interstitial, and once that has closed the native ad goes and the banner is back.
    EXPECT_GE(r.usage("banner_hide", ""), 0);
    EXPECT_GE(r.call("hideBanner", {"TinkerhausBN"}), 0);
    EXPECT_GE(r.usage("native_show", ""), 0);
    EXPECT_GE(r.call("showNativeWithUnitId"), 0);
    EXPECT_GE(r.call("vorlinEventLog", {"Stage", "end", "1"}), 0);
    EXPECT_GE(r.call("showInterstitialWithUnitId", {"TinkerhausIV"}), 0);
    EXPECT_GE(r.status(0), 0);
    EXPECT_GE(r.usage("native_hide", ""), 0);
    EXPECT_GE(r.call("hideNative", {"TinkerhausNA"}), 0);
    EXPECT_GE(r.call("showBannerWithUnitId", {"TinkerhausBN"}), 0);
    // Back on the selection screen: its banner.
    EXPECT_GE(r.call("vorlinEventLog", {"Behavior", "impression", "level_list"}), 0);
    EXPECT_GE(r.call("loadBannerWithUnitId", {"TinkerhausBN"}), 0);
}

TEST(PlayerSession, IosAndDesktopRunTheSessionWithNoFault) {
    if (scripted::Session::binary().empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    std::vector<std::pair<std::string, bool>> profiles{{"ios", true}, {"desktop", false}};
    // Each look replays the session in a new run; the sanitizer build, several times slower, plays
    // it on the desktop alone (iOS differs from Android's session, played in full above, only by the
    // game-analytics start it skips).
#if defined(__SANITIZE_ADDRESS__)
    profiles.erase(profiles.begin());
#endif
    for (const auto& [profile, ads] : profiles) {
        SCOPED_TRACE(profile);
        const auto record = playerSession(profile, ads);
        EXPECT_EQ(faultsOf(record), std::vector<std::string>{});
        // iOS has the publisher SDK and no game-analytics start; the desktop has no SDK at all.
        bool publisher = false, analyticsStart = false;
        for (const auto& e : record) {
            publisher = publisher || e.value("ext", "") == "com.vorlin.ane";
            analyticsStart =
                analyticsStart || (e.value("ext", "") == "ext.gameanalytics" &&
                                   e.value("call", "") != "addDesignEvent" && e.contains("call"));
        }
        EXPECT_EQ(publisher, ads);
        EXPECT_FALSE(analyticsStart);
    }
}

}  // namespace

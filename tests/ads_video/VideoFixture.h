#pragma once
// A hub launch on the virtual clock with the simulated publisher SDK, and helpers for the
// rewarded-video front and its settings request.
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/VideoRewardID.h"
#include "ads/VideoRewardsPlus.h"
#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "platform/ext/GameAnalyticsSim.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/UsageStatsSim.h"

class VideoFixture : public HubFixture {
  protected:
    static constexpr const char* kHost = "127.0.0.1:18931";  // config/tinkerhaus.conf
    static constexpr const char* kSettingsPath = "/api_v1/get_reword_ver2.php";
    using Pairs = VideoRewardID::Pairs;
    using Outcome = platform::ext::PublisherSdkSim::VideoOutcome;
    using Mode = Outcome::Mode;

    VideoRewardsPlus& front() { return *main->videoRewards; }
    VideoRewardID& settingsRequest() { return *main->videoRewards->videoNG; }
    std::shared_ptr<platform::ext::PublisherSdkSim> sdk() const { return rt->extensions().publisher(); }

    std::vector<platform::FakeTransport::Sent> sentTo(const std::string& path) const {
        std::vector<platform::FakeTransport::Sent> out;
        for (const auto& s : transport->requests())
            if (s.path == path) out.push_back(s);
        return out;
    }
    // Group 1 of the address matched by the pattern as a number, or -1 when it does not match.
    static long numberIn(const std::string& url, const std::string& pattern) {
        std::smatch m;
        if (!std::regex_match(url, m, std::regex(pattern))) return -1;
        return std::stol(m[1].str());
    }
    std::int64_t now() const { return rt->clock().millisSinceStart(); }
    void runUntil(std::int64_t ms) {
        while (now() < ms) frames(1);
    }
    void runFor(std::int64_t ms) { runUntil(now() + ms); }
    double frameMs() const { return stepper->frameInterval(); }

    // (name, label) usage events named `name`, in order.
    std::vector<std::string> usageLabels(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& [n, label] : rt->extensions().usageStats()->labelEvents())
            if (n == name) out.push_back(label);
        return out;
    }
    int callCount(const std::string& ext, const std::string& name) const {
        int n = 0;
        for (const auto& c : calls(ext))
            if (c.name == name) ++n;
        return n;
    }

    // The game's music, started now (and paused by a video show while sound is on).
    void startMusic() { main->soundMaster->playBGM(SoundMaster::kMusicId); }
    bool musicPaused() const { return main->soundMaster->sm->getBGM(SoundMaster::kMusicId)->chudanFlg == 1; }
};

#pragma once
// A hub launch on the virtual clock with the simulated publisher SDK, and helpers for the
// rewarded-video front and its settings request.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/VideoRewardID.h"
#include "ads/VideoRewardsPlus.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "platform/ext/GameAnalyticsSim.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/UsageStatsSim.h"
#include "support/MakerServerFixture.h"

class VideoFixture : public MakerServerFixture {
  protected:
    static constexpr const char* kSettingsPath = "/api_v1/get_reword_ver2.php";
    using Pairs = VideoRewardID::Pairs;
    using Outcome = platform::ext::PublisherSdkSim::VideoOutcome;
    using Mode = Outcome::Mode;

    VideoRewardsPlus& front() { return *main->videoRewards; }
    VideoRewardID& settingsRequest() { return *main->videoRewards->videoNG; }
    std::shared_ptr<platform::ext::PublisherSdkSim> sdk() const { return rt->extensions().publisher(); }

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

// Minimal version: completed by its own issue.
#include "ads/VideoRewardsPlus.h"

#include "ads/VideoRewardID.h"
#include "app/Main.h"
#include "platform/core/Log.h"

namespace {
std::shared_ptr<VideoRewardsPlus> g_front;
}

std::shared_ptr<VideoRewardsPlus> VideoRewardsPlus::getInstance() {
    if (!g_front) g_front = std::make_shared<VideoRewardsPlus>();
    return g_front;
}

void VideoRewardsPlus::resetForTests() {
    g_front = nullptr;
}

bool VideoRewardsPlus::create() {
    main = Main::getInstance();
    videoNG = std::make_shared<VideoRewardID>();
    return isCreated;
}

bool VideoRewardsPlus::playAd_Inter(const std::string&, std::function<void(bool)> onViewed) {
    onViewed_ = std::move(onViewed);
    return true;
}

void VideoRewardsPlus::_all_event_cancel() {
    platform::log("VideoRewardsPlus: _all_event_cancel");
}

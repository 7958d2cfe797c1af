// Minimal version: completed by its own issue.
#pragma once
// The rewarded-video front: plays rewarded videos and video interstitials through the ad manager
// and reports the outcome to the caller's callbacks.
#include <functional>
#include <memory>
#include <string>

class Main;
class VideoRewardID;

class VideoRewardsPlus {
  public:
    static std::shared_ptr<VideoRewardsPlus> getInstance();
    static void resetForTests();

    // Keeps Main and builds the video-settings request; true when a video network was created
    // (none is).
    bool create();
    // Plays a video interstitial; onViewed gets whether it was watched.
    bool playAd_Inter(const std::string& position, std::function<void(bool)> onViewed);
    bool isVideoPlaying() const { return _isVideoPlaying; }
    bool inPlayingVideo() const { return _isVideoPlaying; }
    void _all_event_cancel();

    Main* main = nullptr;
    bool isCreated = false;
    bool _isVideoPlaying = false;
    std::shared_ptr<VideoRewardID> videoNG;

  private:
    std::function<void(bool)> onViewed_;
};

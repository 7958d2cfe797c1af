#pragma once
// The rewarded-video front: the one object through which the game plays a rewarded video (or a
// video interstitial) and learns whether the player earned the reward. The show request goes
// through the ad manager; the outcome comes back from the publisher bridge as status messages
// (close with reward status, shown, show failed), which arrive between frames, never inside
// playAd. The front also records the per-network video settings that VideoRewardID fetches.
//
// Only the latest play is held. A play ends at its close or its show failure: its callbacks are
// taken out of their slots before they run, so a stray second status calls nothing. Kept stored,
// as they would be otherwise, a repeated or late status would grant a second reward for one video
// (a second hint, a second key-free unlock) or call into a scene that has gone. A play may name
// an owner; once the owner is gone, none of that play's callbacks runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Main;
class VideoRewardID;

class VideoRewardsPlus : public std::enable_shared_from_this<VideoRewardsPlus> {
  public:
    using ViewedFunction = std::function<void(bool)>;
    using Function = std::function<void()>;

    static constexpr int PriorityVungleNum = 1;
    static constexpr int PriorityMaioNum = 2;
    static constexpr int PriorityNendNum = 3;
    static constexpr int PriorityAdmobNum = 4;

    static std::shared_ptr<VideoRewardsPlus> getInstance();
    // Forgets the front (a new run in the same process: tests).
    static void resetForTests();

    VideoRewardsPlus() = default;
    ~VideoRewardsPlus();
    VideoRewardsPlus(const VideoRewardsPlus&) = delete;
    VideoRewardsPlus& operator=(const VideoRewardsPlus&) = delete;

    // Registers the bridge listeners and builds the settings request (its first attempt leaves at
    // once). True when a video network was created; none is.
    bool create();

    // True when the bridge reports the ad manager's current video unit ready. No usage event, no
    // reload.
    bool isAdAvailable() const;
    bool isAdAvailable_Inter() const { return false; }

    // Shows a rewarded video for the placement. On close: onRewardFail first when the reward status
    // was not "1", then onViewed(earned). On a show failure: onPlayFail alone. Callers test
    // readiness first. `owner`, when given, must still be alive for any callback to run. Replaces
    // the callbacks of an earlier play. Returns true.
    bool playAd(const std::string& position, ViewedFunction onViewed, Function onRewardFail = {},
                Function onPlayFail = {}, std::weak_ptr<const void> owner = {});
    // A video interstitial: the same show, with onViewed alone (the failure callbacks are never
    // run). Returns true.
    bool playAd_Inter(const std::string& position, ViewedFunction onViewed, Function onRewardFail = {},
                      Function onPlayFail = {}, std::weak_ptr<const void> owner = {});
    // Drops the pending play's callbacks: its caller hears nothing more.
    void cancelPlay();

    bool isVideoPlaying() const { return _isVideoPlaying; }
    bool inPlayingVideo() const { return _isVideoPlaying; }
    bool isVideoFinished() const { return _isVideoFinished; }

    void addEventListenerPlayable(Function f) { onAdPlayableFunction = std::move(f); }
    void addEventListenerStarted(Function f) { onAdStartedFunction = std::move(f); }
    // Empties the viewed, cancelled, playable and started slots (not the two failure callbacks).
    void removeAllEventListener();
    // Writes one debug line.
    void _all_event_cancel();

    // Settings record of the video networks (kept as a record only).
    void createVungle(const std::string& key, const std::string& zone, const std::string& percent,
                      const std::string& keyInter, const std::string& zoneInter,
                      const std::string& percentInter);
    void createMaio(const std::string& key, const std::string& zone, const std::string& percent,
                    const std::string& keyInter, const std::string& zoneInter,
                    const std::string& percentInter);
    void createNend(const std::string& key, const std::string& zone, const std::string& percent,
                    const std::string& keyInter, const std::string& zoneInter,
                    const std::string& percentInter);
    void createAdmob(const std::string& _key, const std::string& _zoneID, const std::string& _percent,
                     const std::string& _key_inter, const std::string& _zoneID_inter,
                     const std::string& _percent_inter);

    // Bridge listeners (status codes 6, 8 and 9); public so that the bridge's slots can be driven.
    void VideoCloseCallback(const std::string& reward_status);
    void VideoShowCallback();
    void VideoAdPlayedFailed();

    bool isCreated = false;
    bool isTestMode = false;
    std::shared_ptr<VideoRewardID> videoNG;

    int vungle_use = 0, vungle_use_inter = 0, maio_use = 0, maio_use_inter = 0;
    int nend_use = 0, nend_use_inter = 0, admob_use = 0, admob_use_inter = 0;
    int priority_vungle_per = -1, priority_vungle_per_inter = -1, priority_maio_per = -1,
        priority_maio_per_inter = -1, priority_nend_per = -1, priority_nend_per_inter = -1,
        priority_admob_per = -1, priority_admob_per_inter = -1;
    std::string vungle_zone, vungle_zone_inter, maio_zone, maio_zone_inter, nend_zone, nend_zone_inter,
        admob_zone, admob_zone_inter;
    bool isVungleCreated = false, isMaioCreated = false, isNendCreated = false, isNendCreated_inter = false,
         isAdmobCreated = false;
    bool isMaioEndView = false, isNendEndView = false, isAdmobEndView = false;
    std::vector<int> isPlayPriority, isPlayPriority_inter;

    // Reward status of the play that closed last; 0 rewarded video, 1 video interstitial.
    bool isVideoReward = false;
    int playDotti = 0;

  private:
    bool _play(const std::string& position, ViewedFunction onViewed, Function onRewardFail,
               Function onPlayFail, std::weak_ptr<const void> owner);
    void setUpltvListener();
    // The pending play's owner is given and gone.
    bool ownerGone() const;
    void clearPlay();
    void resumeMusic() const;
    static void runSafely(const char* what, const std::function<void()>& f);

    static constexpr int VIDEO_LENGTH = 4;

    ViewedFunction onAdViewedFunction;
    Function onVideoAdRewardFailedFunction;
    Function onVideoAdPlayFailedFunction;
    Function onAdCanceledFunction, onAdPlayableFunction, onAdStartedFunction;
    std::weak_ptr<const void> owner_;
    bool hasOwner_ = false;
    bool _isVideoPlaying = false;
    bool _isVideoFinished = false;
    bool isComplete = false;
};

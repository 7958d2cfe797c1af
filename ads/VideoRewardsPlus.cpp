/*
 * Holds a single pending play and turns the bridge's status callbacks into calls to whoever asked
 * for it. playAd and playAd_Inter both go through _play, which fills the callback slots and the
 * optional owner, renews the bridge listeners and then sends the show request. VideoCloseCallback
 * or VideoAdPlayedFailed ends the play: each moves out the callbacks it needs, tests the owner,
 * clears the slots, runs the callbacks and resumes the music last. The slots are shared by both
 * kinds of play, so a new one overwrites whatever is still pending.
 */
#include "ads/VideoRewardsPlus.h"

#include <exception>

#include "ads/AdManager.h"
#include "ads/VideoRewardID.h"
#include "app/Main.h"
#include "app/SoundMaster.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/storage/Value.h"

namespace {

// Held by shared_ptr because the class hands out weak and shared pointers to itself, which works
// only for an object that a shared_ptr owns.
std::shared_ptr<VideoRewardsPlus> g_front;

// The stop-video confirmation, kept with the front; never shown.
[[maybe_unused]] constexpr const char* kStopTitle = "動画を停止しますか？";
[[maybe_unused]] constexpr const char* kStopMessage =
    "動画を最後まで見ずに停止すると、報酬がもらえないことがあります。よろしいですか？";
[[maybe_unused]] constexpr const char* kStopContinue = "視聴を続ける";
[[maybe_unused]] constexpr const char* kStopQuit = "停止する";

// An owner argument that was never set (as opposed to one that expired).
bool unset(const std::weak_ptr<const void>& w) {
    // owner_before compares the control blocks. An expired pointer still has its own and so
    // differs from the empty one, while a default-constructed pointer has none and matches it.
    // expired() is true for both, and would make a play without an owner look like one whose owner
    // has died.
    static const std::weak_ptr<const void> empty;
    return !w.owner_before(empty) && !empty.owner_before(w);
}

}  // namespace

std::shared_ptr<VideoRewardsPlus> VideoRewardsPlus::getInstance() {
    if (!g_front) g_front = std::make_shared<VideoRewardsPlus>();
    return g_front;
}

void VideoRewardsPlus::resetForTests() {
    // Drops only this reference: a front still held elsewhere lives on, while the next getInstance
    // makes a new one with empty slots.
    g_front = nullptr;
}

VideoRewardsPlus::~VideoRewardsPlus() = default;

bool VideoRewardsPlus::create() {
    setUpltvListener();
    videoNG = std::make_shared<VideoRewardID>(weak_from_this(), Main::getInstance());
    isCreated = isVungleCreated || isMaioCreated || isNendCreated;
    return isCreated;
}

bool VideoRewardsPlus::isAdAvailable() const {
    Main* main = Main::getInstance();
    // Asked before Main or its ad manager exists, the answer is simply false.
    if (!main || !main->adManager) return false;
    return VorlinAdvert::isReadyVideo(main->adManager->currentRewardId);
}

bool VideoRewardsPlus::playAd(const std::string& position, ViewedFunction onViewed, Function onRewardFail,
                              Function onPlayFail, std::weak_ptr<const void> owner) {
    playDotti = 0;
    return _play(position, std::move(onViewed), std::move(onRewardFail), std::move(onPlayFail),
                 std::move(owner));
}

bool VideoRewardsPlus::playAd_Inter(const std::string& position, ViewedFunction onViewed, Function, Function,
                                    std::weak_ptr<const void> owner) {
    playDotti = 1;
    // The caller's two failure callbacks are left unnamed and empty ones go in, which also clears
    // those of an earlier play. A close without a reward still reaches the caller as
    // onViewed(false); a failed show reaches it not at all.
    return _play(position, std::move(onViewed), {}, {}, std::move(owner));
}

bool VideoRewardsPlus::_play(const std::string& position, ViewedFunction onViewed, Function onRewardFail,
                             Function onPlayFail, std::weak_ptr<const void> owner) {
    // The callbacks of a play still pending are overwritten without being called, so its caller is
    // not told.
    onAdViewedFunction = std::move(onViewed);
    onVideoAdRewardFailedFunction = std::move(onRewardFail);
    onVideoAdPlayFailedFunction = std::move(onPlayFail);
    // Has to be worked out before the move below, which leaves the parameter empty and would make
    // every play look ownerless.
    hasOwner_ = !unset(owner);
    owner_ = std::move(owner);
    setUpltvListener();
    // Plays are asked for by scenes and pop-ups, once the start-up has finished.
    Main::hub().adManager.showReward(position);
    return true;
}

// Only the callbacks are dropped. The video itself is not stopped, and its close still records the
// reward status and resumes the music.
void VideoRewardsPlus::cancelPlay() {
    clearPlay();
}

void VideoRewardsPlus::clearPlay() {
    onAdViewedFunction = nullptr;
    onVideoAdRewardFailedFunction = nullptr;
    onVideoAdPlayFailedFunction = nullptr;
    // The pointer and its flag change together: a flag left true over an emptied pointer would
    // make ownerGone report true.
    owner_.reset();
    hasOwner_ = false;
}

bool VideoRewardsPlus::ownerGone() const {
    return hasOwner_ && owner_.expired();
}

void VideoRewardsPlus::removeAllEventListener() {
    // This slot belongs to the pending play. Once it is emptied, the close can still run the
    // reward-failure callback but no viewed callback.
    onAdViewedFunction = nullptr;
    onAdCanceledFunction = nullptr;
    onAdPlayableFunction = nullptr;
    onAdStartedFunction = nullptr;
}

void VideoRewardsPlus::_all_event_cancel() {
    platform::log("VideoRewardsPlus: _all_event_cancel");
}

void VideoRewardsPlus::setUpltvListener() {
    // Set at create and again at each play (a bridge made anew since then gets them too). The
    // bridge keeps one listener per status code: setting again replaces. They hold the front weakly.
    auto bridge = VorlinAdvert::getInstance();
    // With no bridge nothing is registered, and the next play tries again.
    if (!bridge) return;
    // Throws std::bad_weak_ptr when no shared_ptr owns the front, so create and the play calls
    // need an instance made the way getInstance makes it.
    auto self = shared_from_this();
    bridge->setVideoCloseListener(platform::bindWeak(self, &VideoRewardsPlus::VideoCloseCallback));
    bridge->setVideoShowListener(platform::bindWeak(self, &VideoRewardsPlus::VideoShowCallback));
    bridge->setVideoShowFailListener(platform::bindWeak(self, &VideoRewardsPlus::VideoAdPlayedFailed));
}

void VideoRewardsPlus::runSafely(const char* what, const std::function<void()>& f) {
    // A failing callback must not keep the rest of the close (the other callback, the music) from
    // running.
    platform::guarded([what] { return std::string("VideoRewardsPlus: the ") + what + " callback"; }, f);
}

void VideoRewardsPlus::VideoCloseCallback(const std::string& reward_status) {
    Main* main = Main::getInstance();
    if (main && main->adManager) main->adManager->reInitFirstReward();

    // The play is over: its callbacks leave their slots before any of them runs, so a callback may
    // start the next play, and a stray second close calls nothing.
    ViewedFunction viewed = std::move(onAdViewedFunction);
    Function rewardFail = std::move(onVideoAdRewardFailedFunction);
    // Read before clearPlay, which resets the owner and would turn the answer into false.
    const bool gone = ownerGone();
    // Also puts the two moved-from slots into a definite empty state, since a std::function that
    // was moved from has no specified content.
    clearPlay();

    // Only the exact text "1" counts as earned; "0", an empty text or anything else is a failure.
    const bool earned = reward_status == "1";
    // Recorded even when the caller is gone, as is the usage event below.
    isVideoReward = earned;
    if (main) main->UmengEvent("reward_show", earned ? "success" : "fail");
    if (gone) {
        platform::log("VideoRewardsPlus: the caller of the closed video is gone; no callback runs");
    } else {
        // With status "0", rewardFail runs first and viewed(false) second; with "1", viewed(true)
        // runs alone.
        if (!earned && rewardFail) runSafely("reward-failure", rewardFail);
        if (viewed) runSafely("viewed", [&] { viewed(earned); });
    }
    // Reached when the owner is gone as well, because the pause belongs to the show and not to the
    // caller.
    resumeMusic();
}

void VideoRewardsPlus::VideoShowCallback() {
    // Leaves the pending play untouched: a shown video has not ended yet, and its callbacks still
    // wait for the close.
    platform::guarded("VideoRewardsPlus: the design event", [] {
        auto context = platform::ext::ExtensionContext::createExtensionContext(Main::runtime().extensions(),
                                                                               platform::ext::GAME_ANALYTICS);
        if (context) context->call(platform::ext::analytics::ADD_DESIGN_EVENT, {"show video"});
    });
}

void VideoRewardsPlus::VideoAdPlayedFailed() {
    Function playFail = std::move(onVideoAdPlayFailedFunction);
    const bool gone = ownerGone();
    // Drops the viewed and reward-failure callbacks without running them. isVideoReward keeps the
    // result of the last closed play.
    clearPlay();
    if (playFail && !gone) runSafely("play-failure", playFail);
    // The show request paused the music; no close follows a failed show, so it resumes here.
    resumeMusic();
}

void VideoRewardsPlus::resumeMusic() const {
    Main* main = Main::getInstance();
    // A nonzero soundNg() keeps the music silent after the video too.
    if (main && main->soundNg() == 0 && main->soundMaster) main->soundMaster->rePlayBGM();
}

// The arguments are dropped, so the fields for this network keep the values they had: by default 0
// for use and -1 for the percentages.
void VideoRewardsPlus::createVungle(const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&, const std::string&) {}

void VideoRewardsPlus::createMaio(const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&) {}

void VideoRewardsPlus::createNend(const std::string&, const std::string&, const std::string&,
                                  const std::string&, const std::string&, const std::string&) {}

void VideoRewardsPlus::createAdmob(const std::string& _key, const std::string& _zoneID,
                                   const std::string& _percent, const std::string& _key_inter,
                                   const std::string& _zoneID_inter, const std::string& _percent_inter) {
    if (isAdmobCreated) return;
    if (_key.empty() && _key_inter.empty()) return;
    // The rewarded and interstitial halves are independent. With an empty _key and a filled
    // _key_inter, only the _inter fields change, and admob_use stays 0 with its percentage at -1.
    if (!_key.empty()) {
        admob_use = 1;
        priority_admob_per = platform::Value(_percent).toInt();
        admob_zone = _zoneID;
    }
    if (!_key_inter.empty()) {
        admob_use_inter = 1;
        priority_admob_per_inter = platform::Value(_percent_inter).toInt();
        admob_zone_inter = _zoneID_inter;
    }
}

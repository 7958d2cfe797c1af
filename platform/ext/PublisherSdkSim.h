#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/display/Rectangle.h"
#include "platform/ext/SimOverlay.h"
#include "platform/ext/SimulatedExtension.h"
#include "platform/net/RuntimePoller.h"

namespace platform::ext {

// The publisher's ad SDK behind "com.vorlin.ane", simulated.
//
// Accepts the native functions of the publisher bridge with the argument shapes of the current
// platform (SimPlatform, read on every call); any other name, a wrong shape, a call on a device that
// is neither iOS nor Android, a call before "initSDKWithGameName" (or that call twice), a unit other
// than the configured placement of its kind, and "stopDisplayLink" outside the delivery of a code-23
// status are faults (SdkRecord). Calls are answered at once; everything else arrives later as
// STATUS events (code "status", level {"what":N,...}).
//
// Each ad kind has one unit: idle -> loading (load request) -> after the kind's delay, the next
// queued outcome (success by default): ready, or idle with the fail status. A load while loading is
// merged; a load while ready reports did-load again after the delay (except the native ad).
// Showing: the banner and the native ad stay ready while shown (hiding the native ad consumes it);
// an interstitial or video show consumes the unit. Overlays are drawn in the OverlayLayer.
class PublisherSdkSim : public SimulatedExtension {
  public:
    enum class Kind { Banner = 0, Interstitial = 1, Video = 2, Native = 3 };
    enum class UnitState { Idle, Loading, Ready };

    // The placement (unit) names the game uses, one per kind; empty names accept any unit.
    struct Placements {
        std::string banner, interstitial, video, native;
    };

    // How the next video shows go (until changed).
    struct VideoOutcome {
        enum class Mode {
            Interactive,  // the player (or closeVideo/skipVideo, or auto mode) decides
            Watch,        // plays to the end, closes itself 500 ms later with reward "1"
            Skip,         // skipped 1000 ms into the play: closes with reward "0"
            ShowFailure,  // the show fails (status 9)
            CloseWith,    // plays to the end and closes 500 ms later with `rewardStatus` (absent: no field)
        };
        Mode mode = Mode::Interactive;
        std::optional<std::string> rewardStatus;
    };

    PublisherSdkSim();
    ~PublisherSdkSim() override;

    Value call(const std::string& name, const std::vector<Value>& args) override;
    // Back to a fresh SDK; placements, delays, modes and the online record are kept.
    void reset() override;

    // Configuration.
    void setPlacements(Placements p) { placements_ = std::move(p); }
    // The online record (a JSON text) sent as status 40 `delayMs` after "initSDKWithGameName";
    // none by default.
    void setOnlineRecord(std::optional<std::string> json, double delayMs = 1500);
    void setLoadDelay(Kind kind, double ms) { delays_[index(kind)] = ms; }
    void queueLoadOutcome(Kind kind, bool success) { outcomes_[index(kind)].push_back(success); }
    void setVideoOutcome(VideoOutcome o) { videoOutcome_ = std::move(o); }
    void setVideoLength(double ms) { videoLengthMs_ = ms; }
    // Headless play without a player: interstitials close 2000 ms after showing; videos are watched
    // to the end and closed 500 ms later.
    void setAutoMode(bool on) { auto_ = on; }
    // The application deactivates just before status 1 or 8 and activates just before 0 or 6.
    void setDeviceLike(bool on) { deviceLike_ = on; }

    // What the player (or a script) does.
    void closeInterstitial();
    void tapInterstitial();
    void tapBanner();
    void tapNative();
    // Skip while playing (reward "0"); after the end the same as closeVideo().
    void skipVideo();
    // Close after the end (reward "1", or the scripted one); while playing it is a skip.
    void closeVideo();
    // The back key while a full-screen ad is up: closes the interstitial; closes the video once ended.
    void backKey();
    // A raw status as the native side would send it (any level text, valid JSON or not).
    void injectStatus(const std::string& level, const std::string& code = "status");
    // Status 40 now (delivered in the next step 1) with the record as app_extra.
    void sendOnlineRecord(const std::string& json) { send(ONLINE_PARAMS, {{"app_extra", json}}); }
    // Status 41 with unit_extra.
    void sendUnitParameters(const std::string& text);

    // Queries.
    bool initialised() const { return initialised_; }
    UnitState state(Kind kind) const { return units_[index(kind)].state; }
    bool showing(Kind kind) const { return units_[index(kind)].showing; }
    bool videoEnded() const { return videoEnded_; }
    // Stage rectangle of the drawn overlay of that kind (empty when not drawn).
    Rectangle overlayBounds(Kind kind) const;
    SimOverlay& overlay() { return *overlay_; }
    int bannerAlign() const { return align_; }
    double bannerOffsetX() const { return offsetX_; }
    double bannerOffsetY() const { return offsetY_; }

    // Status codes sent by the simulation.
    static constexpr int INTER_CLOSE = 0, INTER_SHOW = 1, INTER_SHOW_FAIL = 2, INTER_LOADED = 3,
                         INTER_LOAD_FAIL = 4, INTER_CLICK = 5, VIDEO_CLOSE = 6, VIDEO_SHOW = 8,
                         VIDEO_SHOW_FAIL = 9, VIDEO_LOADED = 10, VIDEO_LOAD_FAIL = 11, BANNER_SHOWN = 14,
                         BANNER_LOADED = 16, BANNER_LOAD_FAIL = 17, NATIVE_SHOWN = 18, NATIVE_LOAD_FAIL = 19,
                         NATIVE_CLICK = 20, BANNER_CLICK = 39, ONLINE_PARAMS = 40, UNIT_PARAMS = 41,
                         VIDEO_REWARDED = 43;

  private:
    struct Unit {
        UnitState state = UnitState::Idle;
        bool showing = false;
        bool reloadPending = false;  // a load while ready: did-load again after the delay
        std::uint64_t loadToken = 0;
    };
    static std::size_t index(Kind k) { return static_cast<std::size_t>(k); }
    const std::string& placement(Kind k) const;
    bool checkUnit(const std::string& fn, Kind kind, const Value& unit);
    void send(int what, const std::vector<std::pair<std::string, std::string>>& fields = {});
    void load(Kind kind);
    void loadDone(Kind kind, std::uint64_t token);
    void showBanner();
    void showInterstitial();
    void showVideo(const std::string& position);
    void showNative(const std::optional<Rectangle>& pixels);
    void videoEnds(std::uint64_t show);
    void finishVideo(std::optional<std::string> reward);
    void setAlign(const std::vector<Value>& args);
    Rectangle bannerRect() const;
    void pollVideo();
    void deactivateApp();
    void activateApp();
    // Scheduled steps; each checks that the show it belongs to is still the current one.
    void drawInterstitial(std::uint64_t show, std::string unit);
    void closeInterstitialOf(std::uint64_t show);
    void drawVideo(std::uint64_t show, std::string unit, std::string position);
    void skipVideoOf(std::uint64_t show);
    void finishVideoOf(std::uint64_t show, std::optional<std::string> reward);

    Placements placements_;
    std::optional<std::string> onlineRecord_;
    double onlineDelayMs_ = 1500;
    std::array<double, 4> delays_{500, 800, 1200, 500};
    std::array<std::deque<bool>, 4> outcomes_;
    std::array<Unit, 4> units_;
    VideoOutcome videoOutcome_;
    double videoLengthMs_ = 5000;
    bool auto_ = false;
    bool deviceLike_ = false;
    bool initialised_ = false;
    int align_ = 34;
    double offsetX_ = 0, offsetY_ = 0;
    std::string videoUnit_, videoPosition_;
    bool videoEnded_ = false;
    std::int64_t videoStartMs_ = 0;
    std::uint64_t showCounter_ = 0;
    std::uint64_t videoShow_ = 0, interShow_ = 0;
    std::optional<std::string> scriptedReward_;
    std::uint64_t nextToken_ = 1;
    std::unique_ptr<SimOverlay> overlay_;
    std::unique_ptr<RuntimePoller> videoPoller_;
};

}  // namespace platform::ext

/*
 * Plays an ad SDK with a small state machine for each ad kind, driven by native calls, timers and
 * taps. call checks platform and arguments, then starts a load or a show; results come back later
 * as statuses through send. Units go from idle through loading to ready. Being on screen is a
 * separate flag, so an interstitial or video can be showing while its unit is idle again. Loads
 * and shows carry fresh numbers, and delayed work holding an outdated number does nothing.
 */
#include "platform/ext/PublisherSdkSim.h"

#include <map>
#include <optional>

#include "platform/app/Runtime.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/OverlayLayer.h"
#include "platform/ext/SimPlatform.h"
#include "platform/storage/Json.h"

namespace platform::ext {
namespace {

using Shape = std::vector<Arg>;
constexpr Arg T = Arg::Text;
constexpr Arg I = Arg::Int;
constexpr Arg N = Arg::Number;

// Native functions and their argument shapes on iOS and on Android (none: the bridge never calls it
// there, so a call is a fault).
struct Function {
    // An empty Shape is not the same as no Shape: hideBanner takes no arguments on iOS, while
    // layoutWithFrame has no Android form at all.
    std::optional<Shape> ios;
    std::optional<Shape> android;
};

const std::map<std::string, Function>& functions() {
    static const std::map<std::string, Function> table = {
        {"initSDKWithGameName", {Shape{T}, Shape{T, T, T}}},
        {"sdkVersion", {Shape{}, std::nullopt}},
        {"loadVideoWithUnitId", {Shape{T}, Shape{T}}},
        {"loadInterstitialWithUnitId", {Shape{T}, Shape{T}}},
        {"loadBannerWithUnitId", {Shape{T}, Shape{T}}},
        {"isReadyVideoWithUnitId", {Shape{T}, Shape{T}}},
        {"isReadyInterstitialWithUnitId", {Shape{T}, Shape{T}}},
        {"isReadyBannerWithUnitId", {Shape{T}, Shape{T}}},
        {"isReadyNativeWithUnitId", {Shape{T}, Shape{T}}},
        {"showVideoWithUnitId", {Shape{T, T}, Shape{T, T}}},
        {"showInterstitialWithUnitId", {Shape{T}, Shape{T}}},
        {"showBannerWithUnitId", {Shape{T}, Shape{T}}},
        {"setBannerAlignWithOffset", {Shape{I, N, N}, Shape{I, N, N}}},
        {"hideBanner", {Shape{}, Shape{T}}},
        {"removeBanner", {Shape{}, Shape{T}}},
        {"removeNative", {Shape{}, Shape{T}}},
        {"hideNative", {Shape{}, Shape{T}}},
        {"loadNativeWithUnitId", {Shape{N, N, T}, Shape{T}}},
        {"showNativeWithUnitId", {Shape{T}, Shape{T, T, T, T, T}}},
        {"vorlinEventLog", {Shape{T, T, T, T}, Shape{T, T, T, T}}},
        {"receiveGameGroupId", {Shape{T}, Shape{T}}},
        {"receiveAdJustData", {Shape{T}, Shape{T}}},
        {"getDeviceID", {Shape{}, Shape{}}},
        {"layoutWithFrame", {Shape{N, N, N, N}, std::nullopt}},
        {"showNativeSplash", {Shape{Arg::Any, Arg::Any}, std::nullopt}},
        {"VLNIsReadyIV", {Shape{}, std::nullopt}},
        {"MTGInitWithAppId", {Shape{T, T}, std::nullopt}},
        {"startMTGInterActiveWithUnitId", {Shape{T}, std::nullopt}},
        {"showMTGInterActiveWithUnitId", {Shape{T}, std::nullopt}},
        {"isReadyMTGInterActiveAd", {Shape{}, std::nullopt}},
        {"stopDisplayLink", {Shape{}, Shape{}}},
    };
    return table;
}

std::int64_t nowMs(const NativeExtension& ext) {
    Runtime* rt = ext.runtime();
    return rt ? rt->clock().millisSinceStart() : 0;
}

// A decimal text as the Android bridge writes the native-ad bounds.
std::optional<double> decimal(const Value& v) {
    if (!v.isText() || v.asText().empty()) return std::nullopt;
    double d = Value::parseNumber(v.asText());
    // Only NaN differs from itself, so a text that parsed to NaN becomes no value.
    if (!(d == d)) return std::nullopt;
    return d;
}

const char* kindName(PublisherSdkSim::Kind k) {
    switch (k) {
        case PublisherSdkSim::Kind::Banner:
            return "banner";
        case PublisherSdkSim::Kind::Interstitial:
            return "interstitial";
        case PublisherSdkSim::Kind::Video:
            return "video";
        case PublisherSdkSim::Kind::Native:
            // Native leaves the switch and is answered by the final return, so every path returns
            // something. placement and overlayBounds follow the same pattern.
            break;
    }
    return "native";
}

}  // namespace

PublisherSdkSim::PublisherSdkSim() : SimulatedExtension(PUBLISHER_ADS) {
    // Taps and closes made in the overlay enter through the same methods as the script commands,
    // so both obey the same state checks.
    SimOverlay::Actions a;
    // The overlay lives inside this simulation; its actions can use `this` directly.
    a.bannerTap = [this] { tapBanner(); };
    a.interstitialTap = [this] { tapInterstitial(); };
    a.interstitialClose = [this] { closeInterstitial(); };
    a.nativeTap = [this] { tapNative(); };
    a.videoSkip = [this] { skipVideo(); };
    a.videoClose = [this] { closeVideo(); };
    a.back = [this] { backKey(); };
    overlay_ = std::make_unique<SimOverlay>(std::move(a));
}

PublisherSdkSim::~PublisherSdkSim() = default;

void PublisherSdkSim::reset() {
    SimulatedExtension::reset();
    overlay_->hideAll();
    videoPoller_.reset();
    // nextToken_ and showCounter_ are not set back, so a number handed out before the reset is not
    // given out again.
    units_ = {};
    for (auto& q : outcomes_) q.clear();
    initialised_ = false;
    // 34 is 32 + 2, which bannerRect places at the bottom centre.
    align_ = 34;
    offsetX_ = offsetY_ = 0;
    videoEnded_ = false;
    scriptedReward_.reset();
    videoOutcome_ = {};
}

// Only stores the record. initSDKWithGameName schedules it, so it has to be set before that call;
// without a value nothing is scheduled.
void PublisherSdkSim::setOnlineRecord(std::optional<std::string> json, double delayMs) {
    onlineRecord_ = std::move(json);
    onlineDelayMs_ = delayMs;
}

const std::string& PublisherSdkSim::placement(Kind k) const {
    switch (k) {
        case Kind::Banner:
            return placements_.banner;
        case Kind::Interstitial:
            return placements_.interstitial;
        case Kind::Video:
            return placements_.video;
        case Kind::Native:
            break;
    }
    return placements_.native;
}

// An empty placement name turns the check off and accepts any unit. Otherwise a mismatch records a
// fault and the caller skips the action, or answers "not ready".
bool PublisherSdkSim::checkUnit(const std::string& fn, Kind kind, const Value& unit) {
    const std::string& expected = placement(kind);
    if (expected.empty() || unit.asText() == expected) return true;
    fault(fn + ": unknown " + kindName(kind) + " unit \"" + unit.asText() + "\"");
    return false;
}

// These statuses all use the code "status"; the number and its fields travel in the level text.
void PublisherSdkSim::send(int what, const std::vector<std::pair<std::string, std::string>>& fields) {
    sendStatus("status", statusLevel(what, fields));
}

Value PublisherSdkSim::call(const std::string& name, const std::vector<Value>& args) {
    auto fn = functions().find(name);
    if (fn == functions().end()) {
        fault("unknown function " + name);
        return Value();
    }
    SimPlatform platform = currentSimPlatform();
    if (platform == SimPlatform::Neither) {
        fault(name + " called on a device that is neither iOS nor Android");
        return Value();
    }
    const auto& shape = platform == SimPlatform::Ios ? fn->second.ios : fn->second.android;
    if (!shape) {
        fault(name + " is never called on " + simPlatformName(platform));
        return Value();
    }
    // The branches below index args and read them as text or numbers without further tests,
    // relying on this shape check.
    if (!expect(name, args, *shape)) return Value();

    if (name == "initSDKWithGameName") {
        // Returning here keeps a repeated call from scheduling the online record a second time.
        if (initialised_) {
            fault("initSDKWithGameName called again");
            return Value();
        }
        initialised_ = true;
        if (onlineRecord_) {
            after(onlineDelayMs_, &PublisherSdkSim::sendOnlineRecord, *onlineRecord_);
        }
        return Value();
    }
    // Records the fault but goes on, so the call still takes effect.
    if (!initialised_) fault(name + " before initSDKWithGameName");

    const bool ios = platform == SimPlatform::Ios;
    if (name == "sdkVersion") return Value("1.0-sim");
    if (name == "getDeviceID") return Value("sim-device");
    if (name == "VLNIsReadyIV" || name == "isReadyMTGInterActiveAd") return Value(false);

    if (name == "loadVideoWithUnitId") {
        if (checkUnit(name, Kind::Video, args[0])) load(Kind::Video);
    } else if (name == "loadInterstitialWithUnitId") {
        if (checkUnit(name, Kind::Interstitial, args[0])) load(Kind::Interstitial);
    } else if (name == "loadBannerWithUnitId") {
        if (checkUnit(name, Kind::Banner, args[0])) load(Kind::Banner);
    } else if (name == "loadNativeWithUnitId") {
        // iOS passes two numbers before the unit; Android passes the unit alone.
        if (checkUnit(name, Kind::Native, args[ios ? 2 : 0])) load(Kind::Native);
    } else if (name == "isReadyVideoWithUnitId") {
        return Value(checkUnit(name, Kind::Video, args[0]) && state(Kind::Video) == UnitState::Ready);
    } else if (name == "isReadyInterstitialWithUnitId") {
        return Value(checkUnit(name, Kind::Interstitial, args[0]) &&
                     state(Kind::Interstitial) == UnitState::Ready);
    } else if (name == "isReadyBannerWithUnitId") {
        return Value(checkUnit(name, Kind::Banner, args[0]) && state(Kind::Banner) == UnitState::Ready);
    } else if (name == "isReadyNativeWithUnitId") {
        return Value(checkUnit(name, Kind::Native, args[0]) && state(Kind::Native) == UnitState::Ready);
    } else if (name == "showVideoWithUnitId") {
        if (checkUnit(name, Kind::Video, args[0])) {
            // Kept because the drawing is scheduled for later and labels the video with the unit
            // the caller gave.
            videoUnit_ = args[0].asText();
            showVideo(args[1].asText());
        }
    } else if (name == "showInterstitialWithUnitId") {
        if (checkUnit(name, Kind::Interstitial, args[0])) showInterstitial();
    } else if (name == "showBannerWithUnitId") {
        if (checkUnit(name, Kind::Banner, args[0])) showBanner();
    } else if (name == "setBannerAlignWithOffset") {
        setAlign(args);
    } else if (name == "hideBanner" || name == "removeBanner") {
        // The iOS form has no arguments, so the platform must be tested first; reading args[0]
        // there would run past the end.
        if (ios || checkUnit(name, Kind::Banner, args[0])) {
            Unit& u = units_[index(Kind::Banner)];
            u.showing = false;
            overlay_->hide(SimOverlay::Piece::Banner);
            // A hidden banner stays ready and can be shown again without a load. Removing it makes
            // the unit idle and clears the token, so loadDone ignores a load still under way.
            if (name == "removeBanner") {
                u.state = UnitState::Idle;
                u.loadToken = 0;
            }
        }
    } else if (name == "hideNative" || name == "removeNative") {
        if (ios || checkUnit(name, Kind::Native, args[0])) {
            Unit& u = units_[index(Kind::Native)];
            u.showing = false;
            overlay_->hide(SimOverlay::Piece::Native);
            // Hiding and removing have the same effect for native ads: a ready one is used up,
            // along with any reload. A first load still under way is left to finish.
            if (u.state == UnitState::Ready) {
                u.state = UnitState::Idle;
                u.loadToken = 0;
                u.reloadPending = false;
            }
        }
    } else if (name == "showNativeWithUnitId") {
        if (ios) {
            if (checkUnit(name, Kind::Native, args[0])) showNative(std::nullopt);
        } else if (checkUnit(name, Kind::Native, args[4])) {
            // The Android form has the four bounds as texts and the unit last, hence args[4]
            // above.
            auto left = decimal(args[0]), top = decimal(args[1]), w = decimal(args[2]), h = decimal(args[3]);
            if (!left || !top || !w || !h) {
                fault(name + ": bounds are not decimal texts");
            } else {
                showNative(Rectangle{*left, *top, *w, *h});
            }
        }
    } else if (name == "vorlinEventLog") {
        event("publisher event: " + args[0].asText() + " / " + args[1].asText() + " / " + args[2].asText() +
              " / " + args[3].asText());
    } else if (name == "stopDisplayLink") {
        bool during23 = false;
        // The level exists only while a status is being delivered, so a call made at any other
        // time is a fault. A level that does not parse as JSON counts as not being code 23.
        if (const std::string* level = deliveringLevel()) {
            auto v = parseJson(*level);
            during23 = v && (*v)["what"].toInt() == 23;
        }
        if (!during23) fault("stopDisplayLink outside a code-23 dispatch");
    }
    return Value();
}

void PublisherSdkSim::load(Kind kind) {
    Unit& u = units_[index(kind)];
    // A request that arrives while another is pending starts no timer and takes no outcome from
    // the queue; the pending one answers for both.
    if (u.state == UnitState::Loading || (u.state == UnitState::Ready && u.reloadPending)) {
        event(std::string("publisher: ") + kindName(kind) + " load merged into the pending one");
        return;
    }
    std::uint64_t token = nextToken_++;
    u.loadToken = token;
    // The unit stays ready during a reload, so it still reports ready and can be shown meanwhile.
    if (u.state == UnitState::Ready)
        u.reloadPending = true;
    else
        u.state = UnitState::Loading;
    after(delays_[index(kind)], &PublisherSdkSim::loadDone, kind, token);
}

void PublisherSdkSim::loadDone(Kind kind, std::uint64_t token) {
    Unit& u = units_[index(kind)];
    // The load was replaced or cancelled since this timer was set; cancelling writes 0 into
    // loadToken.
    if (u.loadToken != token) return;
    u.loadToken = 0;
    // A reload succeeds without reading the outcome queue, so a scripted failure waits for a load
    // that starts from idle.
    if (u.state == UnitState::Ready && u.reloadPending) {
        u.reloadPending = false;
        if (kind == Kind::Banner) {
            send(BANNER_LOADED);
            // A banner already on screen is drawn again when its reload completes.
            if (u.showing)
                overlay_->showBanner(bannerRect(), placement(kind).empty() ? "banner" : placement(kind));
        } else if (kind == Kind::Interstitial) {
            send(INTER_LOADED);
        } else if (kind == Kind::Video) {
            send(VIDEO_LOADED);
        }
        return;
    }
    if (u.state != UnitState::Loading) return;
    auto& queue = outcomes_[index(kind)];
    // Loads succeed unless an outcome was queued; each load from idle uses up one entry.
    bool success = true;
    if (!queue.empty()) {
        success = queue.front();
        queue.pop_front();
    }
    u.state = success ? UnitState::Ready : UnitState::Idle;
    switch (kind) {
        case Kind::Banner:
            send(success ? BANNER_LOADED : BANNER_LOAD_FAIL);
            break;
        case Kind::Interstitial:
            send(success ? INTER_LOADED : INTER_LOAD_FAIL);
            break;
        case Kind::Video:
            send(success ? VIDEO_LOADED : VIDEO_LOAD_FAIL);
            break;
        case Kind::Native:
            // Success sends no status for native ads; it shows only through
            // isReadyNativeWithUnitId.
            if (!success) send(NATIVE_LOAD_FAIL);
            break;
    }
}

void PublisherSdkSim::setAlign(const std::vector<Value>& args) {
    int align = args[0].toInt();
    // The low three bits (1, 2, 4) choose the horizontal place, the next three (8, 16, 32) the
    // vertical one.
    int horizontal = align & 7, vertical = align & 56;
    // x & (x - 1) is zero when at most one bit is set. 34 splits into 2 and 32 and passes; 3 has
    // two horizontal bits, 3 & 2 is 2, and it is refused.
    bool valid =
        (align & ~63) == 0 && (horizontal & (horizontal - 1)) == 0 && (vertical & (vertical - 1)) == 0;
    if (!valid) {
        fault("setBannerAlignWithOffset: invalid alignment " + std::to_string(align));
        return;
    }
    align_ = align;
    offsetX_ = args[1].asNumber();
    offsetY_ = args[2].asNumber();
    // Moves a visible banner at once; otherwise the new place is used at the next show.
    if (units_[index(Kind::Banner)].showing) overlay_->showBanner(bannerRect(), placement(Kind::Banner));
}

Rectangle PublisherSdkSim::bannerRect() const {
    Rectangle v = OverlayLayer::visibleArea();
    double pt = OverlayLayer::point();
    double w = 320 * pt, h = 50 * pt;
    // Bottom centre is the starting point, so bits 2 and 32, and a group with no bit set, need no
    // test. With a visible area 640 wide from y = -133.3 to 1253.3, a point is 1.78 units, the
    // banner is about 568.9 x 88.9, and it lands at x = 35.6, y = 1164.4.
    double x = v.x + (v.width - w) / 2, y = v.bottom() - h;
    if (align_ & 1) x = v.x;
    if (align_ & 4) x = v.right() - w;
    if (align_ & 8) y = v.y;
    if (align_ & 16) y = v.y + (v.height - h) / 2;
    // Offsets are in points, and a positive vertical one moves the banner down even when it is
    // aligned to the bottom.
    return {x + offsetX_ * pt, y + offsetY_ * pt, w, h};
}

void PublisherSdkSim::showBanner() {
    Unit& u = units_[index(Kind::Banner)];
    // Unlike the interstitial and the video, a banner that is not ready gives an event and no
    // failure status. A shown banner also stays ready.
    if (u.state != UnitState::Ready) {
        event("publisher: banner show while not ready; nothing shown");
        return;
    }
    u.showing = true;
    overlay_->showBanner(bannerRect(), placement(Kind::Banner).empty() ? "banner" : placement(Kind::Banner));
    send(BANNER_SHOWN);
}

void PublisherSdkSim::showInterstitial() {
    Unit& u = units_[index(Kind::Interstitial)];
    // Showing over an interstitial that is still open is refused, even if a new one has loaded.
    if (u.state != UnitState::Ready || u.showing) {
        send(INTER_SHOW_FAIL);
        return;
    }
    // The ad is used up as soon as it is shown, so the next show needs a new load.
    u.state = UnitState::Idle;
    u.showing = true;
    // The number ties the delayed drawing and automatic close to this show; interShow_ goes back
    // to 0 when it closes.
    std::uint64_t show = ++showCounter_;
    interShow_ = show;
    if (deviceLike_) later(&PublisherSdkSim::deactivateApp);
    send(INTER_SHOW);
    std::string unit = placement(Kind::Interstitial).empty() ? "interstitial" : placement(Kind::Interstitial);
    later(&PublisherSdkSim::drawInterstitial, show, unit);
    if (auto_) after(2000, &PublisherSdkSim::closeInterstitialOf, show);
}

void PublisherSdkSim::drawInterstitial(std::uint64_t show, std::string unit) {
    // The ad may have been closed before the drawing came due; without this test it would appear
    // with nothing left to close it.
    if (interShow_ == show && units_[index(Kind::Interstitial)].showing) overlay_->showInterstitial(unit);
}

void PublisherSdkSim::closeInterstitialOf(std::uint64_t show) {
    if (interShow_ == show) closeInterstitial();
}

void PublisherSdkSim::closeInterstitial() {
    Unit& u = units_[index(Kind::Interstitial)];
    // Tap, back key, script and timer can all ask for the close; the first one wins and
    // INTER_CLOSE is sent once a show.
    if (!u.showing) return;
    u.showing = false;
    interShow_ = 0;
    overlay_->hide(SimOverlay::Piece::Interstitial);
    if (deviceLike_) later(&PublisherSdkSim::activateApp);
    send(INTER_CLOSE);
}

void PublisherSdkSim::tapInterstitial() {
    // A tap only reports the click; the ad stays open.
    if (units_[index(Kind::Interstitial)].showing) send(INTER_CLICK);
}

void PublisherSdkSim::tapBanner() {
    if (units_[index(Kind::Banner)].showing) send(BANNER_CLICK);
}

void PublisherSdkSim::tapNative() {
    if (units_[index(Kind::Native)].showing) send(NATIVE_CLICK);
}

void PublisherSdkSim::showVideo(const std::string& position) {
    Unit& u = units_[index(Kind::Video)];
    // A refused show also drops the loaded ad and cancels a pending load, so the caller must load
    // again before the next attempt. A video already on screen keeps playing.
    if (u.state != UnitState::Ready || u.showing || videoOutcome_.mode == VideoOutcome::Mode::ShowFailure) {
        u.state = UnitState::Idle;
        u.loadToken = 0;
        u.reloadPending = false;
        send(VIDEO_SHOW_FAIL);
        return;
    }
    u.state = UnitState::Idle;
    u.showing = true;
    videoEnded_ = false;
    videoPosition_ = position;
    videoStartMs_ = nowMs(*this);
    std::uint64_t show = ++showCounter_;
    videoShow_ = show;
    scriptedReward_.reset();
    if (deviceLike_) later(&PublisherSdkSim::deactivateApp);
    send(VIDEO_SHOW);
    later(&PublisherSdkSim::drawVideo, show, videoUnit_, position);
    after(videoLengthMs_, &PublisherSdkSim::videoEnds, show);
    // The skip comes after one second or at half the length, whichever is sooner: 1000 ms for a
    // 30000 ms video, 500 ms for a 1000 ms one. It therefore falls before the end.
    if (videoOutcome_.mode == VideoOutcome::Mode::Skip)
        after(std::min(1000.0, videoLengthMs_ / 2), &PublisherSdkSim::skipVideoOf, show);
}

void PublisherSdkSim::drawVideo(std::uint64_t show, std::string unit, std::string position) {
    // A video finished before this came due must not be drawn, nor its poller started.
    if (videoShow_ != show) return;
    overlay_->showVideo(unit, position);
    // The poller belongs to this simulation and goes with it.
    videoPoller_ = std::make_unique<RuntimePoller>([this] { pollVideo(); });
    videoPoller_->ensure();
}

void PublisherSdkSim::skipVideoOf(std::uint64_t show) {
    // After the end, skipVideo would act as a close and report "1", so a late scripted skip is
    // ignored.
    if (videoShow_ == show && !videoEnded_) skipVideo();
}

void PublisherSdkSim::finishVideoOf(std::uint64_t show, std::optional<std::string> reward) {
    if (videoShow_ == show) finishVideo(std::move(reward));
}

void PublisherSdkSim::pollVideo() {
    // Zero means that no video is on show.
    if (!videoShow_) return;
    double elapsed = static_cast<double>(nowMs(*this) - videoStartMs_);
    overlay_->updateVideo(elapsed, videoLengthMs_, videoEnded_);
}

void PublisherSdkSim::videoEnds(std::uint64_t show) {
    // A video skipped or closed early has set videoShow_ to 0, so its end timer sends no reward.
    if (videoShow_ != show || videoEnded_) return;
    videoEnded_ = true;
    overlay_->updateVideo(videoLengthMs_, videoLengthMs_, true);
    // The reward is reported at the end of playback, ahead of the close, which sends its own
    // reward_status.
    send(VIDEO_REWARDED, {{"reward_status", "1"}});
    auto mode = videoOutcome_.mode;
    // Watch, or interactive under automatic mode, closes with "1" half a second later. Plain
    // interactive waits on screen for a close, a skip or the back key.
    if (mode == VideoOutcome::Mode::Watch || (mode == VideoOutcome::Mode::Interactive && auto_)) {
        after(500, &PublisherSdkSim::finishVideoOf, show, std::optional<std::string>("1"));
    } else if (mode == VideoOutcome::Mode::CloseWith) {
        after(500, &PublisherSdkSim::finishVideoOf, show, videoOutcome_.rewardStatus);
    }
}

// Every way of closing a video ends here. The showing flag limits VIDEO_CLOSE to one a show, and
// clearing videoShow_ disarms the timers that are still pending.
void PublisherSdkSim::finishVideo(std::optional<std::string> reward) {
    Unit& u = units_[index(Kind::Video)];
    if (!u.showing) return;
    u.showing = false;
    videoShow_ = 0;
    videoPoller_.reset();
    overlay_->hide(SimOverlay::Piece::Video);
    if (deviceLike_) later(&PublisherSdkSim::activateApp);
    // Without a value the status goes out with no reward_status field at all, which differs from
    // sending "0".
    if (reward)
        send(VIDEO_CLOSE, {{"reward_status", *reward}});
    else
        send(VIDEO_CLOSE);
}

void PublisherSdkSim::skipVideo() {
    if (!units_[index(Kind::Video)].showing) return;
    // Once the video has ended, a skip counts as a normal close and keeps the reward.
    if (videoEnded_) {
        closeVideo();
        return;
    }
    finishVideo(std::string("0"));
}

void PublisherSdkSim::closeVideo() {
    if (!units_[index(Kind::Video)].showing) return;
    // Closing early reports "0" whatever the scripted mode; a CloseWith status applies only after
    // the end.
    if (!videoEnded_) {
        finishVideo(std::string("0"));
        return;
    }
    if (videoOutcome_.mode == VideoOutcome::Mode::CloseWith)
        finishVideo(videoOutcome_.rewardStatus);
    else
        finishVideo(std::string("1"));
}

void PublisherSdkSim::backKey() {
    // The interstitial takes the key first. A video still playing ignores it, so the back key
    // cannot cut a video short.
    if (units_[index(Kind::Interstitial)].showing) {
        closeInterstitial();
        return;
    }
    if (units_[index(Kind::Video)].showing && videoEnded_) closeVideo();
}

void PublisherSdkSim::showNative(const std::optional<Rectangle>& pixels) {
    Unit& u = units_[index(Kind::Native)];
    if (u.state != UnitState::Ready) {
        event("publisher: native show while not ready; nothing shown");
        return;
    }
    Rectangle r;
    if (pixels) {
        // The Android bounds are device pixels, while the overlay draws in stage units.
        r = OverlayLayer::pixelsToStage(*pixels);
    } else {
        // No bounds on iOS: a medium rectangle in the middle of the screen.
        Rectangle v = OverlayLayer::visibleArea();
        double pt = OverlayLayer::point();
        // With a 640-wide visible area this is about 533.3 x 444.4 units, since a point is 1.78.
        r = {v.x + (v.width - 300 * pt) / 2, v.y + (v.height - 250 * pt) / 2, 300 * pt, 250 * pt};
    }
    u.showing = true;
    overlay_->showNative(r, placement(Kind::Native).empty() ? "native" : placement(Kind::Native));
    send(NATIVE_SHOWN);
}

// Passes the level on unchecked, so a script can also send text that statusLevel would not
// produce. Delivery is still queued like that of other statuses.
void PublisherSdkSim::injectStatus(const std::string& level, const std::string& code) {
    sendStatus(code, level);
}

void PublisherSdkSim::sendUnitParameters(const std::string& text) {
    send(UNIT_PARAMS, {{"unit_extra", text}});
}

Rectangle PublisherSdkSim::overlayBounds(Kind kind) const {
    switch (kind) {
        case Kind::Banner:
            return overlay_->bounds(SimOverlay::Piece::Banner);
        case Kind::Interstitial:
            return overlay_->bounds(SimOverlay::Piece::Interstitial);
        case Kind::Video:
            return overlay_->bounds(SimOverlay::Piece::Video);
        case Kind::Native:
            break;
    }
    return overlay_->bounds(SimOverlay::Piece::Native);
}

void PublisherSdkSim::deactivateApp() {
    // Runs as scheduled work, when the runtime may be gone; then nothing happens.
    if (Runtime* rt = runtime()) rt->application().deactivate();
}

void PublisherSdkSim::activateApp() {
    if (Runtime* rt = runtime()) rt->application().activate();
}

}  // namespace platform::ext

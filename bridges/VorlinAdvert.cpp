/*
 * Ad operations become calls on a native extension, and the status messages coming back become
 * listener calls. An ad operation goes through both or route, which picks the argument list for
 * the current platform, then through invoke, which uses the context held by the single bridge
 * object; asBoolean and asText reduce the answer to a plain type. In the other direction
 * dispatchStatus parses a message, uses its code as the index of a slot and runs the listener
 * stored there. Listeners and the clip belong to the bridge instance, so they must be set before
 * the statuses they are to receive.
 */
#include "bridges/VorlinAdvert.h"

#include <optional>

#include "app/Main.h"
#include "bridges/BridgeContext.h"
#include "bridges/VorlinFunctions.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

namespace {

using platform::Value;
using F = VorlinFunctions;
using C = VorlinPrivateConst;
using Args = std::optional<std::vector<Value>>;
// Not the same as an empty argument list: std::vector<Value>{} still makes the call, with no
// arguments. A bare {} given to route would become this empty optional and drop the call, so lists
// passed there must spell out their type.
const Args NoCall = std::nullopt;

// Empty until the first getInstance and again after resetForTests. Other holders of the shared
// pointer keep the old object alive past a reset.
std::shared_ptr<VorlinAdvert> g_bridge;

// The match is case-sensitive: "ios" in the text does not satisfy a search for "iOS".
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string notOnPlatformLine(const std::string& operation) {
    return "Vorlin-Function-" + operation + "-Not a Android/iOS module";
}

// One native call through the bridge's context: nothing without a context; a failing call is logged
// (with secrets masked, as arguments may carry keys) and answers undefined.
Value invoke(const char* function, const std::vector<Value>& args = {}) {
    // Fetching the bridge creates it and opens its context on first use, so no operation needs a
    // separate setup call. The local shared pointer keeps the context alive during the call even
    // if the bridge is reset meanwhile.
    auto context = VorlinAdvert::getInstance()->extContext;
    if (!context) return {};
    try {
        return context->call(function, args);
    } catch (const std::exception& e) {
        platform::log(std::string("Vorlin ") + function +
                      " failed: " + Main::runtime().sdkRecord().mask(e.what()));
        // Callers get the same undefined value as without a context, so a failed readiness check
        // reads as not ready and a failed text query as empty.
        return {};
    }
}

// Calls function with the arguments of the current platform; NoCall makes no call on that platform.
// Off iOS and Android it logs the operation's line and makes no call.
Value route(const std::string& operation, const char* function, const Args& ios, const Args& android) {
    // An absent list yields undefined without a log line, so an operation meant for one platform
    // stays silent on the other.
    switch (VorlinAdvert::currentPlatform()) {
        case VorlinAdvert::Platform::Ios:
            return ios ? invoke(function, *ios) : Value();
        case VorlinAdvert::Platform::Android:
            return android ? invoke(function, *android) : Value();
        case VorlinAdvert::Platform::Neither:
            break;
    }
    platform::log(notOnPlatformLine(operation));
    return {};
}

// The same arguments on both platforms.
Value both(const std::string& operation, const char* function, const std::vector<Value>& args) {
    // A vector converts to an Args that holds a value even when the vector is empty, so this path
    // cannot turn into NoCall.
    return route(operation, function, args, args);
}

// Undefined counts as false, which is how a skipped or failed call becomes a "no".
bool asBoolean(const Value& answer) {
    return answer.toBoolean();
}

// Nullish answers are caught before toString, so callers see empty text and cannot tell a missing
// answer from an empty one.
std::string asText(const Value& answer) {
    return answer.isNullish() ? std::string() : answer.toString();
}

}  // namespace

VorlinAdvert::Platform VorlinAdvert::currentPlatform() {
    auto* rt = platform::Runtime::current();
    // Without a current runtime, operations log their line and return before the bridge is even
    // created.
    if (!rt) return Platform::Neither;
    const auto& d = rt->device();
    // With "iOS" in the manufacturer text and "x86_64" in the OS text this test fails, and control
    // goes on to the Android test. As iOS is tested first, it wins if both names appear.
    if (contains(d.manufacturer, "iOS") && !contains(d.os, "x86_64") && !contains(d.os, "i386"))
        return Platform::Ios;
    if (contains(d.manufacturer, "Android")) return Platform::Android;
    return Platform::Neither;
}

std::shared_ptr<VorlinAdvert> VorlinAdvert::getInstance() {
    if (g_bridge) return g_bridge;
    // Stored before the context is opened, so a getInstance call made during the opening finds
    // this object instead of creating a second one. Later calls return early and do not open the
    // context again.
    g_bridge = std::make_shared<VorlinAdvert>();
    openBridgeContext(g_bridge, EXTENSION_ID, "Vorlin");
    return g_bridge;
}

// Listeners and the clip reference go away with the bridge object, but the function map and ticker
// are static and must be cleared separately. The next ticker key is "0" again.
void VorlinAdvert::resetForTests() {
    g_bridge = nullptr;
    sFunctionMap.clear();
    sFunctionTicker = 0;
}

// The iOS function takes the application id alone; userType and vorlinUnitName reach only the
// Android side.
void VorlinAdvert::sdkInitWithAppId(const std::string& AppId, const std::string& userType,
                                    const std::string& vorlinUnitName) {
    route("sdkInitWithAppId", F::SDK_INIT_GAMENAME, std::vector<Value>{AppId},
          std::vector<Value>{AppId, userType, vorlinUnitName});
}

// Only iOS asks the native side; Android answers a fixed text without a call. This bypasses route
// because the fallback line must also be returned, so off both platforms the result is that line
// and not an empty string.
std::string VorlinAdvert::sdkVersion() {
    switch (currentPlatform()) {
        case Platform::Ios:
            return asText(invoke(F::SDK_VERSION));
        case Platform::Android:
            return "1.0";
        case Platform::Neither:
            break;
    }
    std::string line = notOnPlatformLine("sdkVersion");
    platform::log(line);
    return line;
}

void VorlinAdvert::startVideoWithUnitId(const std::string& unitId) {
    both("startVideoWithUnitId", F::VORLIN_VIDEO_START, {unitId});
}
bool VorlinAdvert::isReadyVideo(const std::string& unitId) {
    return asBoolean(both("isReadyVideo", F::VORLIN_VIDEO_ISREADY, {unitId}));
}
void VorlinAdvert::showVideoWithUnitId(const std::string& unitId, const std::string& eventPosition) {
    both("showVideoWithUnitId", F::VORLIN_VIDEO_SHOW, {unitId, eventPosition});
}

void VorlinAdvert::startInterstitialWithUnitId(const std::string& unitId) {
    both("startInterstitialWithUnitId", F::VORLIN_INTERSTITIAL_START, {unitId});
}
bool VorlinAdvert::isReadyInterstitial(const std::string& unitId) {
    return asBoolean(both("isReadyInterstitial", F::VORLIN_INTERSTITIAL_ISREADY, {unitId}));
}
void VorlinAdvert::showInterstitialWithUnitId(const std::string& unitId) {
    both("showInterstitialWithUnitId", F::VORLIN_INTERSTITIAL_SHOW, {unitId});
}

void VorlinAdvert::startBannerWithUnitId(const std::string& unitId) {
    both("startBannerWithUnitId", F::VORLIN_BANNER_START, {unitId});
}
// align is a mask of the VorlinBannerAlign bits and goes to the native side unchecked, followed by
// the offsets in the order x, y.
void VorlinAdvert::setBannerAlignWithOffset(int align, double x, double y) {
    both("setBannerAlignWithOffset", F::VORLIN_BANNER_SETALIGN, {align, x, y});
}
void VorlinAdvert::showBannerWithUnitId(const std::string& unitId) {
    both("showBannerWithUnitId", F::VORLIN_BANNER_SHOW, {unitId});
}
// On iOS the call carries no arguments, so unitId has no effect there; only Android is told which
// unit is meant. removeBanner, removeNative and hideNative follow the same pattern.
void VorlinAdvert::hideBanner(const std::string& unitId) {
    route("hideBanner", F::VORLIN_BANNER_HIDE, std::vector<Value>{}, std::vector<Value>{unitId});
}
void VorlinAdvert::removeBanner(const std::string& unitId) {
    route("removeBanner", F::VORLIN_BANNER_REMOVE, std::vector<Value>{}, std::vector<Value>{unitId});
}
bool VorlinAdvert::isReadyBanner(const std::string& unitId) {
    return asBoolean(both("isReadyBanner", F::VORLIN_BANNER_ISREADY, {unitId}));
}

// The size goes only to iOS, ahead of the unit id; Android receives its size later, through
// showNativeWithUnidId.
void VorlinAdvert::startNativeWithUnitId(double w, double h, const std::string& unitId) {
    route("startNativeWithUnitId", F::VORLIN_NATIVE_START, std::vector<Value>{w, h, unitId},
          std::vector<Value>{unitId});
}
bool VorlinAdvert::isReadyNative(const std::string& unitId) {
    return asBoolean(both("isReadyNative", F::VORLIN_NATIVE_ISREADY, {unitId}));
}
// Android takes position and size as text together with the unit id. iOS gets the id alone, and
// its frame is passed by layoutNativeWithFrame, which makes no call on Android.
void VorlinAdvert::showNativeWithUnidId(const std::string& left, const std::string& right,
                                        const std::string& width, const std::string& height,
                                        const std::string& unitId) {
    route("showNativeWithUnidId", F::VORLIN_NATIVE_SHOW, std::vector<Value>{unitId},
          std::vector<Value>{left, right, width, height, unitId});
}
void VorlinAdvert::layoutNativeWithFrame(double x, double y, double w, double h) {
    route("layoutNativeWithFrame", F::VORLIN_NATIVE_LAYOUT, std::vector<Value>{x, y, w, h}, NoCall);
}
void VorlinAdvert::removeNative(const std::string& unitId) {
    route("removeNative", F::VORLIN_NATIVE_REMOVE, std::vector<Value>{}, std::vector<Value>{unitId});
}
void VorlinAdvert::hideNative(const std::string& unitId) {
    route("hideNative", F::VORLIN_NATIVE_HIDE, std::vector<Value>{}, std::vector<Value>{unitId});
}

void VorlinAdvert::receiveGameGroupID(const std::string& gameGroupid) {
    both("receiveGameGroupID", F::REVEIVE_GAME_GROUP_ID, {gameGroupid});
}
void VorlinAdvert::receiveAdjustData(const std::string& adjustCallBackData) {
    both("receiveAdjustData", F::REVEICE_ADJUST_DATA, {adjustCallBackData});
}
std::string VorlinAdvert::getDeviceID() {
    return asText(both("getDeviceID", F::GET_DEVICE_ID, {}));
}
void VorlinAdvert::showSplash(const Value& iap, const Value& dispatchTime) {
    route("showSplash", F::VORLIN_SPLASH_SHOW, std::vector<Value>{iap, dispatchTime}, NoCall);
}
// Android makes no call here, so the answer there is false whatever has been loaded.
bool VorlinAdvert::isPrepareInterstital() {
    return asBoolean(route("isPrepareInterstital", F::VORLIN_VLNISREADY_IV, std::vector<Value>{}, NoCall));
}
void VorlinAdvert::MTGInitWithAppId(const std::string& appId, const std::string& appKey) {
    route("MTGInitWithAppId", F::MTG_INIT_APPID, std::vector<Value>{appId, appKey}, NoCall);
}
void VorlinAdvert::startMTGInterActiveWithUnitId(const std::string& unitId) {
    route("startMTGInterActiveWithUnitId", F::MTG_INTERACTIVE_START, std::vector<Value>{unitId}, NoCall);
}
void VorlinAdvert::showMTGInterActiveWithUnitId(const std::string& unitId) {
    route("showMTGInterActiveWithUnitId", F::MTG_INTERACTIVE_SHOW, std::vector<Value>{unitId}, NoCall);
}
bool VorlinAdvert::isReadyMTGInterActiveAd() {
    return asBoolean(
        route("isReadyMTGInterActiveAd", F::MTG_INTERACTIVE_ISREADY, std::vector<Value>{}, NoCall));
}

void VorlinAdvert::vorlinEventLog(const std::string& eventSort, const std::string& eventType,
                                  const std::string& eventPosition, const std::string& eventExtra) {
    both("vorlinEventLog", F::VORLIN_EVENT_LOG, {eventSort, eventType, eventPosition, eventExtra});
}

// A named entry is replaced when the name is used again, while unnamed entries get a fresh key
// each time: the first is "0", the next "1". An empty f changes neither the map nor the ticker.
std::string VorlinAdvert::functionToString(const std::string& name, std::function<void()> f,
                                           bool singleInstance) {
    if (!f) return {};
    if (singleInstance) {
        sFunctionMap[name] = std::move(f);
        return name;
    }
    std::string key = std::to_string(sFunctionTicker++);
    sFunctionMap[key] = std::move(f);
    return key;
}

// The bridge does not keep the clip alive: once its owners release it, codes 23 and 24 do nothing,
// and their listeners are not run either.
void VorlinAdvert::setMain(std::weak_ptr<MainClip> main) {
    _main = std::move(main);
}

// The setters differ only in the slot index and in the listener kind. The kind must match the one
// dispatchStatus reads for that code, since a slot holds a plain and a text listener side by side
// and the wrong one would be ignored.
void VorlinAdvert::setInterstitialCloseListener(Listener f) {
    setPlain(C::VorlinInterstitialClose, std::move(f));
}
void VorlinAdvert::setInterstitialShowListener(Listener f) {
    setPlain(C::VorlinInterstitialShow, std::move(f));
}
void VorlinAdvert::setInterstitialShowFailListener(Listener f) {
    setPlain(C::VorlinInterstitialShowFail, std::move(f));
}
void VorlinAdvert::setInterstitialDidLoadListener(Listener f) {
    setPlain(C::VorlinInterstitialDidLoad, std::move(f));
}
void VorlinAdvert::setInterstitialLoadFailListener(Listener f) {
    setPlain(C::VorlinInterstitialLoadFail, std::move(f));
}
void VorlinAdvert::setInterstitialClickListener(Listener f) {
    setPlain(C::VorlinInterstitialClick, std::move(f));
}
// Codes 6, 40, 41 and 43 carry text, so their setters use setText; the rest use setPlain.
void VorlinAdvert::setVideoCloseListener(TextListener f) {
    setText(C::VorlinVideoClose, std::move(f));
}
void VorlinAdvert::setVideoClickListener(Listener f) {
    setPlain(C::VorlinVideoCilck, std::move(f));
}
void VorlinAdvert::setVideoShowListener(Listener f) {
    setPlain(C::VorlinVideoShow, std::move(f));
}
void VorlinAdvert::setVideoShowFailListener(Listener f) {
    setPlain(C::VorlinVideoShowFail, std::move(f));
}
void VorlinAdvert::setVideoDidLoadListener(Listener f) {
    setPlain(C::VorlinVideoDidLoad, std::move(f));
}
void VorlinAdvert::setVideoLoadFailListener(Listener f) {
    setPlain(C::VorlinVideoLoadFail, std::move(f));
}
void VorlinAdvert::setBannerDidShowListener(Listener f) {
    setPlain(C::VorlinBannerDidShow, std::move(f));
}
void VorlinAdvert::setBannerCloseListener(Listener f) {
    setPlain(C::VorlinBannerClose, std::move(f));
}
void VorlinAdvert::setBannerDidLoadListener(Listener f) {
    setPlain(C::VorlinBannerDidLoad, std::move(f));
}
void VorlinAdvert::setBannerLoadFailListener(Listener f) {
    setPlain(C::VorlinBannerLoadFail, std::move(f));
}
void VorlinAdvert::setNativeDidShowListerner(Listener f) {
    setPlain(C::VorlinNativeDidShow, std::move(f));
}
void VorlinAdvert::setNativeLoadFailListerner(Listener f) {
    setPlain(C::VorlinNativeLoadFail, std::move(f));
}
void VorlinAdvert::setNativeClickListerner(Listener f) {
    setPlain(C::VorlinNativeClick, std::move(f));
}
void VorlinAdvert::setNativeStartPlayListerner(Listener f) {
    setPlain(C::VorlinNativeStartPlay, std::move(f));
}
void VorlinAdvert::setNativeEndPlayListerner(Listener f) {
    setPlain(C::VorlinNativeEndPlay, std::move(f));
}
// Runs after the clip has been stopped and the native stop call has been made.
void VorlinAdvert::setXcodeDidSendZeroListerner(Listener f) {
    setPlain(C::XCodeSendZero, std::move(f));
}
// Runs after the clip has been reactivated, with no native call in between.
void VorlinAdvert::setxcodeDidSendSixtyListerner(Listener f) {
    setPlain(C::XCodeSendSixty, std::move(f));
}
void VorlinAdvert::setMTGInterActiveDidLoadListerner(Listener f) {
    setPlain(C::MTGInterActivAdsDidload, std::move(f));
}
void VorlinAdvert::setMTGInterActiveLoadFailListerner(Listener f) {
    setPlain(C::MTGInterActivAdsLoadFail, std::move(f));
}
void VorlinAdvert::setMTGInterActiveDidShowListerner(Listener f) {
    setPlain(C::MTGInterActivAdsDidShow, std::move(f));
}
void VorlinAdvert::setMTGInterActiveShowFailListerner(Listener f) {
    setPlain(C::MTGInterActivAdsShowFail, std::move(f));
}
void VorlinAdvert::setMTGInterActiveDidClickListerner(Listener f) {
    setPlain(C::MTGInterActivAdsDidClick, std::move(f));
}
void VorlinAdvert::setMTGInterActiveDidMissListernerListerner(Listener f) {
    setPlain(C::MTGInterActivAdsDidMiss, std::move(f));
}
void VorlinAdvert::setMTGInterActiveDidCompletedListerner(Listener f) {
    setPlain(C::MTGInterActivAdsDidCompleted, std::move(f));
}
void VorlinAdvert::setMTGInterActiveRewardSuccessListerner(Listener f) {
    setPlain(C::MTGInterActivAdsRewardSuccess, std::move(f));
}
void VorlinAdvert::setMTGInterActiveRewardFailListerner(Listener f) {
    setPlain(C::MTGInterActivAdsRewardFail, std::move(f));
}
void VorlinAdvert::setBannerClickListener(Listener f) {
    setPlain(C::VorlinBannerClick, std::move(f));
}
void VorlinAdvert::setReceiveAppExtraListerner(TextListener f) {
    setText(C::VorlinOnlinePara_app, std::move(f));
}
void VorlinAdvert::setReceiveUnitExtraListerner(TextListener f) {
    setText(C::VorlinOnlinePara_unit, std::move(f));
}
void VorlinAdvert::setVideoRewardedListener(TextListener f) {
    setText(C::VorlinVideoRewarded, std::move(f));
}

void VorlinAdvert::dispatchStatus(const std::string& level) {
    // Read before the message is parsed, so on iOS even a message that is then dropped costs one
    // native call.
    const std::string version = sdkVersion();
    auto message = platform::parseJson(level);
    // The text "null" is valid JSON and parses successfully, so it needs its own test beside the
    // failed parse.
    if (!message || message->isNull()) {
        platform::log("Vorlin status dropped: not a JSON message");
        return;
    }
    // A message without a numeric code is dropped: read as code 0 it would run the
    // interstitial-close listener on any stray or garbled message.
    const Value& what = (*message)[C::KEY_WHAT];
    if (!what.isNumber()) {
        platform::log("Vorlin status dropped: no numeric code");
        return;
    }
    const int code = what.toInt();
    // Logged ahead of the range check, so codes outside the table still leave a trace.
    platform::log("Vorlin status " + std::to_string(code) + " (sdk " + version + ")");
    // Guards the array index below: 0 to 43 pass, while -1 and 44 are dropped.
    if (code < 0 || code >= C::kCodeCount) return;

    // A null field reaches the listener as empty text. For example, code 40 with app_extra "x"
    // calls the text listener of slot 40 with "x".
    auto field = [&](const char* key) { return asText((*message)[key]); };
    // Copies of the slot, so that a listener may replace its own slot while it runs.
    const Slot slot = slots_[static_cast<std::size_t>(code)];
    switch (code) {
        // These codes have no setter, so they end here with nothing but the log line.
        case C::VorlinVideoRewardSuccess:
        case C::VorlinVideoRewardFail:
        case C::presentVC:
        case C::dismissVC:
        case C::VorlinNativeLoadSuccess:
            return;
        case C::XCodeSendZero: {
            // The locked pointer keeps the clip alive until the listener has returned, even if the
            // clip's last owner lets go during StopGame.
            auto main = _main.lock();
            if (!main) return;
            main->StopGame();
            // A std::exception from this call is absorbed by invoke, so the listener below still
            // runs.
            invoke(F::VORLIN_STOP_DISPLAYLINK);
            if (slot.plain) slot.plain();
            return;
        }
        case C::XCodeSendSixty: {
            auto main = _main.lock();
            if (!main) return;
            main->ActiveGame();
            if (slot.plain) slot.plain();
            return;
        }
        // Both codes read the same field but keep separate slots, so each needs its own listener.
        case C::VorlinVideoClose:
        case C::VorlinVideoRewarded:
            if (slot.text) slot.text(field("reward_status"));
            return;
        case C::VorlinOnlinePara_app:
            if (slot.text) slot.text(field("app_extra"));
            return;
        case C::VorlinOnlinePara_unit:
            if (slot.text) slot.text(field("unit_extra"));
            return;
        // Covers the remaining codes in range. The splash codes 27 to 29 also arrive here, but no
        // setter fills their slots, so nothing runs.
        default:
            if (slot.plain) slot.plain();
            return;
    }
}

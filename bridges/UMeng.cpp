/*
 * Forwards static calls to a native extension through one shared bridge object, and brings share
 * results back to listeners. Outgoing operations go through invoke, directly or behind the
 * platform check in iosOnly, and the first of them creates the bridge and its context. Incoming
 * status events arrive at dispatchStatus, which parses the JSON text and runs at most one
 * listener. Listeners live on the bridge object, while the stored callbacks are static, so a reset
 * has to clear both.
 */
#include "bridges/UMeng.h"

#include <optional>
#include <vector>

#include "app/Main.h"
#include "bridges/BridgeContext.h"
#include "bridges/UMFunctions.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

namespace {

using platform::Value;
using F = UMFunctions;

// Null until the first getInstance, and again after resetForTests.
std::shared_ptr<UMeng> g_bridge;

// One native call through the bridge's context: nothing without a context; a failing call is logged
// (secrets masked) and answers undefined.
Value invoke(const char* function, const std::vector<Value>& args = {}) {
    // Asking for the instance creates the bridge on first use. The copied pointer keeps the
    // context alive through the call, even if the bridge is reset meanwhile.
    auto context = UMeng::getInstance()->extContext;
    if (!context) return {};
    try {
        return context->call(function, args);
    } catch (const std::exception& e) {
        // The message may repeat an argument such as an app key, so it is masked before it is
        // logged.
        platform::log(std::string("UMeng ") + function +
                      " failed: " + Main::runtime().sdkRecord().mask(e.what()));
        return {};
    }
}

// An iOS-only operation: the call on iOS; nothing, silently, on Android; a debug line elsewhere.
Value iosOnly(const std::string& operation, const char* function, const std::vector<Value>& args = {}) {
    // The platform is asked on each call, before invoke, so off iOS these operations do not create
    // the bridge.
    switch (VorlinAdvert::currentPlatform()) {
        case VorlinAdvert::Platform::Ios:
            return invoke(function, args);
        case VorlinAdvert::Platform::Android:
            return {};
        case VorlinAdvert::Platform::Neither:
            break;
    }
    platform::log("Vorlin-Function-" + operation + "-Not a Android/iOS module");
    return {};
}

}  // namespace

std::shared_ptr<UMeng> UMeng::getInstance() {
    // A bridge whose extension is missing is kept as well, so the failed opening is logged once
    // and not on every call.
    if (g_bridge) return g_bridge;
    g_bridge = std::make_shared<UMeng>();
    // The bridge is already stored in a shared pointer here, which the weakly bound status
    // listener needs. The weak binding lets a reset free the bridge.
    openBridgeContext(g_bridge, EXTENSION_ID, "UMeng");
    return g_bridge;
}

void UMeng::resetForTests() {
    // Dropping the bridge also drops its context and share listeners, unless someone else still
    // holds it; the next getInstance starts with empty slots.
    g_bridge = nullptr;
    sFunctionMap.clear();
    // Numbered keys start again at "0", which is possible because the map was just emptied.
    sFunctionTicker = 0;
}

void UMeng::startWithConfigure(const std::string& appKey, const std::string& weixinAppKey,
                               const std::string& weixinAppSecret, const std::string& qqAppId,
                               const std::string& facebookAppKey, const std::string& twitterAppKey,
                               const std::string& twitterAppSecret) {
    // The arguments are positional, so their order here is part of the native call's contract.
    invoke(F::UM_START_WITH_APPKEY,
           {appKey, weixinAppKey, weixinAppSecret, qqAppId, facebookAppKey, twitterAppKey, twitterAppSecret});
}

void UMeng::eventWithLabel(const std::string& eventName, const std::string& label) {
    invoke(F::UM_EVENT_WITH_LABEL, {eventName, label});
}

void UMeng::eventWithAttributes(const std::string& eventName, const std::string& jsonAttributes) {
    invoke(F::UM_EVENT_WITH_ATTRIBUTES, {eventName, jsonAttributes});
}

void UMeng::shareImangeText(const std::string& imageName, const std::string& shareText) {
    invoke(F::UM_SHARE_WITH_IMAGE_TEXT, {imageName, shareText});
}

void UMeng::shareWebUrl(const std::string& title, const std::string& desc, const std::string& url,
                        const std::string& thumImage) {
    invoke(F::UM_SHARE_WITH_WEB_URL, {title, desc, url, thumImage});
}

std::string UMeng::stringParams(const std::string& key) {
    Value answer = invoke(F::UM_ONLINE_STRING, {key});
    // No context, a failed call and a null answer all read as the empty text, so callers cannot
    // tell them apart.
    return answer.isNullish() ? std::string() : answer.toString();
}

bool UMeng::boolParams(const std::string& key) {
    // Whatever came back is converted to a Boolean, unlike TweetANEiOS::askBoolean, which accepts
    // only a real one.
    return invoke(F::UM_ONLINE_BOOL, {key}).toBoolean();
}

bool UMeng::isIpad() {
    return invoke(F::UM_IS_IPAD).toBoolean();
}

void UMeng::initCross(const std::string& json_str) {
    iosOnly("initCross", F::UM_CROSS_INIT, {json_str});
}
void UMeng::showCross() {
    iosOnly("showCross", F::UM_CROSS_SHOW);
}
void UMeng::hideCross() {
    iosOnly("hideCross", F::UM_CROSS_HIDE);
}
bool UMeng::isShowCross() {
    return iosOnly("isShowCross", F::UM_CROSS_ISSHOW).toBoolean();
}
void UMeng::startLoadingAnimate() {
    iosOnly("startLoadingAnimate", F::UM_START_LOADING_ANIMATE);
}
void UMeng::stopLoadingAnimate() {
    iosOnly("stopLoadingAnimate", F::UM_STOP_LOADING_ANIMATE);
}
void UMeng::startReYunWithAppKey(const std::string& AppKey, const std::string& channel) {
    iosOnly("startReYunWithAppKey", F::RY_START_WITH_APPKEY, {AppKey, channel});
}
void UMeng::RYTrackingEvent(const std::string& eventName) {
    iosOnly("RYTrackingEvent", F::RY_TRACKING_EVENT, {eventName});
}
void UMeng::SendTaskWithUrlString(const std::string& urlString) {
    iosOnly("SendTaskWithUrlString", F::ADJUST_SEND_TASK, {urlString});
}

// Returns the key under which f is stored. With singleInstance, "done" is stored under "done" and
// a later "done" replaces it. Otherwise the name is ignored and successive calls get "0", "1",
// "2". An empty f stores nothing and returns the empty text.
std::string UMeng::functionToString(const std::string& name, std::function<void()> f, bool singleInstance) {
    if (!f) return {};
    if (singleInstance) {
        sFunctionMap[name] = std::move(f);
        return name;
    }
    std::string key = std::to_string(sFunctionTicker++);
    sFunctionMap[key] = std::move(f);
    return key;
}

void UMeng::dispatchStatus(const std::string& level) {
    auto message = platform::parseJson(level);
    // Text that does not parse and a literal JSON null are both dropped here, before any field is
    // read.
    if (!message || message->isNull()) {
        platform::log("UMeng status dropped: not a JSON message");
        return;
    }
    // Without a numeric code a message is dropped rather than read as a failed share.
    const Value& what = (*message)["what"];
    if (!what.isNumber()) {
        platform::log("UMeng status dropped: no numeric code");
        return;
    }
    Listener listener;  // a copy: the listener may replace its own slot
    // For example, {"what":1} selects the success listener and {"what":2} the cancel listener.
    switch (what.toInt()) {
        case UMengShareResultFail:
            listener = shareResultFailListener;
            break;
        case UMengShareResultSuccess:
            listener = shareResultSuccessListener;
            break;
        case UMengShareResultCancel:
            listener = shareResultCancelListener;
            break;
        case UMengShareResultShowMenuView:
            listener = shareResultShowMenuView;
            break;
        // An unknown numeric code is ignored without a log line, unlike a malformed message.
        default:
            return;
    }
    // A slot that was never set is empty, and calling an empty std::function would throw.
    if (listener) listener();
}

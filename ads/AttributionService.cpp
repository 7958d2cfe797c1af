/*
 * Passes the start settings and events to the native attribution extension through one
 * process-wide state. start() opens the extension context, sends the settings one by one and
 * finishes with START; only when that call succeeds do first packages and events go through, and
 * until then they are dropped, not queued. Reports come back as status events holding JSON and
 * reach the configured callback as an AttributionRecord.
 */
#include "ads/AttributionService.h"

#include <functional>
#include <memory>

#include "ads/AttributionConfig.h"
#include "ads/AttributionRecord.h"
#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/ext/ExtensionContext.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/storage/Json.h"

namespace {

namespace a = platform::ext::attribution;

struct State {
    std::shared_ptr<platform::ext::ExtensionContext> context;
    std::function<void(const AttributionRecord&)> callback;
    bool started = false;
};

State& state() {
    // Made on first use, so it does not depend on the order in which other statics are set up.
    static State s;
    return s;
}

// One native call; a failure is logged by function name only (the arguments may be secrets).
bool call(const std::string& name, const std::vector<platform::Value>& args = {}) {
    auto& s = state();
    if (!s.context) return false;
    try {
        s.context->call(name, args);
        return true;
    } catch (const std::exception&) {
        platform::log("attribution: " + name + " failed");
        return false;
    }
}

void onStatus(platform::Event& e) {
    // Other status codes, text that does not parse and JSON that is not an object are ignored
    // without a log line.
    if (e.code != a::ATTRIBUTION_STATUS || !state().callback) return;
    auto record = platform::parseJson(e.level);
    if (!record || !record->isObject()) return;
    state().callback(AttributionRecord::fromValue(*record));
}

}  // namespace

bool AttributionService::start(const AttributionConfig& config) {
    auto& s = state();
    // A repeated start succeeds at once and ignores its config, callback included.
    if (s.started) return true;
    // The context outlives a failed START, so a retry reuses it and does not add the status
    // listener twice.
    if (!s.context) {
        s.context = platform::ext::ExtensionContext::createExtensionContext(Main::runtime().extensions(),
                                                                            platform::ext::ATTRIBUTION);
        if (!s.context) {
            platform::log("attribution: the service's extension is not available; events are dropped");
            return false;
        }
        s.context->addEventListener(platform::events::STATUS, onStatus);
    }
    // Set before the native calls, so a report that arrives during the start finds its callback.
    s.callback = config.attributionCallback;
    call(a::CONFIGURE, {config.appToken, config.environment});
    call(a::SET_DELAY_START, {config.delayStart});
    // The secret's parts travel as doubles, which hold whole numbers exactly up to 2^53.
    if (config.secretId != 0)
        call(a::SET_APP_SECRET,
             {config.secretId, static_cast<double>(config.secretInfo[0]),
              static_cast<double>(config.secretInfo[1]), static_cast<double>(config.secretInfo[2]),
              static_cast<double>(config.secretInfo[3])});
    if (!config.logLevel.empty()) call(a::SET_LOG_LEVEL, {config.logLevel});
    call(a::SET_SEND_IN_BACKGROUND, {config.sendInBackground});
    call(a::SET_DEVICE_KNOWN, {config.deviceKnown});
    call(a::SET_READ_EQUIPMENT_ID, {config.readMobileEquipmentIdentity});
    if (config.attributionCallback) call(a::SET_ATTRIBUTION_CALLBACK);
    // This result alone decides the outcome: a setting that failed above is logged and the start
    // goes on.
    s.started = call(a::START);
    if (!s.started) platform::log("attribution: the service did not start; events are dropped");
    return s.started;
}

void AttributionService::sendFirstPackages() {
    if (state().started) call(a::SEND_FIRST_PACKAGES);
}

void AttributionService::trackEvent(const std::string& eventToken) {
    if (state().started) call(a::TRACK_EVENT, {eventToken});
}

bool AttributionService::started() {
    return state().started;
}

void AttributionService::resetForTests() {
    state() = State{};
}

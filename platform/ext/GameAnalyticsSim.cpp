/*
 * Checks each call against a table of names and argument shapes, then plays the service with a
 * started flag and a list of design events. An unlisted name or a wrong argument shape ends the
 * call before it has any effect. Later complaints, such as a malformed key, are only recorded as
 * faults and the call carries on. Every call that returns gives an empty Value; a scripted failure
 * of initialize throws instead.
 */
#include "platform/ext/GameAnalyticsSim.h"

#include <map>
#include <regex>

#include "platform/ext/ExtensionError.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/SimPlatform.h"

namespace platform::ext {
namespace {
using Shape = std::vector<Arg>;
const std::map<std::string, Shape>& functions() {
    static const std::map<std::string, Shape> table = {
        {analytics::CONFIGURE_BUILD, {Arg::Text, Arg::Text}},
        {analytics::CONFIGURE_KEYS, {Arg::Text, Arg::Text}},
        {analytics::SET_INFO_LOG, {Arg::Bool}},
        {analytics::INITIALIZE, {}},
        {analytics::ADD_DESIGN_EVENT, {Arg::Text}},
    };
    return table;
}
bool hex(const std::string& s, std::size_t n) {
    return s.size() == n && std::regex_match(s, std::regex("[0-9a-fA-F]+"));
}
}  // namespace

GameAnalyticsSim::GameAnalyticsSim() : SimulatedExtension(GAME_ANALYTICS) {}

void GameAnalyticsSim::reset() {
    SimulatedExtension::reset();
    started_ = false;
    designEvents_.clear();
}

Value GameAnalyticsSim::call(const std::string& name, const std::vector<Value>& args) {
    auto fn = functions().find(name);
    if (fn == functions().end()) {
        fault("unknown function " + name);
        return Value();
    }
    if (!expect(name, args, fn->second)) return Value();
    bool android = currentSimPlatform() == SimPlatform::Android;
    // Design events are exempt and may come from any platform. The fault does not end the call, so
    // the branch below still runs.
    if (name != analytics::ADD_DESIGN_EVENT && !android)
        fault(name + " outside Android (" + simPlatformName(currentSimPlatform()) + ")");

    if (name == analytics::CONFIGURE_BUILD) {
        const std::string& platform = args[0].asText();
        if (platform != "android" && platform != "mac" && platform != "windows")
            fault("unknown build platform \"" + platform + "\"");
    } else if (name == analytics::CONFIGURE_KEYS) {
        if (!hex(args[0].asText(), 32)) fault("game key is not 32 hexadecimal characters");
        if (!hex(args[1].asText(), 40)) fault("secret key is not 40 hexadecimal characters");
    } else if (name == analytics::INITIALIZE) {
        // Tested before the started flag, so a scripted failure neither starts the service nor
        // counts as a second initialisation.
        if (initializeFails_) {
            event("analytics: initialize failed");
            throw ExtensionError("game analytics initialize failed");
        }
        if (started_) fault("initialized twice");
        // Elsewhere the flag stays false, so the event says "(not started)".
        if (android) started_ = true;
        event(std::string("analytics: initialized") + (started_ ? "" : " (not started)"));
    } else if (name == analytics::ADD_DESIGN_EVENT) {
        // The mark is fixed when the event arrives; starting the service later does not change
        // entries already stored.
        std::string e = args[0].asText() + (started_ ? "" : " (dropped)");
        designEvents_.push_back(e);
        event("analytics: design event " + e);
    }
    return Value();
}

}  // namespace platform::ext

/*
 * Plays the attribution service as a small state machine. call() finds the function in a table of
 * argument shapes, checks the arguments, then runs that function's branch, which reports broken
 * rules through fault() and moves flags such as configured_ and started_ forward. The callback
 * must be set before the start, because the start alone decides whether the attribution record is
 * scheduled. Tokens are turned into names before they reach the event log.
 */
#include "platform/ext/AttributionSim.h"

#include <algorithm>
#include <map>
#include <regex>

#include "platform/ext/ExtensionError.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

namespace platform::ext {
namespace {
using Shape = std::vector<Arg>;

// Serves two checks: a name without an entry is unknown, and an entry gives the arguments to
// expect. Functions with an entry but no branch in call(), such as setDeviceKnown, have only their
// arguments and their place after configure checked.
const std::map<std::string, Shape>& functions() {
    static const std::map<std::string, Shape> table = {
        {attribution::CONFIGURE, {Arg::Text, Arg::Text}},
        {attribution::SET_DELAY_START, {Arg::Number}},
        {attribution::SET_APP_SECRET, {Arg::Int, Arg::Int, Arg::Int, Arg::Int, Arg::Int}},
        {attribution::SET_LOG_LEVEL, {Arg::Text}},
        {attribution::SET_SEND_IN_BACKGROUND, {Arg::Bool}},
        {attribution::SET_DEVICE_KNOWN, {Arg::Bool}},
        {attribution::SET_READ_EQUIPMENT_ID, {Arg::Bool}},
        {attribution::SET_ATTRIBUTION_CALLBACK, {}},
        {attribution::START, {}},
        {attribution::SEND_FIRST_PACKAGES, {}},
        {attribution::TRACK_EVENT, {Arg::Text}},
    };
    return table;
}

bool matches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// Counts the characters of the number's text without its sign, so 1234567890 gives 10. A leading
// zero cannot count, since a number does not keep one.
int digits(double v) {
    return static_cast<int>(Value::numberToString(v < 0 ? -v : v).size());
}
}  // namespace

AttributionSim::AttributionSim() : SimulatedExtension(ATTRIBUTION) {}

void AttributionSim::setKnownTokens(std::map<std::string, std::string> tokens) {
    tokens_ = std::move(tokens);
    // Without a record the tokens just stay in tokens_, and recordBound() registers them when it
    // is given one.
    if (auto r = record())
        for (auto& [name, value] : tokens_) r->setSecret(name, value);
}

void AttributionSim::recordBound(SdkRecord& record) {
    for (auto& [name, value] : tokens_) record.setSecret(name, value);
}

// Clears the progress of a run but leaves tokens_ and startFails_ as set, so they still hold for
// the next run.
void AttributionSim::reset() {
    SimulatedExtension::reset();
    configured_ = started_ = failed_ = callback_ = firstPackages_ = false;
    delaySeconds_ = 0;
    tracked_.clear();
}

std::string AttributionSim::attributionRecord() {
    Value r = Value::object({{"trackerToken", "sim"},
                             {"trackerName", "sim"},
                             {"network", "Organic"},
                             {"campaign", "sim"},
                             {"adgroup", "sim"},
                             {"creative", "sim"},
                             {"clickLabel", "sim"},
                             {"adid", ""}});
    return toJson(r);
}

// Searches the known tokens by value first, then the secrets of the record; a token found in
// neither gets a fixed text instead of its value.
std::string AttributionSim::tokenName(const std::string& token) const {
    for (auto& [name, value] : tokens_)
        if (value == token) return name;
    auto r = record();
    std::string secret = r ? r->secretName(token) : std::string();
    return secret.empty() ? "<unknown token>" : secret;
}

Value AttributionSim::call(const std::string& name, const std::vector<Value>& args) {
    auto fn = functions().find(name);
    if (fn == functions().end()) {
        fault("unknown function " + name);
        return Value();
    }
    if (!expect(name, args, fn->second)) return Value();
    if (name != attribution::CONFIGURE && !configured_) fault(name + " before " + attribution::CONFIGURE);

    if (name == attribution::CONFIGURE) {
        if (configured_) fault("configured twice");
        configured_ = true;
        if (!matches(args[0].asText(), "[a-z]{12}")) fault("app token is not twelve lower-case letters");
        const std::string& env = args[1].asText();
        if (env != "production" && env != "sandbox") fault("unknown environment \"" + env + "\"");
        event("attribution: configured (" + env + ")");
    } else if (name == attribution::SET_DELAY_START) {
        delaySeconds_ = args[0].asNumber();
        if (delaySeconds_ < 0) fault("negative start delay");
    } else if (name == attribution::SET_APP_SECRET) {
        if (args[0].asNumber() != 1) fault("secret id is not 1");
        const int expected[4] = {10, 10, 10, 9};
        // The secret id sits at args[0], so the parts start at args[1]. The sign needs its own
        // test because digits() drops it: -1234567890 would otherwise count as ten digits.
        for (int i = 0; i < 4; ++i)
            if (args[i + 1].asNumber() < 0 || digits(args[i + 1].asNumber()) != expected[i])
                fault("secret part " + std::to_string(i + 1) + " does not have " +
                      std::to_string(expected[i]) + " digits");
    } else if (name == attribution::SET_LOG_LEVEL) {
        static const std::vector<std::string> levels = {"verbose", "debug",  "info",    "warn",
                                                        "error",   "assert", "suppress"};
        if (std::find(levels.begin(), levels.end(), args[0].asText()) == levels.end())
            fault("unknown log level \"" + args[0].asText() + "\"");
    } else if (name == attribution::SET_ATTRIBUTION_CALLBACK) {
        callback_ = true;
    } else if (name == attribution::START) {
        if (started_ || failed_) fault("started twice");
        if (startFails_) {
            failed_ = true;
            event("attribution: start failed");
            throw ExtensionError("attribution start failed");
        }
        started_ = true;
        event("attribution: started");
        // The delay is turned from seconds into milliseconds, so 1.5 becomes 1500. A callback set
        // after this point schedules nothing.
        if (callback_) after(delaySeconds_ * 1000, &AttributionSim::sendAttribution);
    } else if (name == attribution::SEND_FIRST_PACKAGES) {
        // A failed start counts as an attempt, so the first packages are accepted after it.
        if (!started_ && !failed_) fault("first packages before the start");
        if (firstPackages_) fault("first packages asked twice");
        firstPackages_ = true;
    } else if (name == attribution::TRACK_EVENT) {
        const std::string& token = args[0].asText();
        std::string label = tokenName(token);
        // The form is tested first, so a malformed token gives one fault, not two. When no known
        // tokens were given, a well-formed token passes whatever its value.
        if (!matches(token, "[a-z0-9]{6}"))
            fault("event token is not six characters [a-z0-9]");
        else if (!tokens_.empty() && label == "<unknown token>")
            fault("event token is not a known token");
        if (!started_) {
            event("attribution: " + label + " (dropped)");
        } else {
            tracked_.push_back(label);
            event("attribution: " + label);
        }
    }
    return Value();
}

void AttributionSim::sendAttribution() {
    sendStatus(attribution::ATTRIBUTION_STATUS, attributionRecord());
}

}  // namespace platform::ext

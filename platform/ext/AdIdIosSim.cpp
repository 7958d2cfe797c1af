/*
 * Plays the iOS extension from scripted state: two flags and a map of failures by function name,
 * which the setters change and reset() puts back. A call looks for a scripted failure first, then
 * checks the arguments and answers; a mismatch or an unknown name ends in a default Value.
 */
#include "platform/ext/AdIdIosSim.h"

#include "platform/ext/ExtensionError.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/SdkRecord.h"

namespace platform::ext {

AdIdIosSim::AdIdIosSim() : SimulatedExtension(AD_ID_IOS) {}

void AdIdIosSim::recordBound(SdkRecord& record) {
    // The advertising id never shows in the log or the record dump.
    record.setSecret("ADVERTISING_ID", kUuid);
}

void AdIdIosSim::reset() {
    SimulatedExtension::reset();
    supported_ = idfa_ = true;
    failures_.clear();
}

void AdIdIosSim::setFailure(const std::string& function, const std::string& message) {
    if (message.empty())
        failures_.erase(function);
    else
        failures_[function] = message;
}

Value AdIdIosSim::call(const std::string& name, const std::vector<Value>& args) {
    // Runs before the name and argument checks, so a scripted failure wins even over wrong
    // arguments. After setFailure("getUUID", "no id"), getUUID throws "no id" until the message is
    // cleared or reset() runs.
    if (auto f = failures_.find(name); f != failures_.end()) throw ExtensionError(f->second);
    if (name == "isSupported") {
        if (expect(name, args, {})) return Value(supported_);
    } else if (name == "isSupportedIDFA") {
        if (expect(name, args, {})) return Value(idfa_);
    } else if (name == "getUUID") {
        if (expect(name, args, {})) return Value(kUuid);
    } else if (name == "tweetWithText") {
        if (expect(name, args, {Arg::Text})) return Value("sim-posted");
    } else if (name == "tweetWithTextImage") {
        if (expect(name, args, {Arg::Text, Arg::BytesOrEmpty})) return Value("sim-posted");
    } else if (name == "tweetWithTextURL") {
        if (expect(name, args, {Arg::Text, Arg::Text})) return Value("sim-posted");
    } else {
        fault("unknown function " + name);
    }
    return Value();
}

}  // namespace platform::ext

/*
 * Plays the usage-statistics SDK from a table that gives each function its argument shape and
 * whether it is iOS only. A call is looked up by name, checked against the platform and then
 * against the shape; the first check to fail records a fault and returns an empty Value. What
 * passes is recorded as an event, answered from the stored parameters or a fixed value, or
 * accepted without effect.
 */
#include "platform/ext/UsageStatsSim.h"

#include <map>
#include <optional>

#include "platform/ext/ExtensionIds.h"
#include "platform/ext/SimPlatform.h"

namespace platform::ext {
namespace {
using Shape = std::vector<Arg>;
constexpr Arg T = Arg::Text;

struct Function {
    Shape shape;
    bool iosOnly;
};

// A function missing here is a fault in call(), so a new one needs its row before a branch there
// can be reached. The table is built once, on first use.
const std::map<std::string, Function>& functions() {
    static const std::map<std::string, Function> table = {
        {"startWithConfigure", {Shape{T, T, T, T, T, T, T}, false}},
        {"eventWithLabel", {Shape{T, T}, false}},
        {"eventWithAttributes", {Shape{T, T}, false}},
        {"shareImangeText", {Shape{T, T}, false}},
        {"shareWebUrl", {Shape{T, T, T, T}, false}},
        {"stringParams", {Shape{T}, false}},
        {"boolParams", {Shape{T}, false}},
        {"isIpad", {Shape{}, false}},
        {"initCross", {Shape{T}, true}},
        {"showCross", {Shape{}, true}},
        {"hideCross", {Shape{}, true}},
        {"isShowCross", {Shape{}, true}},
        {"startLoadingAnimate", {Shape{}, true}},
        {"stopLoadingAnimate", {Shape{}, true}},
        {"startReYunWithAppKey", {Shape{T, T}, true}},
        {"RYTrackingEvent", {Shape{T}, true}},
        {"sendTask", {Shape{T}, true}},
    };
    return table;
}
}  // namespace

UsageStatsSim::UsageStatsSim() : SimulatedExtension(USAGE_STATS) {}

// The base call comes with the clearing because it is what cancels work still scheduled; the
// string parameters set by scripts are lost too.
void UsageStatsSim::reset() {
    SimulatedExtension::reset();
    labelEvents_.clear();
    params_.clear();
}

void UsageStatsSim::injectShareResult(int code) {
    sendStatus("status", statusLevel(code));
}

Value UsageStatsSim::call(const std::string& name, const std::vector<Value>& args) {
    auto fn = functions().find(name);
    if (fn == functions().end()) {
        fault("unknown function " + name);
        return Value();
    }
    if (fn->second.iosOnly && currentSimPlatform() != SimPlatform::Ios) {
        fault(name + " is iOS only, called on " + simPlatformName(currentSimPlatform()));
        return Value();
    }
    // The branches below index args directly and rely on this check having matched the shape, for
    // instance two texts for "eventWithLabel".
    if (!expect(name, args, fn->second.shape)) return Value();

    if (name == "eventWithLabel") {
        labelEvents_.emplace_back(args[0].asText(), args[1].asText());
        event("usage: " + args[0].asText() + " / " + args[1].asText());
    } else if (name == "eventWithAttributes") {
        // Recorded as an event but not added to labelEvents_, which holds label events alone.
        event("usage: " + args[0].asText() + " " + args[1].asText());
    } else if (name == "stringParams") {
        auto it = params_.find(args[0].asText());
        return Value(it == params_.end() ? std::string() : it->second);
    } else if (name == "boolParams" || name == "isIpad" || name == "isShowCross") {
        // A fixed answer: "isShowCross" stays false even after "showCross".
        return Value(false);
    }
    return Value();
}

}  // namespace platform::ext

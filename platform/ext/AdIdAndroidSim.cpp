/*
 * Answers the Android extension's functions with fixed texts. The function is picked by name, its
 * arguments are checked by expect() before they are read, and a request or name that is not known
 * goes to fault() before a text is still returned.
 */
#include "platform/ext/AdIdAndroidSim.h"

#include "platform/ext/ExtensionIds.h"

namespace platform::ext {

AdIdAndroidSim::AdIdAndroidSim() : SimulatedExtension(AD_ID_ANDROID) {}

Value AdIdAndroidSim::call(const std::string& name, const std::vector<Value>& args) {
    if (name == "adid_func") {
        if (!expect(name, args, {Arg::Text})) return Value("bad arguments");
        const std::string& what = args[0].asText();
        if (what == "adid_init") return Value("ok");
        if (what == "api_level") return Value("33");
        if (what == "adid_get") return Value(kAdId);
        fault("adid_func: unknown request \"" + what + "\"");
        return Value("unknown request");
    }
    if (name == "job") {
        if (!expect(name, args, {Arg::Text, Arg::Int})) return Value("bad arguments");
        const std::string& what = args[0].asText();
        if (what != "job_set" && what != "job_cancel") fault("job: unknown request \"" + what + "\"");
        return Value("ok");
    }
    if (name == "tweet") {
        // The argument count picks the form: one argument is text alone, and any other count is
        // checked against the five-argument image form, so two arguments are a mismatch. args[4]
        // is read only after that check has proved it exists.
        if (args.size() == 1) {
            if (!expect(name, args, {Arg::Text})) return Value("bad arguments");
        } else if (!expect(name, args, {Arg::Text, Arg::Bytes, Arg::Int, Arg::Int, Arg::Text})) {
            return Value("bad arguments");
        } else if (args[4].asText() != "png") {
            fault("tweet: image format is not \"png\"");
        }
        return Value("sim-posted");
    }
    fault("unknown function " + name);
    return Value("unknown function");
}

}  // namespace platform::ext

/*
 * Registers script commands that steer the publisher simulation and write out what the runtime has
 * gathered. Every sdk-* command goes through one wrapper, which looks the simulation up when the
 * command runs and not when it is registered. The two dump commands need no simulation; they
 * prepare the target folder, write the file and fail the script if that does not work. Words for
 * ad kinds and video modes are turned into enum values here, and an unknown word fails the script
 * before the simulation is changed.
 */
#include "platform/ext/HarnessCommands.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/app/Runtime.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/SdkRecord.h"
#include "platform/net/UrlOpener.h"

namespace platform::ext {
namespace {

using Args = ScriptRunner::Args;
using Param = ScriptRunner::Param;

// Errors go into ec and are not reported here; the caller notices when it cannot write the file. A
// bare name such as "out.json" has an empty parent, so nothing is created for it, while
// "logs/out.json" creates "logs".
void makeParent(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

// A command acting on the publisher simulation.
void publisherCommand(const std::string& name, std::vector<Param> params,
                      std::function<void(ScriptRunner&, PublisherSdkSim&, const Args&)> fn) {
    // The stored command outlives this call, so name and fn are captured by copy.
    ScriptRunner::addCommand(name, std::move(params), [name, fn](ScriptRunner& runner, const Args& args) {
        // This shared pointer keeps the simulation alive until fn returns, even if its registry
        // entry goes away meanwhile.
        auto sim = runner.runtime().extensions().publisher();
        if (!sim) {
            runner.fail(name + ": no publisher SDK (--no-ads or this profile)");
            return;
        }
        fn(runner, *sim, args);
    });
}

// Matches the exact lower-case word. On false, kind is left unset, so callers must test the result
// before they use it.
bool kindOf(const std::string& text, PublisherSdkSim::Kind& kind) {
    using K = PublisherSdkSim::Kind;
    if (text == "banner")
        kind = K::Banner;
    else if (text == "interstitial")
        kind = K::Interstitial;
    else if (text == "video")
        kind = K::Video;
    else if (text == "native")
        kind = K::Native;
    else
        return false;
    return true;
}

}  // namespace

void registerHarnessCommands() {
    const Param path{"PATH", ScriptRunner::ArgType::Path};
    ScriptRunner::addCommand("dump-sdk", {path}, [](ScriptRunner& runner, const Args& args) {
        makeParent(args.text(0));
        if (!runner.runtime().sdkRecord().write(args.text(0)))
            runner.fail("dump-sdk: cannot write " + args.text(0));
    });
    ScriptRunner::addCommand("dump-urls", {path}, [](ScriptRunner& runner, const Args& args) {
        makeParent(args.text(0));
        // An earlier dump at the same path is replaced; with no opened addresses the result is an
        // empty file.
        std::ofstream out(args.text(0), std::ios::trunc);
        for (const auto& url : UrlOpener::opened()) out << url << '\n';
        // A failed open leaves the stream in a failed state too, so one test after the loop covers
        // it along with any write error met by then.
        if (!out) runner.fail("dump-urls: cannot write " + args.text(0));
    });
    publisherCommand("sdk-auto", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.setAutoMode(true); });
    publisherCommand("sdk-device-like", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.setDeviceLike(true); });
    publisherCommand("sdk-interstitial-close", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.closeInterstitial(); });
    publisherCommand("sdk-interstitial-tap", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.tapInterstitial(); });
    publisherCommand("sdk-banner-tap", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.tapBanner(); });
    publisherCommand("sdk-native-tap", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.tapNative(); });
    publisherCommand("sdk-video-skip", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.skipVideo(); });
    publisherCommand("sdk-video-close", {},
                     [](ScriptRunner&, PublisherSdkSim& s, const Args&) { s.closeVideo(); });
    publisherCommand("sdk-load-fail", {{"KIND", ScriptRunner::ArgType::Path}},
                     [](ScriptRunner& runner, PublisherSdkSim& s, const Args& args) {
                         PublisherSdkSim::Kind kind;
                         if (!kindOf(args.text(0), kind)) {
                             runner.fail("sdk-load-fail: unknown kind '" + args.text(0) + "'");
                             return;
                         }
                         // Loads take their outcomes from the front of a queue, so using this
                         // command twice for one kind fails two loads.
                         s.queueLoadOutcome(kind, false);
                     });
    publisherCommand("sdk-video-outcome", {{"MODE", ScriptRunner::ArgType::Path}},
                     [](ScriptRunner& runner, PublisherSdkSim& s, const Args& args) {
                         using M = PublisherSdkSim::VideoOutcome::Mode;
                         const std::string& m = args.text(0);
                         // Starts from the defaults, so only the mode is set by the script.
                         // CloseWith, which carries a reward status, has no word here.
                         PublisherSdkSim::VideoOutcome o;
                         if (m == "interactive")
                             o.mode = M::Interactive;
                         else if (m == "watch")
                             o.mode = M::Watch;
                         else if (m == "skip")
                             o.mode = M::Skip;
                         else if (m == "show-failure")
                             o.mode = M::ShowFailure;
                         else {
                             runner.fail("sdk-video-outcome: unknown mode '" + m + "'");
                             return;
                         }
                         // The simulation reads the mode at different moments: show-failure and
                         // skip when a video is shown, watch when it reaches its end. The first
                         // two must therefore be set before the show.
                         s.setVideoOutcome(o);
                     });
    publisherCommand(
        "sdk-status", {{"LEVEL", ScriptRunner::ArgType::Path}},
        [](ScriptRunner&, PublisherSdkSim& s, const Args& args) { s.injectStatus(args.text(0)); });
    // Uses the same method as the record scheduled by initSDKWithGameName, so script and timer
    // share one path.
    publisherCommand(
        "sdk-online", {{"JSON", ScriptRunner::ArgType::Path}},
        [](ScriptRunner&, PublisherSdkSim& s, const Args& args) { s.sendOnlineRecord(args.text(0)); });
}

}  // namespace platform::ext

/*
 * Turns the command line into a set of options, or into one message for the user. The arguments
 * are walked once, each option's value being checked as it is stored; which options go together is
 * checked after the walk, so their order on the command line does not matter. The small parsers
 * accept a string only as a whole. The storage folder and the device facts are worked out from the
 * stored fields when asked for.
 */
#include "platform/app/Options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/core/Printable.h"
#include "platform/storage/RealFileSystem.h"

namespace platform {
namespace {

// The window's --frames: as many as a script line may run.
constexpr int kMaxFrames = 10'000'000;

// from_chars stops at the first character that is no digit, so the end pointer is compared too:
// "12x" reads 12 and is refused. A number beyond 64 bits fails through ec. As out may be written
// before a refusal, callers use it only on true.
bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The range is checked in 64 bits before narrowing, so 4294967297 is refused instead of wrapping
// to 1. out is written only on success.
bool parsePositiveInt(const std::string& s, int max, int& out) {
    std::uint64_t v = 0;
    if (!parseUnsigned(s, v) || v < 1 || v > static_cast<std::uint64_t>(max)) return false;
    out = static_cast<int>(v);
    return true;
}

// HOST or HOST:PORT: a host of letters, digits, '.', '-' (or an IPv4 address) and a port 1..65535.
bool validServer(const std::string& s) {
    // The last colon splits, so a host that itself holds colons, such as an IPv6 address, fails
    // the character check below. "localhost:" fails too, as its port is empty.
    auto colon = s.rfind(':');
    std::string host = colon == std::string::npos ? s : s.substr(0, colon);
    if (host.empty()) return false;
    // isalnum is undefined for negative values, which a plain char may hold for bytes beyond
    // ASCII; hence the cast.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    if (colon == std::string::npos) return true;
    int port = 0;
    return parsePositiveInt(s.substr(colon + 1), 65535, port);
}

// Splits at the first separator; a second one lands in the height and fails there, so "1x2x3" is
// refused. w may already be written when h fails, so callers pass locals and copy them after
// success.
bool parseSize(const std::string& s, char separator, int& w, int& h) {
    auto x = s.find(separator);
    if (x == std::string::npos) return false;
    return parsePositiveInt(s.substr(0, x), 16384, w) && parsePositiveInt(s.substr(x + 1), 16384, h);
}

}  // namespace

std::optional<Options> Options::parse(int argc, const char* const* argv, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args, error);
}

std::optional<Options> Options::parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool screenshotGiven = false;
    // When an option is repeated, its last value wins. The index also moves inside the value
    // lambda below.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // The first '=' splits, so "--config=a=b" gives the value "a=b". An empty inline value
        // still counts as given: "--verbose=" is refused, and "--script=" reaches the check for an
        // empty name.
        if (arg.rfind("--", 0) == 0) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        auto flag = [&](bool& field) {
            if (inlineValue) {
                error = "option " + printableToken(arg) + " takes no value";
                return false;
            }
            field = true;
            return true;
        };
        // Without an inline value this consumes the next argument, whatever it looks like:
        // "--script --headless" takes "--headless" as the file name. False means error is set and
        // the parse must end.
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                error = "option " + printableToken(arg) + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            if (!flag(o.headless)) return std::nullopt;
        } else if (arg == "--verbose") {
            if (!flag(o.verbose)) return std::nullopt;
        } else if (arg == "--no-ads") {
            if (!flag(o.noAds)) return std::nullopt;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag(o.help)) return std::nullopt;
        } else if (arg == "--script") {
            if (!value(o.scriptPath)) return std::nullopt;
            // The checks after the loop read an empty path as no script given, so an explicit
            // empty name has to be refused here.
            if (o.scriptPath.empty()) {
                error = "option --script needs a file name";
                return std::nullopt;
            }
        } else if (arg == "--storage") {
            if (!value(o.storageDir)) return std::nullopt;
            if (o.storageDir.empty()) {
                error = "option --storage needs a folder name";
                return std::nullopt;
            }
        } else if (arg == "--config") {
            if (!value(o.configPath)) return std::nullopt;
            if (o.configPath.empty()) {
                error = "option --config needs a file name";
                return std::nullopt;
            }
        } else if (arg == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
            if (o.contentDir.empty()) {
                error = "option --content needs a folder name";
                return std::nullopt;
            }
        } else if (arg == "--server") {
            if (!value(o.server)) return std::nullopt;
            if (!validServer(o.server)) {
                error = "option --server expects HOST or HOST:PORT (for example 127.0.0.1:8080), got '" +
                        printableToken(o.server) + "'";
                return std::nullopt;
            }
        } else if (arg == "--profile") {
            if (!value(v)) return std::nullopt;
            // The probe's facts are dropped and only the name is kept; device() builds them again
            // once all options are known.
            Device probe;
            if (!Device::fromProfile(v, probe)) {
                error =
                    "unknown profile '" + printableToken(v) + "' (expected android, ios, desktop or windows)";
                return std::nullopt;
            }
            o.profile = v;
        } else if (arg == "--screen" || arg == "--window-size") {
            if (!value(v)) return std::nullopt;
            int w = 0, h = 0;
            if (!parseSize(v, 'x', w, h)) {
                error = "option " + arg + " expects WIDTHxHEIGHT in pixels (for example 1080x1920), got '" +
                        printableToken(v) + "'";
                return std::nullopt;
            }
            if (arg == "--screen") {
                o.screenWidth = w;
                o.screenHeight = h;
            } else {
                o.windowWidth = w;
                o.windowHeight = h;
            }
        } else if (arg == "--seed") {
            if (!value(v)) return std::nullopt;
            // Zero is a valid seed; the optional field tells it apart from no seed given.
            std::uint64_t s = 0;
            if (!parseUnsigned(v, s)) {
                error = "option --seed expects a non-negative integer, got '" + printableToken(v) + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (arg == "--frames") {
            if (!value(v)) return std::nullopt;
            // Zero is refused, which lets frames > 0 mean "given" in the check after the loop.
            if (!parsePositiveInt(v, kMaxFrames, o.frames)) {
                error = "option --frames expects a positive integer up to 10000000, got '" +
                        printableToken(v) + "'";
                return std::nullopt;
            }
        } else if (arg == "--window-screenshot") {
            if (!value(o.windowScreenshot)) return std::nullopt;
            if (o.windowScreenshot.empty()) {
                error = "option --window-screenshot needs a file name";
                return std::nullopt;
            }
            screenshotGiven = true;
        } else if (arg == "--window-play") {
            if (!value(o.windowPlay)) return std::nullopt;
            // Only the form is checked: "3_12" passes and "3_0" does not. The numbers are dropped
            // and the text is kept.
            int w = 0, h = 0;
            if (!parseSize(o.windowPlay, '_', w, h)) {
                error = "option --window-play expects W_S, got '" + printableToken(o.windowPlay) + "'";
                return std::nullopt;
            }
        } else if (arg.rfind("-", 0) == 0) {
            // Quotes the argument as typed, with any "=value" that was cut from arg; no value was
            // consumed, so i still points at it.
            error = "unknown option '" + printableToken(args[i]) + "'";
            return std::nullopt;
        } else {
            error = "unexpected argument '" + printableToken(arg) + "'";
            return std::nullopt;
        }
    }
    // Help skips the combination checks, but a malformed option anywhere on the line has already
    // failed in the loop.
    if (o.help) return o;
    if (o.headless && o.scriptPath.empty()) {
        error = "--headless needs --script FILE";
        return std::nullopt;
    }
    if (!o.headless && !o.scriptPath.empty()) {
        error = "--script runs only headless: add --headless";
        return std::nullopt;
    }
    // Width alone stands for the window size, since both sides are stored together and neither can
    // be zero.
    if (o.headless && (screenshotGiven || o.windowWidth > 0 || o.frames > 0 || !o.windowPlay.empty())) {
        error =
            "--window-size, --frames, --window-screenshot and --window-play are for the window, not "
            "--headless";
        return std::nullopt;
    }
    return o;
}

// The window's test options are accepted by parse but left out here. Nothing ties this text to the
// parser, so a new option needs its own line.
std::string Options::usage(const std::string& appName) {
    return "Usage: " + appName +
           " [options]\n"
           "       " +
           appName +
           " --headless --script FILE [options]\n"
           "\n"
           "Opens the game in a window, or runs a scripted session without one.\n"
           "\n"
           "Options:\n"
           "  --headless          run without a window (needs --script)\n"
           "  --script FILE       scripted session to run headless\n"
           "  --storage DIR       storage folder (default $XDG_DATA_HOME/" +
           appName +
           ")\n"
           "  --profile P         device profile: android (default), ios, desktop, windows\n"
           "  --screen WxH        device screen size in pixels (default: the profile's)\n"
           "  --seed N            seed of the random source\n"
           "  --verbose           log events to standard error\n"
           "  --no-ads            run without the simulated ad and analytics SDKs\n"
           "  --config FILE       settings file read after the built-in one (keys, tokens)\n"
           "  --server HOST:PORT  the game's HTTP server\n"
           "  --content DIR       folder holding the game's assets/ and textfile/\n"
           "  --help              show this text\n";
}

std::string Options::resolvedStorageDir(const std::string& appName) const {
    return storageDir.empty() ? defaultStorageFolder(appName) : storageDir;
}

Device Options::device() const {
    Device d;
    // The result can be ignored: parse stores only known names, and for any other name d keeps the
    // struct's defaults.
    Device::fromProfile(profile, d);
    if (screenWidth > 0 && screenHeight > 0) {
        d.screenResolutionX = screenWidth;
        d.screenResolutionY = screenHeight;
    }
    // Can only switch the SDKs off; without --no-ads the profile decides, and desktop and windows
    // have them off already.
    if (noAds) d.simulatedSdks = false;
    return d;
}

}  // namespace platform

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Device.h"

namespace platform {

// Command-line options of the executable.
//
//   --headless            no window; needs --script
//   --script FILE         the scripted session to run headless
//   --storage DIR         storage folder (default $XDG_DATA_HOME/<app>, else
//                         ~/.local/share/<app>)
//   --profile P           android (default), ios, desktop, windows
//   --screen WxH          device screen in pixels (default: the profile's)
//   --seed N              seed of the random source (default: 1 headless, random in the window)
//   --verbose             log lines to standard error
//   --no-ads              no extension contexts (the simulated SDKs are off)
//   --config FILE         a settings file read after the built-in one (its keys replace those)
//   --server HOST[:PORT]  the game's HTTP server (replaces the setting of the settings files)
//   --content DIR         the folder holding the game's assets/ and textfile/ (default: the source
//                         tree of a development build, else the executable's folder)
//   --help                usage
// Hidden test hooks of the window: --window-size WxH (initial window size in pixels),
// --frames N (quit after N frames, 1 to 10 000 000), --window-screenshot PATH (after --frames N
// frames, or after the first frame, write the window's frame buffer as PNG and quit), --window-play
// W_S (the executable opens that stage once its first scene is up, as a scripted run's `play W S`
// does). Values may also be given as --option=value.
struct Options {
    bool headless = false;
    std::string scriptPath;
    std::string storageDir;
    std::string profile = "android";
    int screenWidth = 0, screenHeight = 0;  // 0: the profile's
    std::optional<std::uint64_t> seed;
    bool verbose = false;
    bool noAds = false;
    bool help = false;
    std::string configPath;  // empty: none
    std::string server;      // empty: the settings files' own
    std::string contentDir;  // empty: the default

    int windowWidth = 0, windowHeight = 0;  // 0: fit the device screen into the desktop
    int frames = 0;                         // 0: no limit
    std::string windowScreenshot;
    std::string windowPlay;  // "W_S"; empty: none

    // Parses the arguments after the program name. On an unknown or malformed option (or a
    // contradiction such as --script without --headless) returns nullopt with a message for the user
    // (arguments quoted in it escaped and cut, see platform/core/Printable.h). The files named are
    // read later: a folder given as --script or --config is refused there.
    static std::optional<Options> parse(const std::vector<std::string>& args, std::string& error);
    static std::optional<Options> parse(int argc, const char* const* argv, std::string& error);
    // The help text of the executable `appName`.
    static std::string usage(const std::string& appName);

    // Exit status for malformed command lines.
    static constexpr int kUsageError = 2;

    // --storage, else the application's default folder (defaultStorageFolder).
    std::string resolvedStorageDir(const std::string& appName) const;
    // The profile's device facts with --screen and --no-ads applied.
    Device device() const;
};

}  // namespace platform

#pragma once
#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/TouchInput.h"
#include "platform/backend/headless/FrameStepper.h"

namespace platform {

class Runtime;

// Runs a scripted session on a runtime made with a VirtualClock (the executable's --headless --script).
//
// A script is one command per line; blank lines and lines starting with '#' are ignored, and a
// '#' after whitespace starts a comment. The whole script is checked before anything runs: an
// unknown command or a malformed argument is refused as "FILE:LINE: message" (exit status 2).
// Numbers must lie in a range that a run can carry out: counts of frames and steps at most
// 10 000 000 a line, `ms` at most 10 000 000 (one frame a millisecond at the top frame rate),
// clock jumps at most 100 years, coordinates within +-1 000 000 000. Tokens quoted in messages
// have their control bytes escaped and are cut after 80 characters.
// Coordinates are design (stage) coordinates. Frames run on the virtual clock, 1000/fps ms apart.
//
//   frames N                    run N frames
//   ms N                        let N ms pass (N a number >= 0), running the frames that fall due
//   down X Y | move X Y | up X Y  primary touch (touch id 0, touch events when the stage's
//                               touch-point mode is on) and pointer event, then one frame
//   tap X Y                     down, one frame, up, one frame
//   drag X1 Y1 X2 Y2 N          down at 1 and a frame, N moves to 2 each with a frame, up and a frame
//   pinch CX CY D1 D2 N         two extra touches (ids 1 and 2, not primary, no pointer events),
//                               horizontal and symmetric about the centre: both begin at distance
//                               D1 and a frame, N moves to D2 each with a frame, both end and a frame
//   touch-begin|touch-move|touch-end ID X Y   one touch point by id (id 0 is the primary touch
//                               and also drives the pointer), then one frame
//   key CODE                    key press and release, then one frame
//   back                        the back key, then one frame; unless a listener prevents its
//                               default the application closes (deactivate, exiting, exit 0)
//   deactivate | activate       application events, at once (no frame)
//   exit                        EXITING then exit(0)
//   advance-clock SECONDS       jump both clock readings without ticking
//   screenshot PATH             PNG of the stage at the device screen size
//   dump-tree PATH              the display list as JSON
//   frame-times PATH            from here on, every frame is also rendered as the window renders
//                               it (the device screen, ARGB32), and one line per frame goes to
//                               PATH: frame number, scene name, tick ms, render ms
// PATH is the rest of the line, relative to the working folder; missing folders are made.
//
// Later parts add commands with addCommand (a process-wide registry shared by every runner); a
// command must be registered before load()/parse() checks a script that uses it.
class ScriptRunner {
  public:
    enum class ArgType {
        Count,        // integer 0 .. 10^7 (frames, ids, codes)
        Steps,        // integer 1 .. 10^7
        Integer,      // integer -10^9 .. 10^9
        Number,       // number -10^9 .. 10^9
        NonNegative,  // number 0 .. 10^9
        Path,         // the rest of the line (must be last)
        Millis,       // number of milliseconds 0 .. 10^7
        Seconds,      // number of seconds 0 .. 100 years (3 155 760 000)
    };
    struct Param {
        std::string name;  // shown in messages ("X", "PATH")
        ArgType type;
    };
    // Arguments of one command, already checked against its parameters.
    class Args {
      public:
        double number(std::size_t i) const { return numbers_.at(i); }
        long long integer(std::size_t i) const { return static_cast<long long>(numbers_.at(i)); }
        const std::string& text(std::size_t i) const { return texts_.at(i); }
        std::size_t size() const { return texts_.size(); }

      private:
        friend class ScriptRunner;
        std::vector<std::string> texts_;
        std::vector<double> numbers_;
    };
    using Handler = std::function<void(ScriptRunner&, const Args&)>;

    // Registers (or replaces) a command for every runner.
    static void addCommand(const std::string& name, std::vector<Param> params, Handler handler);
    static void removeCommand(const std::string& name);
    static bool hasCommand(const std::string& name);
    // Names the current scene in the frame-time report (the game sets it; default "-").
    static void setSceneNamer(std::function<std::string()> namer);

    // The runtime needs a VirtualClock (std::invalid_argument otherwise). Sets the stage's visible
    // area from the device screen.
    explicit ScriptRunner(Runtime& runtime);

    // Reads and checks a script; false with error() set ("FILE:LINE: ..." or an unreadable file).
    bool load(const std::string& path);
    // Checks a script text; `sourceName` prefixes the messages.
    bool parse(const std::string& text, const std::string& sourceName);
    const std::string& error() const { return error_; }

    // Runs the checked commands. Returns the application's exit code when it exited, 1 when a
    // command failed (message in error(), also printed), else 0.
    int run();

    // For command handlers.
    Runtime& runtime() { return runtime_; }
    FrameStepper& stepper() { return stepper_; }
    // Runs n frames, stopping early when the application exits.
    void runFrames(long long n);
    // Stops the run with exit status 1; the message is prefixed with the command's place.
    void fail(const std::string& message);
    bool stopped() const;
    int currentLine() const { return line_; }
    const std::string& sourceName() const { return source_; }
    // One touch point at a design point, queued for the next step 1. Id 0 is the primary touch and
    // also drives the pointer (press, move, release). Touch events are delivered only while the
    // stage's touch-point mode is on, and moves and ends only for a touch that has begun; a
    // primary move without a touch is a pointer move (hover).
    using Phase = TouchInput::Phase;
    void queueTouch(Phase phase, int id, double x, double y);
    // Starts the frame-time report into `path` (see frame-times); false when it cannot be written.
    bool startFrameTimes(const std::string& path);
    // Device screen size used by screenshots.
    int screenWidth() const;
    int screenHeight() const;

    // Status for a refused script or command line.
    static constexpr int kScriptError = 2;

  private:
    struct Command {
        std::string name;
        Args args;
        int line;
    };
    struct Entry {
        std::vector<Param> params;
        Handler handler;
    };
    static std::map<std::string, Entry>& registry();
    static std::function<std::string()>& sceneNamer();
    void recordFrame(std::uint64_t frame, double tickMs);

    Runtime& runtime_;
    FrameStepper stepper_;
    std::vector<Command> commands_;
    std::string source_;
    std::string error_;
    int line_ = 0;
    bool failed_ = false;
    TouchInput touches_;
    std::unique_ptr<std::ofstream> frameTimes_;
    std::shared_ptr<cairo_surface_t> frameBuffer_;
};

}  // namespace platform

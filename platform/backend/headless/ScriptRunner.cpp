/*
 * Runs text scripts of input, time and output commands against a runtime. parse() checks the whole
 * text against the parameter lists in a registry shared by all runners and stores commands with
 * converted arguments; run() then looks up the handlers by name and calls them in order. Handlers
 * queue input and let the frame stepper run frames that deliver it, or act on the runtime
 * directly. A failure or an exit request ends the script, so handlers that run several frames test
 * stopped() between them. When frame times are recorded, the stepper's observer adds a row after
 * each frame.
 */
#include "platform/backend/headless/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/Runtime.h"
#include "platform/core/Printable.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

using Phase = ScriptRunner::Phase;
using ArgType = ScriptRunner::ArgType;

// How a token failed to read as a number.
enum class Reading { Ok, Malformed, OutOfRange };

Reading parseInteger(const std::string& s, long long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    // std::from_chars takes no leading plus sign, so it is skipped here to let "+5" read as 5.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // On overflow p still points past the digits, so this test comes first: a token with trailing
    // letters is malformed however long its number is.
    if (p != e || b == e) return Reading::Malformed;
    if (ec == std::errc::result_out_of_range) {
        // The value is clamped to the end it overflowed towards, so the range check in parse()
        // names the right bound.
        out = *b == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        return Reading::OutOfRange;
    }
    return ec == std::errc() ? Reading::Ok : Reading::Malformed;
}

Reading parseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    if (p != e || b == e) return Reading::Malformed;
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double (1e400) is out of range; far too small (1e-400) reads as 0.
        double v = std::strtod(std::string(b, e).c_str(), nullptr);
        bool huge = std::isinf(v);
        out = huge ? v : 0.0;
        return huge ? Reading::OutOfRange : Reading::Ok;
    }
    // from_chars also reads "inf" and "nan"; the isfinite test turns them into malformed tokens.
    return ec == std::errc() && std::isfinite(out) ? Reading::Ok : Reading::Malformed;
}

bool isWhole(ArgType t) {
    return t == ArgType::Count || t == ArgType::Steps || t == ArgType::Integer;
}

std::string describe(ArgType t) {
    switch (t) {
        case ArgType::Count:
            return "a whole number >= 0";
        case ArgType::Steps:
            return "a whole number >= 1";
        case ArgType::Integer:
            return "a whole number";
        case ArgType::Number:
            return "a number";
        case ArgType::NonNegative:
        case ArgType::Millis:
        case ArgType::Seconds:
            return "a number >= 0";
        case ArgType::Path:
            return "a file name";
    }
    return "a value";
}

// The range a run can carry out. A frame runs at most once a millisecond (the stage's top frame
// rate is 1000), so `ms` shares the frame count's bound; coordinates stay well inside int.
struct Range {
    double min, max;
    const char* note;  // after the bound in a message
};
// parse() holds arguments to these bounds, so handlers can convert them without overflow: a Count
// of at most 10,000,000 fits an int touch id, and the largest Seconds value, 3,155,760,000, is
// about 3.2e12 ms, far below the stepper's limit of about 9e15.
Range rangeOf(ArgType t) {
    constexpr double kSteps = 10'000'000;
    constexpr double kMagnitude = 1'000'000'000;
    constexpr double kHundredYears = 100 * 365.25 * 86'400;
    switch (t) {
        case ArgType::Count:
            return {0, kSteps, ""};
        case ArgType::Steps:
            return {1, kSteps, ""};
        case ArgType::Integer:
        case ArgType::Number:
            return {-kMagnitude, kMagnitude, ""};
        case ArgType::NonNegative:
            return {0, kMagnitude, ""};
        case ArgType::Millis:
            return {0, kSteps, ""};
        case ArgType::Seconds:
            return {0, kHundredYears, " (100 years)"};
        case ArgType::Path:
            break;
    }
    return {0, 0, ""};
}

std::string bound(double v) {
    char text[32];
    // "%.0f" prints a bound in full, as 10000000, with no exponent and no decimals.
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

std::string signature(const std::string& name, const std::vector<ScriptRunner::Param>& params) {
    if (params.empty()) return "'" + name + "' takes no arguments";
    std::string s = "'" + name + "' expects";
    for (const auto& p : params) s += " " + p.name;
    return s;
}

bool ensureParentFolder(const std::string& path) {
    std::filesystem::path p(path);
    // A bare file name has no parent and goes to the working directory, so there is nothing to
    // create.
    if (!p.has_parent_path()) return true;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    // An error from the creation is overlooked when the folder is there all the same.
    return !ec || std::filesystem::is_directory(p.parent_path());
}

// Builds the JSON for one object and, by recursion, for its children in list order. The stage is
// handed down unchanged, so the bounds at every depth are measured against the same object. A
// container without children still gets an empty "children" array, which tells it from a plain
// object.
nlohmann::json dumpObject(const DisplayObject& o, const DisplayObject* stage) {
    nlohmann::json j;
    j["name"] = o.name;
    j["class"] = o.className();
    if (!o.symbolName.empty()) j["symbol"] = o.symbolName;
    j["visible"] = o.visible;
    j["alpha"] = o.alpha;
    Rectangle b = o.getBounds(stage);
    j["bounds"] = {{"x", b.x}, {"y", b.y}, {"width", b.width}, {"height", b.height}};
    if (auto clip = dynamic_cast<const MovieClip*>(&o)) {
        j["currentFrame"] = clip->currentFrame();
        j["totalFrames"] = clip->totalFrames();
        j["playing"] = clip->isPlaying();
        if (auto label = clip->currentLabel(); !label.empty()) j["label"] = label;
    }
    if (auto text = dynamic_cast<const TextField*>(&o)) j["text"] = text->text();
    if (auto container = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        auto children = nlohmann::json::array();
        for (const auto& child : container->children())
            if (child) children.push_back(dumpObject(*child, stage));
        j["children"] = std::move(children);
    }
    return j;
}

}  // namespace

// The map is filled on the first call, whichever function makes it. addCommand() also comes
// through here, so the built-in commands are in place before a new one is added, and one with the
// same name replaces the built-in.
std::map<std::string, ScriptRunner::Entry>& ScriptRunner::registry() {
    static std::map<std::string, Entry> commands = [] {
        std::map<std::string, Entry> m;
        const Param X{"X", ArgType::Number}, Y{"Y", ArgType::Number};
        m["frames"] = {{{"N", ArgType::Count}},
                       [](ScriptRunner& r, const Args& a) { r.runFrames(a.integer(0)); }};
        m["ms"] = {{{"N", ArgType::Millis}},
                   [](ScriptRunner& r, const Args& a) { r.stepper().runFor(a.number(0)); }};
        // Makes the handlers of three commands that differ in their phase. The phase is captured
        // by value because the returned handler outlives this call. Input is queued before the
        // frame runs, so that frame's step 1 delivers it.
        auto pointer = [](Phase phase) {
            return [phase](ScriptRunner& r, const Args& a) {
                r.queueTouch(phase, 0, a.number(0), a.number(1));
                r.runFrames(1);
            };
        };
        m["down"] = {{X, Y}, pointer(Phase::Begin)};
        m["move"] = {{X, Y}, pointer(Phase::Move)};
        m["up"] = {{X, Y}, pointer(Phase::End)};
        // Press and release go into separate frames, so the game runs a full frame with the
        // pointer down. If that frame ends the script, no release is queued.
        m["tap"] = {{X, Y}, [](ScriptRunner& r, const Args& a) {
                        r.queueTouch(Phase::Begin, 0, a.number(0), a.number(1));
                        r.runFrames(1);
                        if (r.stopped()) return;
                        r.queueTouch(Phase::End, 0, a.number(0), a.number(1));
                        r.runFrames(1);
                    }};
        m["drag"] = {{{"X1", ArgType::Number},
                      {"Y1", ArgType::Number},
                      {"X2", ArgType::Number},
                      {"Y2", ArgType::Number},
                      {"N", ArgType::Steps}},
                     [](ScriptRunner& r, const Args& a) {
                         double x1 = a.number(0), y1 = a.number(1), x2 = a.number(2), y2 = a.number(3);
                         long long n = a.integer(4);
                         r.queueTouch(Phase::Begin, 0, x1, y1);
                         r.runFrames(1);
                         // The count starts at 1 because the press already stands at the start
                         // point. A drag from X 0 to 100 with N = 4 moves to 25, 50, 75 and 100
                         // and takes six frames with the press and the release.
                         for (long long i = 1; i <= n && !r.stopped(); ++i) {
                             double t = double(i) / double(n);
                             r.queueTouch(Phase::Move, 0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
                             r.runFrames(1);
                         }
                         if (r.stopped()) return;
                         r.queueTouch(Phase::End, 0, x2, y2);
                         r.runFrames(1);
                     }};
        m["pinch"] = {{{"CX", ArgType::Number},
                       {"CY", ArgType::Number},
                       {"D1", ArgType::NonNegative},
                       {"D2", ArgType::NonNegative},
                       {"N", ArgType::Steps}},
                      [](ScriptRunner& r, const Args& a) {
                          double cx = a.number(0), cy = a.number(1), d1 = a.number(2), d2 = a.number(3);
                          long long n = a.integer(4);
                          // Places two touches on a horizontal line, d apart around the centre: CX
                          // = 100 and d = 40 give 80 and 120. The ids 1 and 2 are not primary, so
                          // they give no pointer events and show up just in the stage's
                          // touch-point mode. Both are queued before one frame and arrive in the
                          // same step.
                          auto both = [&](Phase phase, double d) {
                              r.queueTouch(phase, 1, cx - d / 2, cy);
                              r.queueTouch(phase, 2, cx + d / 2, cy);
                          };
                          both(Phase::Begin, d1);
                          r.runFrames(1);
                          for (long long i = 1; i <= n && !r.stopped(); ++i) {
                              // The distance goes evenly from D1 to D2: 40 to 100 with N = 3 gives
                              // 60, 80 and 100.
                              both(Phase::Move, d1 + (d2 - d1) * double(i) / double(n));
                              r.runFrames(1);
                          }
                          if (r.stopped()) return;
                          both(Phase::End, d2);
                          r.runFrames(1);
                      }};
        // Unlike the pointer commands these name the touch themselves. An ID of 0 is still the
        // primary touch and drives the pointer as well.
        auto touch = [](Phase phase) {
            return [phase](ScriptRunner& r, const Args& a) {
                r.queueTouch(phase, static_cast<int>(a.integer(0)), a.number(1), a.number(2));
                r.runFrames(1);
            };
        };
        const Param ID{"ID", ArgType::Count};
        m["touch-begin"] = {{ID, X, Y}, touch(Phase::Begin)};
        m["touch-move"] = {{ID, X, Y}, touch(Phase::Move)};
        m["touch-end"] = {{ID, X, Y}, touch(Phase::End)};
        m["key"] = {{{"CODE", ArgType::Count}}, [](ScriptRunner& r, const Args& a) {
                        r.runtime().queueKey(static_cast<std::uint32_t>(a.integer(0)));
                        r.runFrames(1);
                    }};
        m["back"] = {{}, [](ScriptRunner& r, const Args&) {
                         r.runtime().queueBackKey();
                         r.runFrames(1);
                     }};
        // Called on the application directly, with no frame run; what the listeners change is
        // first drawn by a later frame or a screenshot.
        m["deactivate"] = {{}, [](ScriptRunner& r, const Args&) { r.runtime().application().deactivate(); }};
        m["activate"] = {{}, [](ScriptRunner& r, const Args&) { r.runtime().application().activate(); }};
        // The exiting() call comes first so that its listeners run before the exit is requested.
        // run() looks for the request once this handler returns.
        m["exit"] = {{}, [](ScriptRunner& r, const Args&) {
                         auto& app = r.runtime().application();
                         app.exiting();
                         app.exit(0);
                     }};
        // A jump runs no frames. Timers that fell due in the skipped time wait for the next
        // frame's step 1: after a jump of 60 s, a timer with a delay of 1 s fires once there, not
        // sixty times.
        m["advance-clock"] = {{{"SECONDS", ArgType::Seconds}},
                              [](ScriptRunner& r, const Args& a) { r.stepper().jump(a.number(0) * 1000.0); }};
        m["screenshot"] = {
            {{"PATH", ArgType::Path}}, [](ScriptRunner& r, const Args& a) {
                const std::string& path = a.text(0);
                // Draws the stage as it stands, without a tick, so the picture shows what the
                // commands before this one left.
                auto picture = r.runtime().renderer().renderStage(r.runtime().stage(), r.screenWidth(),
                                                                  r.screenHeight(), 0x000000);
                // The order matters: the folder has to exist before the PNG is written.
                if (!picture || !ensureParentFolder(path) || !Renderer::savePng(*picture, path))
                    r.fail("screenshot: cannot write '" + printableToken(path) + "'");
            }};
        m["frame-times"] = {{{"PATH", ArgType::Path}}, [](ScriptRunner& r, const Args& a) {
                                if (!r.startFrameTimes(a.text(0)))
                                    r.fail("frame-times: cannot write '" + printableToken(a.text(0)) + "'");
                            }};
        m["dump-tree"] = {{{"PATH", ArgType::Path}}, [](ScriptRunner& r, const Args& a) {
                              const std::string& path = a.text(0);
                              auto& stage = r.runtime().stage();
                              std::string text = dumpObject(stage, &stage).dump(2) + "\n";
                              std::ofstream out;
                              if (ensureParentFolder(path))
                                  out.open(path, std::ios::binary | std::ios::trunc);
                              if (out) out << text;
                              // Tested after the write, so this covers a missing folder, a failed
                              // open and a failed write: writing to a stream that was never opened
                              // puts it in a failed state too.
                              if (!out) r.fail("dump-tree: cannot write '" + printableToken(path) + "'");
                          }};
        return m;
    }();
    return commands;
}

void ScriptRunner::addCommand(const std::string& name, std::vector<Param> params, Handler handler) {
    registry()[name] = {std::move(params), std::move(handler)};
}

void ScriptRunner::removeCommand(const std::string& name) {
    registry().erase(name);
}

bool ScriptRunner::hasCommand(const std::string& name) {
    return registry().count(name) != 0;
}

// Holds the one namer shared by all runners; it is empty until one is set, and recordFrame()
// allows for that.
std::function<std::string()>& ScriptRunner::sceneNamer() {
    static std::function<std::string()> namer;
    return namer;
}

void ScriptRunner::setSceneNamer(std::function<std::string()> namer) {
    sceneNamer() = std::move(namer);
}

// Opens the file and makes the surface before any member changes, so a failed call keeps the
// members of a recording already under way. A second successful call replaces the file and the
// buffer.
bool ScriptRunner::startFrameTimes(const std::string& path) {
    if (!ensureParentFolder(path)) return false;
    auto out = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*out) return false;
    // The window's frame buffer: the device screen in cairo's ARGB32.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screenWidth(), screenHeight());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo returns an error surface, not null, on failure, and it is released like a normal
        // one.
        cairo_surface_destroy(surface);
        return false;
    }
    frameBuffer_.reset(surface, cairo_surface_destroy);
    frameTimes_ = std::move(out);
    // The observer holds this runner's address; the stepper that keeps it is a member of the
    // runner.
    stepper_.setFrameObserver([this](std::uint64_t frame, double tickMs) { recordFrame(frame, tickMs); });
    return true;
}

void ScriptRunner::recordFrame(std::uint64_t frame, double tickMs) {
    if (!frameTimes_ || !frameBuffer_) return;
    auto start = std::chrono::steady_clock::now();
    // Draws into the one buffer made at the start, so the time leaves out allocating a surface for
    // each frame.
    runtime_.renderer().renderStageInto(runtime_.stage(), frameBuffer_.get(), 0x000000);
    double renderMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string scene = sceneNamer() ? sceneNamer()() : std::string();
    // The dash keeps the number of columns the same when there is no scene name.
    if (scene.empty()) scene = "-";
    char times[64];
    std::snprintf(times, sizeof times, " %.3f %.3f\n", tickMs, renderMs);
    *frameTimes_ << frame << ' ' << scene << times << std::flush;
}

ScriptRunner::ScriptRunner(Runtime& runtime) : runtime_(runtime), stepper_(runtime), touches_(runtime) {
    // Screenshots show the device screen; the stage's visible area follows it from the start.
    Stage& stage = runtime_.stage();
    stage.setVisibleArea(
        Renderer::visibleArea(stage.stageWidth(), stage.stageHeight(), screenWidth(), screenHeight()));
}

bool ScriptRunner::load(const std::string& path) {
    std::error_code ec;
    // Checked before opening because a folder can be opened as a file stream on Linux, and the
    // error would then not say what is wrong.
    if (std::filesystem::is_directory(path, ec)) {
        error_ = "cannot read script '" + printableToken(path) + "': it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // The input stream is tested, not the text stream: copying an empty file sets the failbit of
    // text, yet an empty script is valid and does nothing.
    if (!in || in.bad()) {
        error_ = "cannot read script '" + printableToken(path) + "'";
        return false;
    }
    return parse(text.str(), path);
}

// Takes the script whole or not at all: the first bad line clears the commands read so far, so a
// typing error near the end is found before the first command has run.
bool ScriptRunner::parse(const std::string& text, const std::string& sourceName) {
    source_ = sourceName;
    commands_.clear();
    error_.clear();
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    auto refuse = [&](const std::string& message) {
        error_ = escapeControls(sourceName) + ":" + std::to_string(lineNo) + ": " + message;
        commands_.clear();
        return false;
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (std::getline(lines, raw)) {
        ++lineNo;
        // A comment starts at a '#' at the start of the line or after whitespace.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            // "tap 10 20 # press" loses its tail, while a '#' inside a word, as in "shot#1.png",
            // stays.
            if (raw[i] == '#' && (i == 0 || isSpace(raw[i - 1]))) {
                raw.resize(i);
                break;
            }
        }
        // Tokens with their start offsets (a PATH takes the rest of the line).
        std::vector<std::pair<std::size_t, std::string>> tokens;
        for (std::size_t i = 0; i < raw.size();) {
            while (i < raw.size() && isSpace(raw[i])) ++i;
            std::size_t start = i;
            while (i < raw.size() && !isSpace(raw[i])) ++i;
            if (i > start) tokens.emplace_back(start, raw.substr(start, i - start));
        }
        if (tokens.empty()) continue;
        const std::string& name = tokens[0].second;
        auto it = registry().find(name);
        if (it == registry().end()) return refuse("unknown command '" + printableToken(name) + "'");
        const auto& params = it->second.params;
        Command cmd{name, {}, lineNo};
        std::size_t given = tokens.size() - 1;
        // Just the last parameter is looked at, so a Path has to come last. It may be split into
        // several tokens by its spaces: "screenshot my shots/a.png" gives two for one parameter
        // and is accepted.
        bool restOfLine = !params.empty() && params.back().type == ArgType::Path;
        bool countOk = restOfLine ? given >= params.size() : given == params.size();
        if (!countOk)
            return refuse(signature(name, params) + ", got " + std::to_string(given) +
                          (given == 1 ? " argument" : " arguments"));
        for (std::size_t k = 0; k < params.size(); ++k) {
            const Param& p = params[k];
            std::string value = tokens[k + 1].second;
            double number = 0;
            if (p.type == ArgType::Path) {
                // Cut from the line itself, not joined from tokens, so runs of spaces inside the
                // name survive. The loop below drops trailing whitespace, including the '\r' of a
                // Windows line end.
                value = raw.substr(tokens[k + 1].first);
                while (!value.empty() && isSpace(value.back())) value.pop_back();
            } else {
                const std::string got = ", got '" + printableToken(value) + "'";
                const std::string what = "'" + name + "': " + p.name + " must be ";
                Reading reading = Reading::Ok;
                if (isWhole(p.type)) {
                    long long n = 0;
                    reading = parseInteger(value, n);
                    // Whole numbers within the allowed ranges are exact in a double. One clamped
                    // by parseInteger() stays far outside them and is refused below.
                    number = static_cast<double>(n);
                } else {
                    reading = parseNumber(value, number);
                }
                Range range = rangeOf(p.type);
                // A malformed token, or one below a lower bound of 0 or 1, is told by its kind.
                if (reading == Reading::Malformed || (number < range.min && range.min >= 0))
                    return refuse(what + describe(p.type) + got);
                // Reached with a negative lower bound: "tap -2000000000 5" is told "at least
                // -1000000000", whereas "frames -1" was told "a whole number >= 0" above.
                if (number < range.min) return refuse(what + "at least " + bound(range.min) + got);
                // Also catches values too large for a double, which parseNumber() returns as
                // infinity.
                if (number > range.max)
                    return refuse(what + "at most " + bound(range.max) + range.note + got);
            }
            // Texts and numbers are filled together, so one index fits both; a Path has 0 as its
            // number.
            cmd.args.texts_.push_back(value);
            cmd.args.numbers_.push_back(number);
        }
        commands_.push_back(std::move(cmd));
    }
    return true;
}

bool ScriptRunner::stopped() const {
    return failed_ || runtime_.application().exitRequested();
}

// Keeps the first message, as later ones may be mere consequences. It stops nothing by itself: the
// handler has to return, and loops end through stopped(). The position comes from line_, which
// run() sets before calling the handler.
void ScriptRunner::fail(const std::string& message) {
    if (failed_) return;
    failed_ = true;
    error_ = escapeControls(source_) + ":" + std::to_string(line_) + ": " + printableMessage(message);
}

void ScriptRunner::runFrames(long long n) {
    // Tested before each frame, so a game that exits in frame 3 of "frames 100" runs no fourth
    // one.
    for (long long i = 0; i < n && !stopped(); ++i) stepper_.frame();
}

int ScriptRunner::screenWidth() const {
    // At least 1, so that a device reporting no size still gives a surface that can be drawn on.
    return std::max(1, runtime_.device().screenResolutionX);
}
int ScriptRunner::screenHeight() const {
    return std::max(1, runtime_.device().screenResolutionY);
}

// Touch 0 is the primary touch and drives the pointer; other ids are touch points alone. A primary
// move with nothing held counts as a mouse hovering.
void ScriptRunner::queueTouch(Phase phase, int id, double x, double y) {
    bool primary = id == 0;
    if (primary && phase == Phase::Move && !touches_.isDown(0))
        touches_.hover(x, y);
    else
        touches_.touch(phase, id, x, y, primary, primary);
}

int ScriptRunner::run() {
    // Cleared so that a parsed script can be run again. The runtime, its clock and the stepper's
    // frame count carry on from where they were.
    failed_ = false;
    for (const auto& cmd : commands_) {
        line_ = cmd.line;
        // Looked up again because a command can be removed between parsing and running, even by an
        // earlier handler.
        auto it = registry().find(cmd.name);
        if (it == registry().end()) {
            fail("command '" + cmd.name + "' is no longer registered");
        } else {
            try {
                it->second.handler(*this, cmd.args);
            } catch (const std::exception& e) {
                // Turns an exception, such as the stepper's out_of_range for a time too far ahead,
                // into a script error with its line.
                fail(cmd.name + ": " + e.what());
            }
        }
        // Comes before the exit test, so a command that fails and also requests an exit gives 1
        // and not the application's code.
        if (failed_) {
            std::fprintf(stderr, "%s\n", error_.c_str());
            return 1;
        }
        // Commands after this one are not run, and the application's own exit code becomes the
        // result.
        if (runtime_.application().exitRequested()) {
            int code = runtime_.application().exitCode();
            std::printf("%s:%d: the application exited with code %d after %llu frames\n",
                        escapeControls(source_).c_str(), line_, code,
                        static_cast<unsigned long long>(stepper_.framesRun()));
            std::fflush(stdout);
            return code;
        }
    }
    // Every command ran and no exit was requested; an empty script ends here too.
    return 0;
}

}  // namespace platform

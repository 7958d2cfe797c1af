/*
 * Runs text scripts through ScriptRunner against a Runtime on a virtual clock and checks what they
 * do to frames, time, input and files. A script first goes through parse, which refuses the whole
 * of it for one bad line, then through run, which returns a status: 0 for success, 1 for a failed
 * command, or the code the application exited with. Both leave their message in error(), with the
 * line number. Added commands and the scene namer are set on the class, not on one runner, so the
 * tests that set them also take them away.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "TempDir.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "platform/display/EventType.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/input/Keyboard.h"

namespace platform {
namespace {

// Gives each test a runner bound to the fixture's runtime and a temporary folder. Runner and
// runtime are both kept between calls of runScript, so the frame count, the clock and the stage
// carry over from one script to the next within a test.
class Script : public RuntimeFixture {
  protected:
    // Parses and runs a script; returns the exit status (-1 when it was refused).
    int runScript(const std::string& text) {
        if (!runner.parse(text, "script.txt")) return -1;
        return runner.run();
    }
    // A script and a part of the error it must be refused with.
    struct Case {
        std::string script;
        std::string error;
    };
    // Each script is refused with its error, and nothing of any of them ran.
    void expectRefused(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.script);
            ScriptRunner r(rt);
            EXPECT_FALSE(r.parse(c.script, "script.txt"));
            EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
        }
        EXPECT_EQ(rt.frameCount(), 0u) << "nothing ran";
    }
    ScriptRunner runner{rt};
    TempDir dir;
};

TEST_F(Script, RefusesABadLineWithItsNumberBeforeRunningAnything) {
    const std::vector<Case> cases = {
        {"frames 1\n\ntapp 1 2\n", "script.txt:3: unknown command 'tapp'"},
        {"frames\n", "script.txt:1: 'frames' expects N, got 0 arguments"},
        {"frames 1 2\n", "script.txt:1: 'frames' expects N, got 2 arguments"},
        {"frames -1\n", "script.txt:1: 'frames': N must be a whole number >= 0, got '-1'"},
        {"frames 1.5\n", "'frames': N must be a whole number >= 0, got '1.5'"},
        {"frames ten\n", "'frames': N must be a whole number >= 0, got 'ten'"},
        {"# c\ntap 10\n", "script.txt:2: 'tap' expects X Y, got 1 argument"},
        {"tap 10 y\n", "'tap': Y must be a number, got 'y'"},
        {"tap 10 nan\n", "'tap': Y must be a number, got 'nan'"},
        {"drag 0 0 10 10 0\n", "'drag': N must be a whole number >= 1, got '0'"},
        {"pinch 320 560 100 -1 4\n", "'pinch': D2 must be a number >= 0"},
        {"ms -5\n", "'ms': N must be a number >= 0, got '-5'"},
        {"back now\n", "'back' takes no arguments, got 1 argument"},
        {"screenshot\n", "'screenshot' expects PATH, got 0 arguments"},
        {"advance-clock soon\n", "'advance-clock': SECONDS must be a number >= 0"},
        {"touch-begin -1 0 0\n", "'touch-begin': ID must be a whole number >= 0"},
        {"Frames 1\n", "unknown command 'Frames'"},
    };
    expectRefused(cases);
    EXPECT_EQ(ScriptRunner::kScriptError, 2);

    ScriptRunner missing(rt);
    EXPECT_FALSE(missing.load(dir.file("nope.txt")));
    EXPECT_NE(missing.error().find("cannot read script"), std::string::npos);
}

TEST_F(Script, RefusesNumbersARunCannotCarryOut) {
    // Numbers too large for their type must still get the fitting message: 1e400 overflows a
    // double but is reported as above the limit, and -1e400 as negative, while the word inf gets
    // the message for a malformed number. The clock limit is 100 years of 365.25 days, 36525 *
    // 86400 = 3155760000 seconds.
    const std::vector<Case> cases = {
        {"frames 10000001\n", "script.txt:1: 'frames': N must be at most 10000000, got '10000001'"},
        {"frames 1000000000\n", "'frames': N must be at most 10000000, got '1000000000'"},
        {"frames 99999999999999999999999\n", "'frames': N must be at most 10000000"},
        {"frames -99999999999999999999999\n", "'frames': N must be a whole number >= 0"},
        {"frames 1\ndrag 0 0 10 10 10000001\n", "script.txt:2: 'drag': N must be at most 10000000"},
        {"pinch 0 0 1 2 20000000\n", "'pinch': N must be at most 10000000"},
        {"ms 1e12\n", "'ms': N must be at most 10000000, got '1e12'"},
        {"ms 10000000.5\n", "'ms': N must be at most 10000000"},
        {"ms 1e400\n", "'ms': N must be at most 10000000, got '1e400'"},
        {"ms inf\n", "'ms': N must be a number >= 0, got 'inf'"},
        {"advance-clock 1e308\n",
         "script.txt:1: 'advance-clock': SECONDS must be at most 3155760000 (100 years), got '1e308'"},
        {"advance-clock 3155760001\n", "'advance-clock': SECONDS must be at most 3155760000 (100 years)"},
        {"advance-clock -1e400\n", "'advance-clock': SECONDS must be a number >= 0"},
        {"tap 1e300 0\n", "'tap': X must be at most 1000000000, got '1e300'"},
        {"drag -1e308 0 1e308 0 2\n", "'drag': X1 must be at least -1000000000, got '-1e308'"},
        {"pinch 0 0 1e10 1 2\n", "'pinch': D1 must be at most 1000000000"},
        {"touch-begin 2147483648 0 0\n", "'touch-begin': ID must be at most 10000000"},
        {"key 4294967296\n", "'key': CODE must be at most 10000000"},
    };
    expectRefused(cases);
    // The bounds themselves are accepted, and a tiny number is zero.
    EXPECT_TRUE(
        runner.parse("frames 10000000\ndrag 0 0 1 1 10000000\nms 10000000\nms 1e-400\n"
                     "advance-clock 3155760000\ntap -1000000000 1000000000\n",
                     "s"))
        << runner.error();
}

TEST_F(Script, MessagesEscapeControlBytesAndCutLongTokens) {
    const std::string longWord(1 << 20, 'z');
    // Bytes are escaped one at a time, so the two-byte UTF-8 form of a control character comes out
    // as two escapes. The words of a megabyte keep 80 characters before the dots.
    const std::vector<Case> cases = {
        {"tap\x1b[2J 1 2\n", "script.txt:1: unknown command 'tap\\x1b[2J'"},
        {"frames 1\x07\n", "'frames': N must be a whole number >= 0, got '1\\x07'"},
        {"frames 1\x7f\xc2\x9b\xff\n", "got '1\\x7f\\xc2\\x9b\\xff'"},
        {longWord + "\n", "unknown command '" + std::string(80, 'z') + "...'"},
        {"frames " + longWord + "\n", "got '" + std::string(80, 'z') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        ScriptRunner r(rt);
        EXPECT_FALSE(r.parse(c.script, "script.txt"));
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error().substr(0, 300);
        EXPECT_LT(r.error().size(), 200u);
        // iscntrl takes an int in the range of unsigned char, so a plain char with a negative
        // value has to be converted first.
        for (char ch : r.error()) EXPECT_FALSE(std::iscntrl(static_cast<unsigned char>(ch))) << r.error();
    }
    // A file name from the script, in the message of a command that fails while running.
    std::string blocked = dir.write("file", "");
    // The path lies below a plain file, so no folder can be made there. Parsing does not try the
    // path: the script is accepted and the command fails only when it runs.
    ASSERT_TRUE(runner.parse("screenshot " + blocked + "/\x1b]0;" + longWord + "\n", "s"));
    EXPECT_EQ(runner.run(), 1);
    EXPECT_NE(runner.error().find("s:1: screenshot: cannot write '" + blocked + "/\\x1b]0;z"),
              std::string::npos)
        << runner.error().substr(0, 300);
    EXPECT_LT(runner.error().size(), 300u);

    // A folder is not a script, nor is an unreadable name.
    ScriptRunner folder(rt);
    EXPECT_FALSE(folder.load(dir.file("")));
    EXPECT_NE(folder.error().find("': it is a folder"), std::string::npos) << folder.error();
}

TEST_F(Script, TheClockStopsAtItsRangeWithTheLineThatWouldPassIt) {
    // 100 years a line, 2^53 ms in all (about 2854 jumps of 100 years).
    std::string script;
    // 2^53 is 9007199254740992, and 2854 jumps of 3155760000000 ms make 9006539040000000, just
    // below it; one more would pass it. The 3000 lines are therefore enough to reach the refused
    // one.
    for (int i = 0; i < 3000; ++i) script += "advance-clock 3155760000\n";
    ASSERT_TRUE(runner.parse(script, "s"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner.run(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(runner.error().find("s:2855: advance-clock: the virtual clock cannot move past"),
              std::string::npos)
        << runner.error();
    EXPECT_EQ(clock.millisSinceStart(), 2854LL * 3155760000000LL) << "the refused jump moved nothing";
    EXPECT_THROW(runner.stepper().runFor(1e300), std::out_of_range);
    EXPECT_EQ(clock.millisSinceStart(), 2854LL * 3155760000000LL);
}

TEST_F(Script, EveryBuiltInCommandParsesAndRuns) {
    // The first path names a subfolder that nothing here creates beforehand, so screenshot has to
    // make it. The second has spaces, which a path argument may hold since it takes the rest of
    // its line.
    std::string shot = dir.file("out/shot.png"), tree = dir.file("tree with space.json");
    std::string script =
        "# every command\n"
        "   \n"
        "frames 2\n"
        "ms 50   # a trailing comment\n"
        "down 10 20\n"
        "move 30 40\n"
        "up 30 40\n"
        "tap 100 200\n"
        "drag 0 0 100 100 4\n"
        "pinch 320 560 100 300 5\n"
        "touch-begin 3 1 2\n"
        "touch-move 3 4 5\n"
        "touch-end 3 4 5\n"
        "key 65\n"
        "deactivate\n"
        "activate\n"
        "advance-clock 1.5\n"
        "screenshot " +
        shot +
        "\n"
        "dump-tree " +
        tree +
        "\n"
        "back\n";
    EXPECT_EQ(runScript(script), 0) << runner.error();
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(std::filesystem::exists(tree));
    EXPECT_TRUE(rt.application().exitRequested()) << "an unhandled back key closes";
    EXPECT_TRUE(runner.parse("exit\n", "s"));
}

TEST_F(Script, FramesRunOnTheVirtualClockGrid) {
    ASSERT_EQ(runScript("frames 30\n"), 0);
    EXPECT_EQ(rt.frameCount(), 30u);
    EXPECT_EQ(clock.millisSinceStart(), 1000);
    // 10 ms pass without a frame, then the next frame comes on the grid (1033.3 ms).
    ASSERT_EQ(runScript("ms 10\n"), 0);
    EXPECT_EQ(rt.frameCount(), 30u);
    EXPECT_EQ(clock.millisSinceStart(), 1010);
    ASSERT_EQ(runScript("frames 1\n"), 0);
    EXPECT_EQ(clock.millisSinceStart(), 1033);
    // 100 ms from 1033.3 reach frames at 1066.7, 1100 and 1133.3.
    ASSERT_EQ(runScript("ms 100\n"), 0);
    EXPECT_EQ(rt.frameCount(), 34u);
    EXPECT_EQ(clock.millisSinceStart(), 1133);

    std::int64_t epoch = clock.epochMillis();
    ASSERT_EQ(runScript("advance-clock 900\n"), 0);
    EXPECT_EQ(rt.frameCount(), 34u);
    EXPECT_EQ(clock.millisSinceStart(), 901133);
    EXPECT_EQ(clock.epochMillis(), epoch + 900000);
    // The jump moved the clock without running the frames that would have fallen into it, and it
    // moved the grid along: the next frame comes one period after 901133.3, at 901166.7, which
    // reads as 901166.
    ASSERT_EQ(runScript("frames 1\n"), 0);
    EXPECT_EQ(clock.millisSinceStart(), 901166);

    rt.stage().setFrameRate(24);
    ASSERT_EQ(runScript("frames 24\n"), 0);
    EXPECT_EQ(clock.millisSinceStart(), 902166);
}

TEST_F(Script, AtFrameRateZeroOnlyStepOneRunsAndTimeStillPasses) {
    int timerTicks = 0;
    auto timer = std::make_shared<Timer>(100);
    timer->addEventListener(events::TIMER, [&](Event&) { ++timerTicks; });
    timer->start();
    rt.stage().setFrameRate(0);
    // The frames asked for still take the time of 30 frames at 30 a second, and in those 1000 ms
    // the 100 ms timer fires ten times, though no frame is counted.
    ASSERT_EQ(runScript("frames 30\n"), 0);
    EXPECT_EQ(rt.frameCount(), 0u);
    EXPECT_EQ(clock.millisSinceStart(), 1000);
    EXPECT_EQ(timerTicks, 10);
}

// A 100 x 100 target at (100, 100) in a container moved by (50, 0), with every input event traced.
class ScriptInput : public Script {
  protected:
    // The listeners sit on the target alone, so input that misses it leaves no entry. An entry
    // holds the type, the touch id, the stage position and, after an f, the number of frames
    // counted so far, as in "mouseDown 0 150,150 f0".
    ScriptInput() {
        holder->x = 50;
        target->graphics.beginFill(0xFF0000);
        target->graphics.drawRect(0, 0, 100, 100);
        target->x = 50;
        target->y = 100;
        holder->addChild(target);
        rt.stage().addChild(holder);
        for (const char* type : {events::MOUSE_DOWN, events::MOUSE_MOVE, events::MOUSE_UP,
                                 events::TOUCH_BEGIN, events::TOUCH_MOVE, events::TOUCH_END})
            target->addEventListener(type, [this, type](Event& e) {
                trace.push_back(std::string(type) + " " + std::to_string(e.touchPointID) + " " +
                                std::to_string(int(e.stageX)) + "," + std::to_string(int(e.stageY)) + " f" +
                                std::to_string(rt.frameCount()));
            });
    }
    std::shared_ptr<Sprite> holder = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> target = std::make_shared<Sprite>();
    std::vector<std::string> trace;
};

TEST_F(ScriptInput, TapReachesTheListenerAsPointerAndTouchInDesignCoordinates) {
    rt.stage().multitouchInputMode = Stage::MultitouchMode::TouchPoint;
    // Each tap takes two frames, one to press and one to release, and input is served before its
    // frame is counted: the press shows f0 and the release f1. The second tap misses the target
    // and leaves no entry but still uses its two frames, which makes four.
    ASSERT_EQ(runScript("tap 150 150\ntap 10 10\n"), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"touchBegin 0 150,150 f0", "mouseDown 0 150,150 f0",
                                               "touchEnd 0 150,150 f1", "mouseUp 0 150,150 f1"}));
    EXPECT_EQ(rt.frameCount(), 4u);

    // Without the touch-point mode only the pointer events come.
    trace.clear();
    rt.stage().multitouchInputMode = Stage::MultitouchMode::None;
    ASSERT_EQ(runScript("down 120 120\nmove 130 130\nup 130 130\n"), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"mouseDown 0 120,120 f4", "mouseMove 0 130,130 f5",
                                               "mouseUp 0 130,130 f6"}));
}

TEST_F(ScriptInput, DragMovesInStepsOneFrameEach) {
    rt.stage().multitouchInputMode = Stage::MultitouchMode::TouchPoint;
    // From (110, 110) to (190, 150) in 4 steps is 20 across and 10 down at a time. With the press
    // and the release that makes six pointer events, one a frame, each with a touch event beside
    // it, hence 12 entries in all.
    ASSERT_EQ(runScript("drag 110 110 190 150 4\n"), 0);
    std::vector<std::string> mouse;
    for (const auto& t : trace)
        if (t.rfind("mouse", 0) == 0) mouse.push_back(t);
    EXPECT_EQ(mouse, (std::vector<std::string>{"mouseDown 0 110,110 f0", "mouseMove 0 130,120 f1",
                                               "mouseMove 0 150,130 f2", "mouseMove 0 170,140 f3",
                                               "mouseMove 0 190,150 f4", "mouseUp 0 190,150 f5"}));
    EXPECT_EQ(trace.size(), 12u) << "every pointer event has its touch event";
}

TEST_F(ScriptInput, PinchGivesTwoExtraTouchesBegunTogetherAndNoPointerEvents) {
    rt.stage().multitouchInputMode = Stage::MultitouchMode::TouchPoint;
    // Moved to the corner and grown to the whole 640 x 1120 design, since touch points such as
    // (420, 560) would miss the target at its usual place.
    holder->x = 0;
    target->x = 0;
    target->y = 0;
    target->graphics.clear();
    target->graphics.beginFill(0);
    target->graphics.drawRect(0, 0, 640, 1120);
    // The fingers lie level with the centre, half the distance to each side: 100 gives 270 and
    // 370, the half-way 150 gives 245 and 395, and 200 gives 220 and 420. They use ids 1 and 2,
    // apart from the 0 of the pointer's own touch.
    ASSERT_EQ(runScript("pinch 320 560 100 200 2\n"), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"touchBegin 1 270,560 f0", "touchBegin 2 370,560 f0",
                                               "touchMove 1 245,560 f1", "touchMove 2 395,560 f1",
                                               "touchMove 1 220,560 f2", "touchMove 2 420,560 f2",
                                               "touchEnd 1 220,560 f3", "touchEnd 2 420,560 f3"}));
}

TEST_F(ScriptInput, TouchCommandsByIdAndAMoveWithoutATouchIsAHover) {
    rt.stage().multitouchInputMode = Stage::MultitouchMode::TouchPoint;
    // A move without a press gives the pointer event and no touch event. The touch-move for an id
    // that has not begun gives nothing, yet it takes a frame, so the touch begins at f2 and not at
    // f1.
    ASSERT_EQ(runScript("move 150 150\ntouch-move 4 150 150\ntouch-begin 4 150 150\ntouch-end 4 160 160\n"),
              0);
    EXPECT_EQ(trace, (std::vector<std::string>{"mouseMove 0 150,150 f0", "touchBegin 4 150,150 f2",
                                               "touchEnd 4 160,160 f3"}));
}

TEST_F(Script, BackExitAndLifecycleCommands) {
    std::vector<std::string> trace;
    auto& app = rt.application();
    for (const char* type : {events::ACTIVATE, events::DEACTIVATE, events::EXITING})
        app.addEventListener(type, [&trace, type](Event&) { trace.push_back(type); });
    // The returned handle is kept so that this listener can be removed below, which lets the
    // default action of back, closing the application, take place.
    auto key = rt.stage().addEventListener(events::KEY_DOWN, [](Event& e) {
        if (e.keyCode == Keyboard::BACK) e.preventDefault();
    });
    ASSERT_EQ(runScript("back\ndeactivate\nactivate\n"), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "activate"})) << "a prevented back does nothing";
    EXPECT_EQ(rt.frameCount(), 1u) << "back runs a frame, the lifecycle commands none";

    trace.clear();
    rt.stage().removeEventListener(events::KEY_DOWN, key);
    testing::internal::CaptureStdout();
    // One frame was already counted; this script adds one for its first line and one for back, and
    // then the closed application ends the run before the 100 frames.
    EXPECT_EQ(runScript("frames 1\nback\nframes 100\n"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace, (std::vector<std::string>{"deactivate", "exiting"}));
    EXPECT_EQ(rt.frameCount(), 3u) << "nothing runs after the application closed";
    EXPECT_NE(out.find("script.txt:2: the application exited with code 0"), std::string::npos) << out;
}

TEST_F(Script, ExitCommandAndAnExitCodeFromTheGame) {
    bool exiting = false;
    rt.application().addEventListener(events::EXITING, [&](Event&) { exiting = true; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(runScript("exit\nframes 5\n"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(exiting);
    EXPECT_EQ(rt.frameCount(), 0u);

    Runtime other(std::make_unique<VirtualClock>());
    // At 30 frames a second the third tick falls on 100 ms, when the timeout asks to exit with 3.
    // That tick finishes its frame, the other seven of the first line and the whole second line
    // are left out, and the exit code becomes the result of run().
    other.setTimeout([&] { other.application().exit(3); }, 100);
    ScriptRunner r(other);
    ASSERT_TRUE(r.parse("frames 10\nframes 10\n", "s.txt"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.run(), 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(other.frameCount(), 3u) << "the exit is honoured after the tick that requested it";
}

TEST_F(Script, ScreenshotIsAPngAtTheDeviceScreenSize) {
    rt.device().screenResolutionX = 360;
    rt.device().screenResolutionY = 640;
    auto box = std::make_shared<Shape>();
    box->graphics.beginFill(0x00FF00);
    box->graphics.drawRect(0, 0, 320, 1120);  // the left half of the design area
    rt.stage().addChild(box);
    std::string path = dir.file("shots/a.png");
    ASSERT_EQ(runScript("screenshot " + path + "\n"), 0) << runner.error();
    Png png = readPng(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), 360);
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), 640);
    // 360 x 640 is taller than 640 x 1120: the design area is 360 wide, centred vertically.
    EXPECT_EQ(pngPixel(png.get(), 90, 320), 0xFF00FF00u);
    // The scale is 360 / 640 = 0.5625, which makes the design 630 high with 5 rows above and
    // below. Pixel 90 lies at design x 160, inside the green half, and pixel 270 at 480, outside
    // it, where the picture is opaque black.
    EXPECT_EQ(pngPixel(png.get(), 270, 320), 0xFF000000u);

    std::string blocked = dir.write("file", "x");
    EXPECT_EQ(runScript("frames 1\nscreenshot " + blocked + "/b.png\n"), 1);
    EXPECT_NE(runner.error().find("script.txt:2: screenshot: cannot write"), std::string::npos)
        << runner.error();
}

// From the frame-times line on, every frame (by frames, ms or an input command) is rendered and
// reported: frame number, scene name, tick ms, render ms.
TEST_F(Script, FrameTimesReportEveryFrameFromThereOn) {
    rt.device().screenResolutionX = 108;
    rt.device().screenResolutionY = 192;
    auto box = std::make_shared<Shape>();
    box->graphics.beginFill(0x00FF00);
    box->graphics.drawRect(0, 0, 320, 1120);
    rt.stage().addChild(box);
    std::string scene = "TitleScene";
    // The namer is set for the class and refers to the local scene, so it must be cleared before
    // that string goes out of scope; the call with nullptr below does that.
    ScriptRunner::setSceneNamer([&scene] { return scene; });
    rt.stage().addEventListener(events::ENTER_FRAME, [&](Event&) {
        // The counter already includes the frame under way here, so the name is emptied during
        // frame 5. The report takes the name after this listener has run and shows a dash from
        // that same frame on.
        if (rt.frameCount() == 5) scene = "";  // no scene: "-"
    });
    std::string path = dir.file("times/frames.txt");
    // The first two frames come before the frame-times line and are not reported. Then frames 2
    // gives 3 and 4, ms 34 has room for one 33.3 ms period and gives 5, and the tap gives 6 and 7.
    ASSERT_EQ(runScript("frames 2\nframe-times " + path + "\nframes 2\nms 34\ntap 5 5\n"), 0)
        << runner.error();
    ScriptRunner::setSceneNamer(nullptr);
    std::ifstream in(path);
    std::vector<std::string> names;
    std::vector<long> frames;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long frame = 0;
        std::string name;
        double tick = -1, render = -1;
        ASSERT_TRUE(fields >> frame >> name >> tick >> render) << line;
        // Reading a fifth field has to fail, so a line holds exactly four. An empty scene name
        // written as it is would leave only three, which is where the dash comes in.
        std::string rest;
        EXPECT_FALSE(fields >> rest) << line;
        EXPECT_GE(tick, 0);
        EXPECT_GE(render, 0);
        frames.push_back(frame);
        names.push_back(name);
    }
    EXPECT_EQ(frames, (std::vector<long>{3, 4, 5, 6, 7}));
    EXPECT_EQ(names, (std::vector<std::string>{"TitleScene", "TitleScene", "-", "-", "-"}));

    std::string blocked = dir.write("plain", "x");
    EXPECT_EQ(runScript("frame-times " + blocked + "/t.txt\n"), 1);
    EXPECT_NE(runner.error().find("frame-times: cannot write"), std::string::npos) << runner.error();
}

TEST_F(Script, DumpTreeWritesTheDisplayListAsJson) {
    auto scene = std::make_shared<Sprite>();
    scene->name = "scene";
    scene->x = 100;
    scene->scaleX = scene->scaleY = 2;
    auto timeline = std::make_shared<Timeline>();
    timeline->totalFrames = 5;
    timeline->labels = {{"start", 1}};
    auto clip = std::make_shared<MovieClip>(timeline);
    clip->name = "anim";
    clip->symbolName = "Anim_Symbol";
    clip->x = 10;
    clip->graphics.beginFill(0);
    clip->graphics.drawRect(0, 0, 20, 30);
    auto hidden = std::make_shared<Shape>();
    hidden->name = "hidden";
    hidden->visible = false;
    hidden->alpha = 0.25;
    auto label = std::make_shared<TextField>();
    label->name = "label";
    label->setText("Hello");
    scene->addChild(clip);
    scene->addChild(hidden);
    scene->addChild(label);
    rt.stage().addChild(scene);
    clip->finishInstantiation();

    std::string path = dir.file("tree.json");
    // Two frames take the clip from frame 1 to frame 3. The label start sits on frame 1 and is
    // still the one reported, as no later label has replaced it.
    ASSERT_EQ(runScript("frames 2\ndump-tree " + path + "\n"), 0) << runner.error();
    auto j = nlohmann::json::parse(TempDir::read(path));
    EXPECT_EQ(j["class"], "Stage");
    ASSERT_EQ(j["children"].size(), 1u);
    const auto& s = j["children"][0];
    EXPECT_EQ(s["name"], "scene");
    EXPECT_EQ(s["class"], "Sprite");
    EXPECT_FALSE(s.contains("symbol"));
    ASSERT_EQ(s["children"].size(), 3u);
    const auto& c = s["children"][0];
    EXPECT_EQ(c["name"], "anim");
    EXPECT_EQ(c["symbol"], "Anim_Symbol");
    EXPECT_EQ(c["class"], "MovieClip");
    EXPECT_EQ(c["currentFrame"], 3);
    EXPECT_EQ(c["totalFrames"], 5);
    EXPECT_EQ(c["playing"], true);
    EXPECT_EQ(c["label"], "start");
    // Bounds in stage coordinates: (100 + 2 * 10, 0), 40 x 60.
    EXPECT_DOUBLE_EQ(c["bounds"]["x"].get<double>(), 120);
    EXPECT_DOUBLE_EQ(c["bounds"]["y"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(c["bounds"]["width"].get<double>(), 40);
    EXPECT_DOUBLE_EQ(c["bounds"]["height"].get<double>(), 60);
    EXPECT_EQ(c["children"].size(), 0u);
    const auto& h = s["children"][1];
    EXPECT_EQ(h["visible"], false);
    EXPECT_DOUBLE_EQ(h["alpha"].get<double>(), 0.25);
    EXPECT_FALSE(h.contains("children")) << "a shape is no container";
    EXPECT_EQ(s["children"][2]["text"], "Hello");
}

TEST_F(Script, LaterPartsAddCommandsThatAreCheckedLikeBuiltIns) {
    std::vector<std::string> seen;
    // Commands are registered on the class, so the runner made earlier by the fixture knows this
    // one too. The handler refers to the local list, so the command has to be removed before that
    // list goes out of scope.
    ScriptRunner::addCommand("dump-thing",
                             {{"N", ScriptRunner::ArgType::Steps}, {"PATH", ScriptRunner::ArgType::Path}},
                             [&](ScriptRunner& r, const ScriptRunner::Args& a) {
                                 seen.push_back(std::to_string(a.integer(0)) + ":" + a.text(1));
                                 if (a.integer(0) == 9) r.fail("thing refused");
                             });
    EXPECT_TRUE(ScriptRunner::hasCommand("dump-thing"));
    EXPECT_FALSE(runner.parse("dump-thing 0 x\n", "s.txt"));
    EXPECT_NE(runner.error().find("'dump-thing': N must be a whole number >= 1"), std::string::npos);
    EXPECT_EQ(runScript("dump-thing 2 a b.json\n"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"2:a b.json"}));
    testing::internal::CaptureStderr();
    // The message given to fail() gets the script name and line number put in front. The run ends
    // there with status 1, so the five frames after it are left out and the count stays at 1.
    EXPECT_EQ(runScript("frames 1\ndump-thing 9 z\nframes 5\n"), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(runner.error(), "script.txt:2: thing refused");
    EXPECT_NE(err.find("script.txt:2: thing refused"), std::string::npos);
    EXPECT_EQ(rt.frameCount(), 1u);

    // An exception from a handler is caught by the runner and reported as a failure of that line,
    // with the command name before the exception's text, which a message given to fail() does not
    // get.
    ScriptRunner::addCommand("throws", {}, [](ScriptRunner&, const ScriptRunner::Args&) {
        throw std::runtime_error("bad state");
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(runScript("throws\n"), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(runner.error(), "script.txt:1: throws: bad state");
    ScriptRunner::removeCommand("dump-thing");
    ScriptRunner::removeCommand("throws");
    EXPECT_FALSE(ScriptRunner::hasCommand("dump-thing"));
}

}  // namespace
}  // namespace platform

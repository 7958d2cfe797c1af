/*
 * Feeds argument lists to Options::parse and checks both of its results: the parsed options, or an
 * empty result with a message in the error string. Accepted lists are read back through the plain
 * fields and through device() and resolvedStorageDir(), which derive their answers. Refused lists
 * stand in one table and are matched on a part of their message. The storage test changes the
 * process environment, so it saves XDG_DATA_HOME first and puts it back at the end.
 */
#include "platform/app/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

using Args = std::vector<std::string>;

TEST(Options, DefaultsOpenTheWindowOnTheAndroidProfile) {
    std::string error;
    auto o = Options::parse(Args{}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->profile, "android");
    EXPECT_FALSE(o->seed.has_value());
    Device d = o->device();
    EXPECT_EQ(d.manufacturer, "Android Linux");
    EXPECT_EQ(d.screenResolutionX, 1080);
    EXPECT_EQ(d.screenResolutionY, 1920);
    EXPECT_TRUE(d.simulatedSdks);
}

TEST(Options, ParsesEveryOptionInBothForms) {
    std::string error;
    auto o = Options::parse(Args{"--headless", "--script", "s.txt", "--storage=/tmp/st", "--profile", "ios",
                                 "--screen=1536x2048", "--seed", "42", "--verbose", "--no-ads"},
                            error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scriptPath, "s.txt");
    EXPECT_EQ(o->storageDir, "/tmp/st");
    // A folder given by hand is used as it stands, without the application name that is appended
    // to the folders from the environment.
    EXPECT_EQ(o->resolvedStorageDir("tinkerhaus"), "/tmp/st");
    EXPECT_EQ(o->profile, "ios");
    EXPECT_EQ(o->seed, 42u);
    EXPECT_TRUE(o->verbose);
    Device d = o->device();
    EXPECT_EQ(d.manufacturer, "iOS iPhone");
    EXPECT_EQ(d.screenResolutionX, 1536);
    EXPECT_EQ(d.screenResolutionY, 2048);
    EXPECT_FALSE(d.simulatedSdks);  // --no-ads

    // The window options need a parse of their own, because --frames is refused together with
    // --headless, as the table of refused lines shows.
    auto w =
        Options::parse(Args{"--window-size", "360x640", "--frames=5", "--window-screenshot", "w.png"}, error);
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->windowWidth, 360);
    EXPECT_EQ(w->windowHeight, 640);
    EXPECT_EQ(w->frames, 5);
    EXPECT_EQ(w->windowScreenshot, "w.png");
}

// --headless without --script is refused on its own, so success here shows that --help skips the
// check across options.
TEST(Options, HelpWinsOverEverythingElse) {
    std::string error;
    auto o = Options::parse(Args{"--headless", "--help"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->help);
    EXPECT_NE(Options::usage("tinkerhaus").find("--profile"), std::string::npos);
    EXPECT_EQ(Options::usage("tinkerhaus").find("--window-screenshot"), std::string::npos)
        << "test hooks stay hidden";
}

TEST(Options, RefusesMalformedCommandLinesWithAClearMessage) {
    struct Case {
        Args args;
        std::string message;
    };
    // Limits are tried just past their edge, as with 10000001 frames against a top of 10000000,
    // and with more digits than a 64-bit integer holds. A quoted argument keeps its first 80
    // characters and then gets three dots, which the megabyte of nines shows.
    const std::vector<Case> cases = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"game.swf"}, "unexpected argument 'game.swf'"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script", "s.txt"}, "--script runs only headless"},
        {{"--headless", "--script"}, "option --script needs a value"},
        {{"--profile", "symbian"}, "unknown profile 'symbian'"},
        {{"--screen", "1080"}, "expects WIDTHxHEIGHT"},
        {{"--screen", "0x100"}, "expects WIDTHxHEIGHT"},
        {{"--screen", "10x-5"}, "expects WIDTHxHEIGHT"},
        {{"--screen", "100x100x3"}, "expects WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed expects a non-negative integer, got '-1'"},
        {{"--seed", "12ab"}, "--seed expects a non-negative integer"},
        {{"--seed", "99999999999999999999999"}, "--seed expects a non-negative integer"},
        {{"--verbose=yes"}, "option --verbose takes no value"},
        {{"--frames", "0"}, "--frames expects a positive integer"},
        {{"--headless", "--script", "s", "--frames", "3"}, "are for the window"},
        {{"--headless", "--script", "s", "--window-play", "1_1"}, "are for the window"},
        {{"--window-play", "1-1"}, "--window-play expects W_S"},
        {{"--storage="}, "--storage needs a folder name"},
        {{"--frames", "10000001"}, "--frames expects a positive integer up to 10000000, got '10000001'"},
        {{"--frames=1000000000"}, "--frames expects a positive integer up to 10000000"},
        // Arguments in messages: control bytes escaped, long ones cut.
        {{"--full\x1b[2Jscreen"}, "unknown option '--full\\x1b[2Jscreen'"},
        {{"game\nswf"}, "unexpected argument 'game\\nswf'"},
        {{"--seed", std::string(1 << 20, '9') + "x"},
         "non-negative integer, got '" + std::string(80, '9') + "...'"},
        {{"--profile", std::string(100, 'p')}, "unknown profile '" + std::string(80, 'p') + "...' (expected"},
        {{"--server", "bad\r\nhost"}, "got 'bad\\r\\nhost'"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = Options::parse(c.args, error);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // One argument is over a megabyte long, so a failing case prints only the first 200
        // characters of its command line.
        EXPECT_FALSE(o) << joined.substr(0, 200);
        EXPECT_NE(error.find(c.message), std::string::npos) << joined.substr(0, 200) << "-> " << error;
        EXPECT_LT(error.size(), 200u);
    }
    EXPECT_EQ(Options::kUsageError, 2);
}

TEST(Options, StorageFolderFollowsXdgThenHome) {
    std::string error;
    auto o = Options::parse(Args{}, error);
    ASSERT_TRUE(o);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    std::string savedXdg = oldXdg ? oldXdg : "";
    // The options were parsed before this change, so finding the new folder shows that the
    // environment is read when the folder is asked for, not at parse time.
    setenv("XDG_DATA_HOME", "/data/x", 1);
    EXPECT_EQ(o->resolvedStorageDir("tinkerhaus"), "/data/x/tinkerhaus");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/u", 1);
    EXPECT_EQ(o->resolvedStorageDir("tinkerhaus"),
              std::string(std::getenv("HOME")) + "/.local/share/tinkerhaus");
    // When the variable was not set at first, the unsetenv above has already left it as it was.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
}  // namespace platform

// The tinkerhaus executable's command line and headless sessions, run as a separate process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "RunProcess.h"
#include "TempDir.h"

namespace platform {
namespace {

// All runs of a test share one folder. Each run overwrites the captured output files there, but
// earlier results stay valid because they hold the text itself.
class Cli : public ::testing::Test {
  protected:
    // Skipping here keeps the test body from running with an empty program name.
    void SetUp() override {
        binary = binaryPath();
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    // Takes the arguments by value so the executable can be put in front as the program to start.
    // No shell is involved, so paths and odd characters need no quoting.
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), binary);
        return runProcess(args, dir);
    }
    std::string binary;
    TempDir dir;
};

// Status 2 marks a refused command line; a crash or a failed start would give -1 instead. Errors
// go to standard error, while requested help goes to standard output with status 0.
TEST_F(Cli, MalformedCommandLinesExitWithStatusTwo) {
    auto r = run({"--frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option '--frobnicate'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos);
    EXPECT_EQ(run({"--screen", "wide"}).status, 2);
    EXPECT_EQ(run({"--headless"}).status, 2);

    auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tinkerhaus"), std::string::npos);
}

TEST_F(Cli, ABadScriptIsRefusedWithItsLineBeforeAnythingRuns) {
    std::string shot = dir.file("never.png");
    std::string script = dir.write("script.txt", "screenshot " + shot + "\nframes 3\ntapp 1 2\n");
    auto r = run({"--headless", "--script", script});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(script + ":3: unknown command 'tapp'"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot)) << "nothing ran";

    auto missing = run({"--headless", "--script", dir.file("absent.txt")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read script"), std::string::npos);
}

TEST_F(Cli, AFolderAsAFileARepeatedSettingAndAnImpossibleNumberAreRefused) {
    std::string script = dir.write("ok.txt", "frames 1\n");
    std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    std::string twice = dir.write("twice.conf", "# mine\ndomain = 127.0.0.1:1\n\ndomain = 127.0.0.1:2\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are matched as substrings, so some cases give only the tail of the path. 1e308
    // still fits a double, so it takes the upper limit to refuse it: 100 years of 365.25 days of
    // 86400 seconds make 3155760000. The last script holds real control bytes, which the message
    // must show as readable text.
    const std::vector<Case> cases = {
        {{"--headless", "--script", folder},
         "tinkerhaus: cannot read script '" + folder + "': it is a folder"},
        {{"--headless", "--script", script, "--config", folder},
         "tinkerhaus: cannot read the configuration file '" + folder + "': it is a folder"},
        {{"--headless", "--script", script, "--config", twice},
         "tinkerhaus: " + twice + ":4: 'domain' is set again (first on line 2)"},
        {{"--headless", "--script", dir.write("big.txt", "frames 2\nadvance-clock 1e308\n")},
         ":2: 'advance-clock': SECONDS must be at most 3155760000 (100 years), got '1e308'"},
        {{"--headless", "--script", dir.write("esc.txt", "frames 1\n\x1b]0;title\x07 1\n")},
         "esc.txt:2: unknown command '\\x1b]0;title\\x07'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto args = c.args;
        // The storage folder would be created inside the temporary folder, so its absence shows
        // the refusal came before the game started.
        args.insert(args.end(), {"--storage", dir.file("storage")});
        auto r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A raw escape byte in the message could control the terminal that prints it.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.file("storage"))) << "the game did not start";
    }
}

TEST_F(Cli, HeadlessSessionTapsAndSavesAScreenshotAndTree) {
    std::string shot = dir.file("shot.png"), tree = dir.file("tree.json");
    // The game's splash is up for its first 1.5 s; a tap on it does nothing.
    std::string script = dir.write(
        "s.txt", "frames 3\ntap 320 560\nscreenshot " + shot + "\ndump-tree " + tree + "\nexit\nframes 10\n");
    // The session ends at the script's exit command, and the picture must have exactly the size
    // given as the screen.
    auto r = run({"--headless", "--script", script, "--screen", "300x600", "--storage", dir.file("storage")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("exited with code 0"), std::string::npos) << r.out;
    Png png = readPng(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(cairo_image_surface_get_width(png.get()), 300);
    EXPECT_EQ(cairo_image_surface_get_height(png.get()), 600);
    // The visible area grows beyond the design: even the corners are the cream background.
    EXPECT_EQ(pngPixel(png.get(), 0, 0), 0xFFFFF4E0u);
    auto j = nlohmann::json::parse(TempDir::read(tree));
    bool splash = false;
    // A std::function, because the lambda has to call itself by name. Nodes without a class count
    // as an empty one, and nodes without children end the descent.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
        if (n.value("class", "") == "zw_splash") splash = true;
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c);
    };
    walk(j);
    EXPECT_TRUE(splash) << j.dump(1);
}

}  // namespace
}  // namespace platform

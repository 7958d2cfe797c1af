// The tinkerhaus executable's command line and headless sessions, run as a separate process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "RunProcess.h"
#include "TempDir.h"

namespace platform {
namespace {

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        binary = binaryPath();
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), binary);
        return runProcess(args, dir);
    }
    std::string binary;
    TempDir dir;
};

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

TEST_F(Cli, HeadlessSessionTapsAndSavesAScreenshotAndTree) {
    std::string shot = dir.file("shot.png"), tree = dir.file("tree.json");
    // The game's splash is up for its first 1.5 s; a tap on it does nothing.
    std::string script = dir.write(
        "s.txt", "frames 3\ntap 320 560\nscreenshot " + shot + "\ndump-tree " + tree + "\nexit\nframes 10\n");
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

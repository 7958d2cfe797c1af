// The executable's scripted runs, played as a script writer plays them: the game is started with a
// script, the display list is dumped with dump-tree, the drags are found in the dump (tray parts
// `parts_k`, slot graphics `ans_k`, the tray's window), and the next run replays the script with
// the new commands added (a headless run on its virtual clock replays alike). The first room's
// stages are opened with `play W S`, assembled part by part and cleared through the clear pop-up's
// close button, each from a new launch on the folder the last clear left; dump-save then shows each
// one cleared with its placements, and the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/GameSession.h"
#include "e2e/StagePlan.h"
#include "platform_app/RunProcess.h"

namespace e2e {
namespace {

using nlohmann::json;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};
Box boxOf(const json& node) {
    const auto& b = node["bounds"];
    return {b["x"].get<double>(), b["y"].get<double>(), b["width"].get<double>(), b["height"].get<double>()};
}

// Nodes of the dump: by name or symbol, depth first; whether they and every node above are visible.
struct Found {
    const json* node = nullptr;
    bool shown = false;
};
Found find(const json& at, const std::function<bool(const json&)>& match, bool shownSoFar = true) {
    const bool shown = shownSoFar && at.value("visible", true);
    if (match(at)) return {&at, shown};
    if (at.contains("children"))
        for (const auto& c : at["children"])
            if (auto f = find(c, match, shown); f.node) return f;
    return {};
}
Found named(const json& at, const std::string& name) {
    return find(at, [&](const json& n) { return n.value("name", "") == name; });
}
Found ofClass(const json& at, const std::string& c) {
    return find(at, [&](const json& n) { return n.value("class", "") == c; });
}
Found symbol(const json& at, const std::string& s) {
    return find(at, [&](const json& n) { return n.value("symbol", "") == s; });
}
// A direct child by name, shown when its parent was.
Found childOf(const Found& parent, const std::string& name) {
    if (!parent.node || !parent.node->contains("children")) return {};
    for (const auto& c : (*parent.node)["children"])
        if (c.value("name", "") == name) return {&c, parent.shown && c.value("visible", true)};
    return {};
}

// A script that grows by what the last dump showed, replayed from a launch on a checkpoint of the
// storage folder (the folder as the last committed run left it).
class ScriptedGame {
  public:
    static constexpr const char* kLaunch = "frames 200\n";  // the splash, the title and its automatic start

    ScriptedGame() : script_(kLaunch) { std::filesystem::create_directories(dir_.file("checkpoint")); }

    void add(const std::string& lines) { script_ += lines; }
    // Runs the script on a copy of the checkpoint, dumping the display list (and the save) at its end;
    // false with a message when the run fails.
    bool run(json& tree, json* save = nullptr) {
        std::filesystem::remove_all(dir_.file("storage"));
        std::filesystem::copy(dir_.file("checkpoint"), dir_.file("storage"),
                              std::filesystem::copy_options::recursive);
        std::string text = script_ + "dump-tree " + dir_.file("tree.json") + "\n";
        if (save) text += "dump-save " + dir_.file("save.json") + "\n";
        const auto path = dir_.write("script.txt", text);
        auto r = platform::runProcess(
            {platform::binaryPath(), "--headless", "--script", path, "--storage", dir_.file("storage")},
            dir_);
        ++runs;
        if (r.status != 0) {
            error = "the run ended with status " + std::to_string(r.status) + ": " + r.err;
            return false;
        }
        tree = json::parse(platform::TempDir::read(dir_.file("tree.json")));
        if (save) *save = json::parse(platform::TempDir::read(dir_.file("save.json")));
        return true;
    }
    // What the last run left in the folder becomes the start of the next runs, which begin with a
    // new launch.
    void commit() {
        std::filesystem::remove_all(dir_.file("checkpoint"));
        std::filesystem::copy(dir_.file("storage"), dir_.file("checkpoint"),
                              std::filesystem::copy_options::recursive);
        script_ = kLaunch;
    }

    std::string error;
    int runs = 0;

  private:
    platform::TempDir dir_;
    std::string script_;
};

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

// The commands that take tray part `from` and carry it so that it rests over the slot at `to`: a
// press, three moves up (the third, after 70 ms, picks the part up), moves to the slot's middle plus
// the lift (the held part floats that far above the finger) until the easing has converged, and the
// release.
std::string carry(const Box& from, const Box& to, double imageHeight) {
    std::string s = "down " + num(from.cx()) + " " + num(from.cy()) + "\n";
    for (int i = 1; i <= 3; ++i) s += "move " + num(from.cx()) + " " + num(from.cy() - 10 * i) + "\n";
    const double lift = std::max(120.0, 0.8 * imageHeight);
    const std::string at = num(to.cx()) + " " + num(to.cy() + lift);
    for (int i = 0; i < 40; ++i) s += "move " + at + "\n";
    return s + "up " + at + "\nframes 30\n";
}

TEST(HarnessPlay, FirstRoomAssembledFromDumpTreeAndCleared) {
    if (platform::binaryPath().empty()) GTEST_SKIP() << "TH_BINARY is not set";
    ScriptedGame game;
    json tree, save;
    // The first room; its first stage in the sanitizer build.
    const int lastStage = fullRuns() ? 5 : 1;
    for (const StageInfo& info : stageTable()) {
        if (info.number > lastStage) break;
        const std::string key = std::to_string(info.world) + "_" + std::to_string(info.stage);
        game.add("play " + std::to_string(info.world) + " " + std::to_string(info.stage) + "\nframes 120\n");
        StagePlan plan(stageRules(info.world, info.stage));
        while (!plan.complete()) {
            ASSERT_TRUE(game.run(tree)) << game.error;
            const Found scene = ofClass(tree, "GameScene");
            ASSERT_TRUE(scene.node) << key << ": no play scene in the dump";
            const Found outline = symbol(*scene.node, "anser_" + key);
            const Found strip = symbol(*scene.node, "runner_" + key);
            const Found window = named(*scene.node, "mask_smc");
            ASSERT_TRUE(outline.node && strip.node && window.node) << key;
            // The dump agrees with what has been placed.
            const Found counter = named(*scene.node, "nokori_txt");
            ASSERT_EQ((*counter.node)["text"],
                      std::to_string(plan.order().size()) + "/" + std::to_string(info.parts));
            for (int k = 1; k <= info.parts; ++k)
                ASSERT_EQ(childOf(outline, "ans_" + std::to_string(k)).shown, plan.filled().contains(k))
                    << key << " slot " << k;
            // Every placement whose part lies in the tray's window, in the hint's order; a part outside
            // it is scrolled in with a horizontal drag, and the next run looks again.
            const Box tray = boxOf(*window.node);
            bool added = false;
            while (!plan.complete()) {
                const Move m = plan.hintMove();
                const Box part = boxOf(*childOf(strip, "parts_" + std::to_string(m.part)).node);
                if (part.cx() < tray.x + 70 || part.cx() > tray.x + tray.w - 70) {
                    if (!added) {
                        const double dx = std::clamp(tray.cx() - part.cx(), -tray.w + 80, tray.w - 80);
                        game.add("drag " + num(tray.cx() - dx / 2) + " " + num(part.cy()) + " " +
                                 num(tray.cx() + dx / 2) + " " + num(part.cy()) + " 12\nframes 60\n");
                    }
                    break;
                }
                const Box slot = boxOf(*childOf(outline, "ans_" + std::to_string(m.slot)).node);
                const Box image =
                    boxOf(*childOf(outline, "ans_" + std::to_string(plan.rules().imagePart(m.part))).node);
                game.add(carry(part, slot, image.h));
                plan.apply(m);
                added = true;
            }
        }
        // The clear: its pop-up's close button once it has come in (after the banner's three
        // seconds), and the interstitial that may follow, closed with its own button.
        game.add("frames 300\n");
        ASSERT_TRUE(game.run(tree)) << game.error;
        const Found close = named(tree, "closeBtn");
        ASSERT_TRUE(close.node && close.shown) << key << ": no clear pop-up";
        const Found button = childOf(childOf(close, "_anim"), "_btn");
        ASSERT_TRUE(button.node) << key;
        const Box b = boxOf(*button.node);
        game.add("tap " + num(b.cx()) + " " + num(b.cy()) + "\nframes 20\n");
        ASSERT_TRUE(game.run(tree)) << game.error;
        if (const Found ad = named(tree, "simInterstitial"); ad.node && ad.shown) {
            const Box c = boxOf(*childOf(ad, "close").node);
            game.add("tap " + num(c.cx()) + " " + num(c.cy()) + "\n");
        }
        game.add("frames 150\n");
        // The clear is stored: the next stage starts from a new launch on this folder.
        ASSERT_TRUE(game.run(tree)) << game.error;
        ASSERT_TRUE(ofClass(tree, "SelectScene").node) << key << ": not back on the selection screen";
        game.commit();
    }
    ASSERT_TRUE(game.run(tree, &save)) << game.error;
    KeyBook book;
    for (const StageInfo& info : stageTable()) {
        if (info.number > lastStage) break;
        const std::string key = std::to_string(info.world) + "_" + std::to_string(info.stage);
        EXPECT_EQ(save["clear_data"][info.world][info.stage], 3) << key;
        EXPECT_EQ(save["back_data"][info.world][info.stage][0], info.parts) << key;
        book.clear(info);  // `play` unlocks without a key
    }
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(save["kagi_su"][k], book.keys[std::size_t(k)]) << "kind " << k;
    // A run per tray scroll and per clear step, not per part.
    EXPECT_LT(game.runs, 60);
}

}  // namespace
}  // namespace e2e

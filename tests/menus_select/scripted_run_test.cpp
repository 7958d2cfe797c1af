// A scripted run of the built executable through the real screens, as a player would go: the title,
// the stage selection, stage 1_1 unlocked with the first key and played to its clear, back on the
// selection screen with the object dropping into the house, stage 1_2 unlocked with the key that
// clear earned, played and cleared. Positions come from `dump-tree`; each step replays the script so
// far in a fresh run (the runs are deterministic) and adds what the tree of that moment calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"
#include "support/BuildOrder.h"

namespace {

using nlohmann::json;
using platform::TempDir;

struct Box {
    double x = 0, y = 0, top = 0, height = 0;  // centre, top edge and height in design coordinates
    bool visible = false;
    bool found = false;
};

Box boxOf(const json& n) {
    const json& b = n["bounds"];
    Box out;
    out.x = b["x"].get<double>() + b["width"].get<double>() / 2;
    out.y = b["y"].get<double>() + b["height"].get<double>() / 2;
    out.top = b["y"].get<double>();
    out.height = b["height"].get<double>();
    out.visible = n.value("visible", false);
    out.found = true;
    return out;
}

// The first node (depth first) that satisfies `pred`, or null.
const json* findNode(const json& n, const std::function<bool(const json&)>& pred) {
    if (pred(n)) return &n;
    if (n.contains("children"))
        for (const auto& c : n["children"])
            if (const json* f = findNode(c, pred)) return f;
    return nullptr;
}

// The object reached from the first node named `path[0]` (or of class `path[0]` when it starts
// with '@') through the named children that follow.
Box find(const json& tree, const std::vector<std::string>& path) {
    const json* at = findNode(tree, [&](const json& n) {
        return path[0][0] == '@' ? n.value("class", "") == path[0].substr(1) : n.value("name", "") == path[0];
    });
    for (std::size_t i = 1; at && i < path.size(); ++i)
        at = findNode(*at, [&](const json& n) { return n.value("name", "") == path[i]; });
    return at ? boxOf(*at) : Box{};
}

class SelectScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        binary = platform::binaryPath();
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    void run(const std::string& tail = "") {
        const std::string n = std::to_string(++runs);
        const std::string file = dir.write("script-" + n + ".txt", script + tail);
        auto r = platform::runProcess(
            {binary, "--headless", "--script", file, "--storage", dir.file("storage-" + n)}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    json readJson(const std::string& path) {
        std::ifstream in(path);
        return json::parse(in, nullptr, false);
    }
    json tree() {
        const std::string path = dir.file("tree-" + std::to_string(runs + 1) + ".json");
        run("dump-tree " + path + "\n");
        return readJson(path);
    }
    // The save record and the display list at the end of the script so far (one run).
    json save(json* treeToo = nullptr) {
        const std::string n = std::to_string(runs + 1);
        const std::string savePath = dir.file("save-" + n + ".json"),
                          treePath = dir.file("tree-" + n + ".json");
        run("dump-save " + savePath + "\ndump-tree " + treePath + "\n");
        if (treeToo) *treeToo = readJson(treePath);
        return readJson(savePath);
    }
    void tapAt(double x, double y, int settle) {
        std::ostringstream s;
        s << "down " << x << " " << y << "\nframes 3\nup " << x << " " << y << "\nframes " << settle << "\n";
        script += s.str();
    }
    // A tap on the stage's box; then, once the unlock pop-up rests, on its yes button; then the
    // frames of the unlock animation, the cover fade and the play scene's arrival.
    void unlockWithKey(int w, int s) {
        const Box box = find(tree(), {"btn_" + std::to_string(w) + "_" + std::to_string(s), "hako_mc"});
        ASSERT_TRUE(box.found && box.visible);
        tapAt(box.x, box.y, 40);
        const Box yes = find(tree(), {"@KaihoPop", "s5", "_btn"});
        ASSERT_TRUE(yes.found && yes.visible) << "the unlock pop-up rests with its yes button";
        tapAt(yes.x, yes.y, 420);
    }
    // Carries every tray part of the open stage to its slot in build order (scrolling the tray to
    // bring a part into view), then lets the clear sequence run. A placed part leaves its place in
    // the tray empty, so the tray is looked at again only after a scroll.
    void clearStage(int w, int s) {
        json t = tree();
        for (int p : buildOrder(w, s)) {
            Box part = find(t, {"parts_" + std::to_string(p)});
            for (int i = 0; i < 6 && (part.x < 60 || part.x > 580); ++i) {
                const double dx = std::clamp(320 - part.x, -400.0, 400.0), y = part.y + 45;
                std::ostringstream sc;
                sc << "drag " << 320 - dx / 2 << " " << y << " " << 320 + dx / 2 << " " << y
                   << " 12\nframes 60\n";
                script += sc.str();
                t = tree();
                part = find(t, {"parts_" + std::to_string(p)});
            }
            const Box slot = find(t, {"ans_" + std::to_string(p)});
            ASSERT_TRUE(part.found && part.visible && slot.found) << p;
            const double lift = std::max(120.0, 0.8 * slot.height);
            std::ostringstream c;
            c << "down " << part.x << " " << part.y << "\nframes 11\n";
            for (int i = 0; i < 20; ++i) c << "move " << slot.x << " " << slot.y + lift << "\n";
            c << "up " << slot.x << " " << slot.y + lift << "\nframes 25\n";
            script += c.str();
        }
        script += "frames 300\n";
    }
    // Close on the clear pop-up (pressed at its centre, on its label, as a player does), the interstitial
    // closed, and the frames until the selection screen has faded in.
    void closeClearPopUp() {
        const Box close = find(tree(), {"@ClearPop", "closeBtn"});
        ASSERT_TRUE(close.found && close.visible);
        tapAt(close.x, close.y, 30);
        script += "sdk-interstitial-close\nframes 200\n";
    }

    std::string binary;
    TempDir dir;
    std::string script;
    int runs = 0;
};

TEST_F(SelectScriptedRun, FromTheTitleTwoStagesAreUnlockedPlayedAndCleared) {
    script = "frames 200\ntap 320 800\nframes 150\n";  // the title's start, the selection's fade-in
    ASSERT_TRUE(find(tree(), {"@SelectScene"}).found);

    unlockWithKey(1, 1);
    json t;
    json r = save(&t);
    EXPECT_EQ(r["clear_data"][1][1].get<int>(), 0) << "unlocked and saved";
    EXPECT_EQ(r["kagi_su"][1].get<int>(), 0) << "the first copper key spent";
    ASSERT_TRUE(find(t, {"@GameScene"}).found);

    clearStage(1, 1);
    r = save();
    EXPECT_EQ(r["clear_data"][1][1].get<int>(), 3);
    EXPECT_EQ(r["kagi_su"][1].get<int>(), 1) << "1_1 earns a copper key";
    EXPECT_EQ(r["clear_world"].get<int>(), 1);
    EXPECT_EQ(r["clear_stage"].get<int>(), 1);

    closeClearPopUp();
    const Box placement = find(tree(), {"@HaitiAnime"});
    EXPECT_TRUE(placement.found && placement.visible) << "back on the selection screen, the object drops in";
    script += "frames 150\n";  // the placement clip runs out
    // Every step replays the whole script in a new run; the sanitizer build, several times slower,
    // stops after the first stage (the end-to-end play-through covers the rest in-process).
#if defined(__SANITIZE_ADDRESS__)
    return;
#endif

    unlockWithKey(1, 2);
    clearStage(1, 2);
    closeClearPopUp();

    r = save(&t);
    ASSERT_TRUE(find(t, {"@SelectScene"}).found);
    EXPECT_EQ(r["clear_data"][1][1].get<int>(), 3);
    EXPECT_EQ(r["clear_data"][1][2].get<int>(), 3);
    EXPECT_EQ(r["clear_data"][1][3].get<int>(), 100);
    // Both stages open with a copper key (kind 1) and earn one: one key of each kind, as at first.
    EXPECT_EQ(r["kagi_su"][1].get<int>(), 1);
    EXPECT_EQ(r["kagi_su"][2].get<int>(), 1);
    EXPECT_EQ(r["kagi_su"][3].get<int>(), 1);
    EXPECT_EQ(r["clear_star"].get<int>(), 2) << "two stages of difficulty 1";
}

}  // namespace

// Scripted runs of the built executable, played as a player would: `play W S` opens the stage, the
// positions of the tray parts and the slots come from `dump-tree`, parts are carried by pointer
// moves (and the tray scrolled to bring a part into view), and the result is read from
// `dump-save`. Each step replays the script so far in a fresh run (the runs are deterministic) and
// adds to it what the tree of that moment calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"
#include "support/BuildOrder.h"

namespace {

using nlohmann::json;
using platform::TempDir;

struct Box {
    double x = 0, y = 0;  // centre, design coordinates
    double height = 0;
    bool visible = false;
};

// Every named object of interest in a dump-tree file: tray parts, slot graphics, parts in hand.
std::map<std::string, Box> objects(const std::string& path) {
    std::map<std::string, Box> out;
    std::ifstream in(path);
    json tree = json::parse(in, nullptr, false);
    std::function<void(const json&)> walk = [&](const json& n) {
        const std::string name = n.value("name", "");
        if (name.rfind("parts_", 0) == 0 || name.rfind("ans_", 0) == 0 || name.rfind("catch_", 0) == 0) {
            const json& b = n["bounds"];
            out[name] = {b["x"].get<double>() + b["width"].get<double>() / 2,
                         b["y"].get<double>() + b["height"].get<double>() / 2, b["height"].get<double>(),
                         n.value("visible", false)};
        }
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c);
    };
    if (!tree.is_discarded()) walk(tree);
    return out;
}

class ScriptedRun : public ::testing::Test {
  protected:
    void SetUp() override {
        binary = platform::binaryPath();
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    // Runs the script with `tail` added, in a fresh storage folder; returns the exit status.
    int run(const std::string& tail = "") {
        const std::string n = std::to_string(++runs);
        const std::string file = dir.write("script-" + n + ".txt", script + tail);
        auto r = platform::runProcess(
            {binary, "--headless", "--script", file, "--storage", dir.file("storage-" + n)}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status;
    }
    // The objects at the end of the script so far.
    std::map<std::string, Box> tree() {
        const std::string path = dir.file("tree-" + std::to_string(runs + 1) + ".json");
        run("dump-tree " + path + "\n");
        return objects(path);
    }
    // The save record after a suspension (which saves the stage's progress).
    json save() {
        const std::string path = dir.file("save-" + std::to_string(runs + 1) + ".json");
        run("deactivate\nactivate\ndump-save " + path + "\n");
        std::ifstream in(path);
        return json::parse(in, nullptr, false);
    }
    void open(int w, int s) {
        script = "frames 100\nplay " + std::to_string(w) + " " + std::to_string(s) + "\nframes 120\n";
    }
    // Carries tray part p to slot k: press on it, hold 300 ms, move the finger to the point the lift
    // above the slot until the part is there, let go. `offset` moves the drop point.
    void carry(const std::map<std::string, Box>& t, int p, int k, double offset = 0) {
        const Box& part = t.at("parts_" + std::to_string(p));
        const Box& slot = t.at("ans_" + std::to_string(k));
        const double lift = std::max(120.0, 0.8 * slot.height);
        std::ostringstream s;
        s << "down " << part.x << " " << part.y << "\nframes 11\n";
        for (int i = 0; i < 20; ++i) s << "move " << slot.x + offset << " " << slot.y + offset + lift << "\n";
        s << "up " << slot.x + offset << " " << slot.y + offset + lift << "\n";
        script += s.str();
    }
    // Brings tray part p into view by dragging the tray across (horizontally, from the band between
    // parts), and lets it come to rest. False when it already is in view.
    bool scrollTo(const std::map<std::string, Box>& t, int p) {
        const Box& part = t.at("parts_" + std::to_string(p));
        if (part.x >= 60 && part.x <= 580) return false;
        const double dx = std::clamp(320 - part.x, -400.0, 400.0);
        const double y = part.y + 45;  // the band's lower edge, below the parts' centre line
        std::ostringstream s;
        s << "drag " << 320 - dx / 2 << " " << y << " " << 320 + dx / 2 << " " << y << " 12\nframes 60\n";
        script += s.str();
        return true;
    }
    // Places every part of the open stage in build order.
    void placeAll(const std::vector<int>& order) {
        for (int p : order) {
            auto t = tree();
            for (int i = 0; i < 6 && scrollTo(t, p); ++i) t = tree();
            carry(t, p, p);
            script += "frames 25\n";
        }
    }

    std::string binary;
    TempDir dir;
    std::string script;
    int runs = 0;
};

TEST_F(ScriptedRun, EveryPartOfStage1_1DraggedToItsSlot) {
    open(1, 1);
    const auto order = buildOrder(1, 1);
    ASSERT_EQ(order.size(), 7u);
    // A part let go far from its slot goes back to the tray.
    {
        auto t = tree();
        carry(t, order[0], order[0], -250);
        script += "frames 40\n";
        auto after = tree();
        EXPECT_TRUE(after.at("parts_" + std::to_string(order[0])).visible);
        EXPECT_EQ(save()["back_data"][1][1][0].get<int>(), 0);
    }
    const int keys = save()["kagi_su"][1].get<int>();
    placeAll(order);
    auto record = save();
    EXPECT_EQ(record["back_data"][1][1][0].get<int>(), 7);
    for (int p = 1; p <= 7; ++p) EXPECT_EQ(record["chudan_data"][1][1][p].get<int>(), p);
    EXPECT_EQ(record["clear_data"][1][1].get<int>(), 3);
    // The first clear earns one key of the kind in column 8 of 1_1's row: kind 1.
    EXPECT_EQ(record["kagi_su"][1].get<int>(), keys + 1);
    auto t = tree();
    for (int k = 1; k <= 7; ++k) EXPECT_FALSE(t.at("parts_" + std::to_string(k)).visible);
    // Played again from an empty tray and cleared again: no further key.
    script += "frames 200\nplay 1 1\nframes 120\n";
    EXPECT_EQ(save()["back_data"][1][1][0].get<int>(), 0);
    placeAll(order);
    record = save();
    EXPECT_EQ(record["back_data"][1][1][0].get<int>(), 7);
    EXPECT_EQ(record["clear_data"][1][1].get<int>(), 3);
    EXPECT_EQ(record["kagi_su"][1].get<int>(), keys + 1);
}

// Stage 1_3: with the lid (7) on the tank, the gravel (3) is refused by its slot: it flies in,
// bounces back to the tray, and the lid shakes.
TEST_F(ScriptedRun, ARefusedDropBouncesAndItsBlockerShakes) {
    open(1, 3);
    placeAll({1, 2, 7});
    auto rest = tree();
    carry(rest, 3, 3);
    // Watch the next frames: the lid leaves its rest and comes back to it.
    bool shook = false;
    for (int f = 0; f < 14; ++f) {
        auto t = tree();
        const Box& lid = t.at("ans_7");
        if (std::abs(lid.x - rest.at("ans_7").x) >= 1 || std::abs(lid.y - rest.at("ans_7").y) >= 1)
            shook = true;
        script += "frames 1\n";
    }
    EXPECT_TRUE(shook);
    script += "frames 30\n";
    auto t = tree();
    EXPECT_TRUE(t.at("parts_3").visible);
    EXPECT_FALSE(t.at("ans_3").visible);
    EXPECT_DOUBLE_EQ(t.at("ans_7").x, rest.at("ans_7").x);
    auto record = save();
    EXPECT_EQ(record["back_data"][1][3][0].get<int>(), 3);
    EXPECT_EQ(record["chudan_data"][1][3][3].get<int>(), 0);
}

}  // namespace

#pragma once
// A scripted session of the built executable that grows by what the last dump showed: each look
// (`tree`, `save`, `sdk`) replays the script so far in a fresh run on a fresh storage folder (the
// headless runs on their virtual clock are deterministic) with a dump added at its end. Objects are
// found in the `dump-tree` JSON by a path of names (a leading '@' names a class); parts are carried
// from the tray to a slot by pointer moves, the tray scrolled to bring a part into view.
#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"

namespace scripted {

using nlohmann::json;

struct Box {
    double x = 0, y = 0;           // centre, design coordinates
    double width = 0, height = 0;  // bounds
    bool shown = false;            // it and every node above it visible
    bool found = false;
};

inline const json* findNode(const json& n, const std::function<bool(const json&)>& pred) {
    if (pred(n)) return &n;
    if (n.contains("children"))
        for (const auto& c : n["children"])
            if (const json* f = findNode(c, pred)) return f;
    return nullptr;
}

// The object reached from the first node named `path[0]` (of class `path[0]` without its '@' when
// it starts with one) through the named descendants that follow, each found depth first.
inline Box find(const json& tree, const std::vector<std::string>& path) {
    auto matches = [](const json& n, const std::string& step) {
        return step[0] == '@' ? n.value("class", "") == step.substr(1) : n.value("name", "") == step;
    };
    // Depth first with the visibility of the nodes above.
    std::function<Box(const json&, std::size_t, bool)> walk = [&](const json& n, std::size_t i,
                                                                  bool shownAbove) -> Box {
        const bool shown = shownAbove && n.value("visible", true);
        std::size_t next = i;
        if (matches(n, path[i])) {
            if (i + 1 == path.size()) {
                const json& b = n["bounds"];
                Box out;
                out.width = b["width"].get<double>();
                out.height = b["height"].get<double>();
                out.x = b["x"].get<double>() + out.width / 2;
                out.y = b["y"].get<double>() + out.height / 2;
                out.shown = shown;
                out.found = true;
                return out;
            }
            next = i + 1;
        }
        if (n.contains("children"))
            for (const auto& c : n["children"])
                if (Box f = walk(c, next, shown); f.found) return f;
        return {};
    };
    return path.empty() ? Box{} : walk(tree, 0, true);
}

inline json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// One JSON object per line (the dump-sdk format).
inline std::vector<json> readJsonLines(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
    return out;
}

class Session {
  public:
    explicit Session(std::vector<std::string> options = {}) : options_(std::move(options)) {}

    static std::string binary() { return platform::binaryPath(); }

    // Runs the script with `tail` added; false with `error` set when the run fails.
    bool run(const std::string& tail = "") {
        const std::string n = std::to_string(++runs);
        const std::string file = dir_.write("script-" + n + ".txt", script + tail);
        std::vector<std::string> args{binary(), "--headless", "--script",
                                      file,     "--storage",  dir_.file("storage-" + n)};
        args.insert(args.end(), options_.begin(), options_.end());
        auto r = platform::runProcess(args, dir_);
        if (r.status != 0) {
            error = "run " + n + " ended with status " + std::to_string(r.status) + ": " + r.err;
            return false;
        }
        return true;
    }
    // The display list at the end of the script so far (a discarded JSON value when the run failed).
    json tree() {
        const std::string path = dir_.file("tree-" + std::to_string(runs + 1) + ".json");
        if (!run("dump-tree " + path + "\n")) return json(json::value_t::discarded);
        return readJson(path);
    }
    // The save record (and the display list) at the end of the script so far.
    json save(json* treeToo = nullptr) {
        const std::string n = std::to_string(runs + 1);
        const std::string savePath = dir_.file("save-" + n + ".json"),
                          treePath = dir_.file("tree-" + n + ".json");
        if (!run("dump-save " + savePath + "\ndump-tree " + treePath + "\n"))
            return json(json::value_t::discarded);
        if (treeToo) *treeToo = readJson(treePath);
        return readJson(savePath);
    }
    // Every recorded SDK call, status, fault and event at the end of the script so far.
    std::vector<json> sdk() {
        const std::string path = dir_.file("sdk-" + std::to_string(runs + 1) + ".jsonl");
        if (!run("dump-sdk " + path + "\n")) return {};
        return readJsonLines(path);
    }

    void add(const std::string& lines) { script += lines; }
    void frames(int n) { script += "frames " + std::to_string(n) + "\n"; }
    // A press and a release three frames later, then `settle` frames.
    void tap(const Box& b, int settle) {
        std::ostringstream s;
        s << "down " << b.x << " " << b.y << "\nframes 3\nup " << b.x << " " << b.y << "\nframes " << settle
          << "\n";
        script += s.str();
    }

    // Carries tray part `part` of the play scene in `t` to slot `slot`: a press on it, three moves up
    // (the third, after 70 ms, picks it up), moves to the point its lift (0.8 of its image's height,
    // 120 at least) below the slot's middle until the held part rests over the slot, the release.
    // The image is that of slot `imageSlot` (the slot's own when 0). False when either is missing.
    bool carry(const json& t, int part, int slot, int imageSlot = 0) {
        const Box from = find(t, {"parts_" + std::to_string(part)});
        const Box to = find(t, {"ans_" + std::to_string(slot)});
        const Box image = find(t, {"ans_" + std::to_string(imageSlot ? imageSlot : slot)});
        if (!from.found || !from.shown || !to.found || !image.found) return false;
        std::ostringstream s;
        s << "down " << from.x << " " << from.y << "\n";
        for (int i = 1; i <= 3; ++i) s << "move " << from.x << " " << from.y - 10 * i << "\n";
        const double lift = std::max(120.0, 0.8 * image.height);
        for (int i = 0; i < 40; ++i) s << "move " << to.x << " " << to.y + lift << "\n";
        s << "up " << to.x << " " << to.y + lift << "\nframes 30\n";
        script += s.str();
        return true;
    }
    // Scrolls the tray in `t` until part `part` lies well inside its window (a horizontal drag from
    // beside the middle, then the frames until it rests), looking again after each drag; false when
    // it cannot be brought in.
    bool bringIntoTray(json& t, int part) {
        for (int tries = 0; tries < 8 && !t.is_discarded(); ++tries) {
            const Box p = find(t, {"parts_" + std::to_string(part)});
            const Box window = find(t, {"mask_smc"});
            if (!p.found || !window.found) return false;
            const double left = window.x - window.width / 2, right = window.x + window.width / 2;
            if (p.x >= left + 70 && p.x <= right - 70) return true;
            const double dx = std::clamp(window.x - p.x, -window.width + 80, window.width - 80);
            std::ostringstream s;
            s << "drag " << window.x - dx / 2 << " " << p.y << " " << window.x + dx / 2 << " " << p.y
              << " 12\nframes 60\n";
            script += s.str();
            t = tree();
        }
        return false;
    }
    // Places the parts in order, each into its own slot, scrolling the tray where needed. A placed
    // part leaves its place in the tray empty, so the tray is looked at again only after a scroll.
    bool placeAll(const std::vector<int>& parts) {
        json t = tree();
        for (int p : parts)
            if (!bringIntoTray(t, p) || !carry(t, p, p)) return false;
        return true;
    }
    bool place(int part) { return placeAll({part}); }

    std::string script;
    std::string error;
    int runs = 0;

  private:
    platform::TempDir dir_;
    std::vector<std::string> options_;
};

}  // namespace scripted

// Scripted sessions of the tinkerhaus executable at the phone's 1080 x 1920, every frame rendered
// as the window renders it (the harness's frame-times report): per part of a session, the largest,
// the 99th-percentile and the median frame (tick plus render, milliseconds), and the median's
// ratio to the floor (one memcpy of a 1080 x 1920 frame).
//
// - menus: the title (from launch), the fade to the stage selection after a tap on the start
//   button (until its fade-in has run: the screen takes no taps before), the selection at rest, a switch to
//   the next panel, the house view opening, the house view zoomed by a pinch;
// - stage: stage 1_1 opened, one part carried far from its slot (it flies back to the tray), every
//   part carried to its slot, the last one and the clear. The carrying is worked out from
//   dump-tree runs first (where the parts and slots are), as a player would aim.
//
// - session: every screen in one process: the menus session above, back from the house view to
//   the selection, stage 1_1 played to its clear as above, the clear closed (and the advert after
//   it) and back at the selection.
//
// Each session also reports the peak memory of its process (its largest resident set, from the
// kernel's accounting of the child): Memory/<session>.
//
// Each session runs three times; each figure is the median of the three runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kRuns = 3;

std::string executable() {
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "tinkerhaus").string();
}

// A scratch folder for one benchmark process.
const fs::path& scratch() {
    static fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("th-session-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs a headless session of `script` in a fresh storage folder; true when it exits with 0. The
// child's peak resident set (kilobytes) goes to *peakKb when given.
bool runSession(const std::string& script, long* peakKb = nullptr) {
    static int n = 0;
    const std::string id = std::to_string(++n);
    const std::string file = (scratch() / ("script-" + id + ".txt")).string();
    std::ofstream(file) << script;
    std::vector<std::string> args = {executable(), "--headless", "--script",
                                     file,         "--storage",  (scratch() / ("storage-" + id)).string(),
                                     "--screen",   "1080x1920"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    bool started = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    if (!started) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One frame-times report: tick + render per frame, and the scenes seen.
struct Report {
    std::vector<double> frames;
    std::vector<std::string> scenes;
};

Report readReport(const std::string& path) {
    Report r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long frame = 0;
        std::string scene;
        double tick = 0, render = 0;
        if (!(f >> frame >> scene >> tick >> render)) continue;
        r.frames.push_back(tick + render);
        if (std::find(r.scenes.begin(), r.scenes.end(), scene) == r.scenes.end()) r.scenes.push_back(scene);
    }
    return r;
}

// A session: script text in which "@name@" stands for the frame-times report of part `name`.
struct Session {
    std::vector<std::string> parts;
    std::string script;
    std::map<std::string, std::string> expectScene;  // part -> a scene it must show
    // When set, "@save@" is the session's dump-save at its end, which must pass this check.
    std::function<bool(const json&)> saveCheck;
};

struct Stats {
    double max = 0, p99 = 0, median = 0;
    int frames = 0;
    std::string error;
};

// Every part of a session, and the peak memory of its process.
struct Results {
    std::map<std::string, Stats> parts;
    double peakMb = 0;
    std::string error;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

Results measure(const Session& s) {
    std::map<std::string, std::vector<Stats>> runs;
    std::vector<double> peaks;
    Results results;
    auto& out = results.parts;
    if (s.script.empty()) {
        results.error = "the session could not be worked out";
        return results;
    }
    for (int run = 0; run < kRuns; ++run) {
        std::string script = s.script;
        std::map<std::string, std::string> files;
        for (const auto& part : s.parts) {
            files[part] = (scratch() / ("times-" + part + "-" + std::to_string(run) + ".txt")).string();
            const std::string mark = "@" + part + "@";
            for (auto at = script.find(mark); at != std::string::npos; at = script.find(mark))
                script.replace(at, mark.size(), files[part]);
        }
        const std::string save = (scratch() / ("save-" + std::to_string(run) + ".json")).string();
        for (auto at = script.find("@save@"); at != std::string::npos; at = script.find("@save@"))
            script.replace(at, 6, save);
        long peakKb = 0;
        bool ok = runSession(script, &peakKb);
        peaks.push_back(double(peakKb) / 1024);
        if (ok && s.saveCheck) {
            std::ifstream in(save);
            ok = s.saveCheck(json::parse(in, nullptr, false));
        }
        if (!ok) {
            results.error = s.saveCheck ? "the session failed or did not clear" : "the session failed";
            for (const auto& part : s.parts) out[part].error = results.error;
            return results;
        }
        for (const auto& part : s.parts) {
            Report r = readReport(files[part]);
            Stats st;
            st.frames = int(r.frames.size());
            auto want = s.expectScene.find(part);
            if (want != s.expectScene.end() &&
                std::find(r.scenes.begin(), r.scenes.end(), want->second) == r.scenes.end())
                st.error = "never showed " + want->second;
            if (!r.frames.empty()) {
                std::vector<double> v = r.frames;
                std::sort(v.begin(), v.end());
                st.max = v.back();
                st.p99 = v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.99))];
                st.median = v[v.size() / 2];
            }
            runs[part].push_back(st);
        }
    }
    for (const auto& [part, list] : runs) {
        Stats st;
        std::vector<double> maxes, p99s, medians;
        for (const auto& r : list) {
            if (!r.error.empty()) st.error = r.error;
            maxes.push_back(r.max);
            p99s.push_back(r.p99);
            medians.push_back(r.median);
            st.frames = r.frames;
        }
        st.max = median(maxes);
        st.p99 = median(p99s);
        st.median = median(medians);
        out[part] = st;
    }
    results.peakMb = median(peaks);
    return results;
}

// The floor: one memcpy of a 1080 x 1920 frame of 32-bit pixels, median over many.
double floorMs() {
    static double floor = [] {
        std::vector<std::uint32_t> a(1080 * 1920, 0x12345678), b(a.size());
        std::vector<double> t;
        for (int i = 0; i < 200; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            std::memcpy(b.data(), a.data(), a.size() * 4);
            benchmark::DoNotOptimize(b.data());
            t.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::swap(a, b);
        }
        return median(t);
    }();
    return floor;
}

// The menus session's script: title, fade, selection, panel switch, house view, zoom.
std::string menusScript() {
    return "frame-times @title@\nframes 150\n"
           "frame-times @fade_to_selection@\ntap 320 800\nframes 140\n"
           "frame-times @selection@\nframes 60\n"
           "frame-times @panel_switch@\ntap 547 905\nframes 60\n"
           "frame-times @house_view@\ntap 320 151\nframes 150\n"
           "frame-times @house_view_zoomed@\npinch 320 560 120 420 30\nframes 30\npinch 320 560 420 160 "
           "30\nframes 30\n";
}

Session menus() {
    Session s;
    s.parts = {"title", "fade_to_selection", "selection", "panel_switch", "house_view", "house_view_zoomed"};
    s.script = menusScript();
    s.expectScene = {{"title", "TitleScene"},
                     {"selection", "SelectScene"},
                     {"house_view", "ViewScene"},
                     {"house_view_zoomed", "ViewScene"}};
    return s;
}

// Where the tray parts and slots of the open stage are, from a dump-tree of the script so far.
struct Box {
    double x = 0, y = 0, height = 0;
    bool visible = false;
};
std::map<std::string, Box> tree(const std::string& script) {
    static int n = 0;
    const std::string path = (scratch() / ("tree-" + std::to_string(++n) + ".json")).string();
    std::map<std::string, Box> out;
    // The reports of this trial run go to the scratch folder.
    std::string trial = script;
    for (auto at = trial.find('@'); at != std::string::npos; at = trial.find('@')) {
        auto end = trial.find('@', at + 1);
        if (end == std::string::npos) break;
        trial.replace(at, end - at + 1, (scratch() / "trial-times.txt").string());
    }
    if (!runSession(trial + "dump-tree " + path + "\n")) return out;
    std::ifstream in(path);
    json t = json::parse(in, nullptr, false);
    std::function<void(const json&)> walk = [&](const json& o) {
        const std::string name = o.value("name", "");
        if (name.rfind("parts_", 0) == 0 || name.rfind("ans_", 0) == 0 || name == "closeBtn") {
            const json& b = o["bounds"];
            out[name] = {b["x"].get<double>() + b["width"].get<double>() / 2,
                         b["y"].get<double>() + b["height"].get<double>() / 2, b["height"].get<double>(),
                         o.value("visible", false)};
        }
        if (o.contains("children"))
            for (const auto& c : o["children"]) walk(c);
    };
    if (!t.is_discarded()) walk(t);
    return out;
}

// The build order of stage 1_1: its parts by the hint priority of its rule table (column 31).
std::vector<int> buildOrder() {
    std::ifstream in(std::string(TH_SOURCE_DIR) + "/textfile/rinsetu_1.txt");
    std::string line;
    std::vector<std::pair<int, int>> rows;
    while (std::getline(in, line)) {
        if (line.rfind("1_1_", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream cs(line);
        for (std::string c; std::getline(cs, c, '\t');) cells.push_back(c);
        if (cells.size() > 31) rows.push_back({std::stoi(cells[31]), std::stoi(line.substr(4))});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int> order;
    for (const auto& r : rows) order.push_back(r.second);
    return order;
}

// Press on tray part p, hold, move above slot k (offset aside) and let go.
std::string carry(const std::map<std::string, Box>& t, int p, int k, double offset) {
    auto part = t.find("parts_" + std::to_string(p)), slot = t.find("ans_" + std::to_string(k));
    if (part == t.end() || slot == t.end()) return "";
    const double lift = std::max(120.0, 0.8 * slot->second.height);
    const double x = slot->second.x + offset, y = slot->second.y + offset + lift;
    std::ostringstream s;
    s << "down " << part->second.x << " " << part->second.y << "\nframes 11\n";
    for (int i = 0; i < 20; ++i) s << "move " << x << " " << y << "\n";
    s << "up " << x << " " << y << "\n";
    return s.str();
}

// Drags the tray to bring part p into view; "" when it is in view.
std::string scrollTo(const std::map<std::string, Box>& t, int p) {
    auto part = t.find("parts_" + std::to_string(p));
    if (part == t.end() || (part->second.x >= 60 && part->second.x <= 580)) return "";
    const double dx = std::clamp(320 - part->second.x, -400.0, 400.0), y = part->second.y + 45;
    std::ostringstream s;
    s << "drag " << 320 - dx / 2 << " " << y << " " << 320 + dx / 2 << " " << y << " 12\nframes 60\n";
    return s.str();
}

// Carries every part of the stage that `script` has just opened to its slot, from the last part
// on under the frame-times report @clear@; "" when the stage cannot be worked out.
std::string buildStage(const std::string& script) {
    const auto order = buildOrder();
    if (order.empty()) return "";
    std::string steps;
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto t = tree(script + steps);
        for (int k = 0; k < 6; ++k) {
            std::string scroll = scrollTo(t, order[i]);
            if (scroll.empty()) break;
            steps += scroll;
            t = tree(script + steps);
        }
        if (i + 1 == order.size()) steps += "frame-times @clear@\n";
        steps += carry(t, order[i], order[i], 0) + "frames 25\n";
    }
    return steps;
}

// Whether the session's save record holds the clear of stage 1_1.
bool clearedFirstStage(const json& save) {
    const json& c = save["clear_data"];
    return c.is_array() && c.size() > 1 && c[1].is_array() && c[1].size() > 1 && c[1][1].is_number() &&
           c[1][1].get<int>() > 0;
}

Session stage() {
    Session s;
    s.parts = {"stage_open", "flight", "building", "clear"};
    std::string script = "frames 100\nframe-times @stage_open@\nplay 1 1\nframes 120\n";
    const auto order = buildOrder();
    if (order.empty()) return s;
    script += "frame-times @flight@\n";
    script += carry(tree(script), order[0], order[0], -250) + "frames 40\n";
    script += "frame-times @building@\n";
    const std::string build = buildStage(script);
    if (build.empty()) return s;
    s.script = script + build + "frames 200\ndump-save @save@\n";
    s.saveCheck = clearedFirstStage;
    s.expectScene = {{"stage_open", "GameScene"}, {"clear", "GameScene"}};
    return s;
}

// Every screen in one process (for its peak memory): the menus, back to the selection, a stage
// played to its clear, back to the selection.
Session session() {
    Session s;
    s.parts = {"title",
               "fade_to_selection",
               "selection",
               "panel_switch",
               "house_view",
               "house_view_zoomed",
               "house_to_selection",
               "stage_open",
               "building",
               "clear",
               "stage_to_selection"};
    // The house view's back button, then the stage opened from the selection.
    std::string script = menusScript() +
                         "frame-times @house_to_selection@\ntap 100 65\nframes 200\n"
                         "frame-times @stage_open@\nplay 1 1\nframes 120\n"
                         "frame-times @building@\n";
    const std::string build = buildStage(script);
    if (build.empty()) return s;
    script += build + "frames 200\n";
    // The clear pop-up's close button once it is up, the advert that follows closed.
    auto t = tree(script);
    for (int k = 0; k < 8 && !(t.count("closeBtn") && t["closeBtn"].visible); ++k) {
        script += "frames 60\n";
        t = tree(script);
    }
    const auto close = t.find("closeBtn");
    if (close == t.end() || !close->second.visible) return s;
    std::ostringstream leave;
    leave << "frame-times @stage_to_selection@\ntap " << close->second.x << " " << close->second.y
          << "\nframes 60\nsdk-interstitial-close\nframes 150\ndump-save @save@\n";
    s.script = script + leave.str();
    s.saveCheck = clearedFirstStage;
    s.expectScene = {{"title", "TitleScene"},
                     {"house_view", "ViewScene"},
                     {"house_to_selection", "SelectScene"},
                     {"clear", "GameScene"},
                     {"stage_to_selection", "SelectScene"}};
    return s;
}

// With TH_SESSION_SCRIPTS=DIR in the environment, each session's script is also written to
// DIR/<session>.txt, its reports going to DIR/<session>-<part>.txt, to be run by hand (under a heap
// profiler, for instance).
void writeScript(const std::string& name, const Session& s) {
    const char* dir = std::getenv("TH_SESSION_SCRIPTS");
    if (!dir || !*dir || s.script.empty()) return;
    std::string script = s.script;
    for (auto at = script.find('@'); at != std::string::npos; at = script.find('@')) {
        auto end = script.find('@', at + 1);
        if (end == std::string::npos) break;
        const std::string part = script.substr(at + 1, end - at - 1);
        script.replace(at, end - at + 1, (fs::path(dir) / (name + "-" + part + ".txt")).string());
    }
    std::ofstream(fs::path(dir) / (name + ".txt")) << script;
}

const Results& results(const std::string& name) {
    static std::map<std::string, Results> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        Session s = name == "menus" ? menus() : name == "stage" ? stage() : session();
        writeScript(name, s);
        it = cache.emplace(name, measure(s)).first;
    }
    return it->second;
}

void Part(benchmark::State& state, const std::string& session, const std::string& part) {
    const auto& all = results(session).parts;
    for (auto _ : state) benchmark::DoNotOptimize(all.size());
    auto it = all.find(part);
    if (it == all.end() || !it->second.error.empty() || it->second.frames == 0) {
        state.SkipWithError(it == all.end()             ? "no such part"
                            : !it->second.error.empty() ? it->second.error.c_str()
                                                        : "no frames");
        return;
    }
    const Stats& st = it->second;
    state.counters["frames"] = st.frames;
    state.counters["max_ms"] = st.max;
    state.counters["p99_ms"] = st.p99;
    state.counters["median_ms"] = st.median;
    state.counters["floor_ms"] = floorMs();
    state.counters["ratio"] = floorMs() > 0 ? st.median / floorMs() : 0;
}

// The peak resident memory of a session's process, megabytes.
void Memory(benchmark::State& state, const std::string& session) {
    const Results& r = results(session);
    for (auto _ : state) benchmark::DoNotOptimize(r.peakMb);
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    state.counters["peak_MB"] = r.peakMb;
}

#define SESSION_PART(session, part) \
    BENCHMARK_CAPTURE(Part, session##_##part, #session, #part)->Iterations(1)->Unit(benchmark::kMillisecond)

SESSION_PART(menus, title);
SESSION_PART(menus, fade_to_selection);
SESSION_PART(menus, selection);
SESSION_PART(menus, panel_switch);
SESSION_PART(menus, house_view);
SESSION_PART(menus, house_view_zoomed);
SESSION_PART(stage, stage_open);
SESSION_PART(stage, flight);
SESSION_PART(stage, building);
SESSION_PART(stage, clear);
SESSION_PART(session, house_to_selection);
SESSION_PART(session, stage_to_selection);

BENCHMARK_CAPTURE(Memory, menus, "menus")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memory, stage, "stage")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memory, session, "session")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Building one stage's symbols from its drawing: reading and parsing the SVG, rasterising every
// part, its empty-slot shadow and tray image, and making the outline and the tray strip. Sample
// stages one by one, then every drawn stage with the worst median reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/StageBuilder.h"
#include "platform/core/Log.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDocument.h"
#include "platform/library/SvgDrawing.h"

using namespace platform;

namespace {

// Looks up what the play scene asks for first: the outline, the tray strip and every part.
bool buildStage(Library& lib, int world, int stage) {
    std::string key = std::to_string(world) + "_" + std::to_string(stage);
    auto outline = lib.createClip("anser_" + key);
    auto strip = lib.createClip("runner_" + key);
    int parts = strip ? strip->numChildren() - 1 : 0;
    for (int p = 1; p <= parts; ++p)
        benchmark::DoNotOptimize(lib.bitmap("parts_" + key + "_" + std::to_string(p)));
    benchmark::DoNotOptimize(outline);
    return outline && strip;
}

void StageSymbols(benchmark::State& state, int world, int stage) {
    setLogCapture([](const std::string&) {});
    for (auto _ : state) {
        Library lib;  // nothing cached: the stage is built on the first lookup below
        if (!buildStage(lib, world, stage)) state.SkipWithError("stage not drawn");
    }
    setLogCapture({});
}

// Sample stages: 14 parts (1_2), 19 parts (3_5), the most parts (12_5) and the costliest (12_2).
BENCHMARK_CAPTURE(StageSymbols, sneakers_1_2, 1, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(StageSymbols, shower_3_5, 3, 5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(StageSymbols, largest_12_5, 12, 5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK_CAPTURE(StageSymbols, costliest_12_2, 12, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// Every drawn stage, each built once per iteration in a fresh library (loading the library is not
// timed). Reports the worst stage's median (worst_ms, worst_stage = world * 100 + stage) and the
// median of all the stages' medians.
void EveryStage(benchmark::State& state) {
    setLogCapture([](const std::string&) {});
    Library all;
    std::vector<std::pair<int, int>> stages = StageBuilder::of(all).drawnStages();
    std::map<std::pair<int, int>, std::vector<double>> times;
    for (auto _ : state) {
        for (const auto& [w, s] : stages) {
            state.PauseTiming();
            Library lib;
            state.ResumeTiming();
            auto t0 = std::chrono::steady_clock::now();
            if (!buildStage(lib, w, s)) state.SkipWithError("stage not drawn");
            times[{w, s}].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    double worst = 0, worstStage = 0;
    std::vector<double> medians;
    for (const auto& [stage, t] : times) {
        double m = median(t);
        medians.push_back(m);
        if (m > worst) {
            worst = m;
            worstStage = stage.first * 100 + stage.second;
        }
    }
    state.counters["stages"] = double(stages.size());
    state.counters["worst_ms"] = worst;
    state.counters["worst_stage"] = worstStage;
    state.counters["median_ms"] = medians.empty() ? 0 : median(medians);
    setLogCapture({});
}
BENCHMARK(EveryStage)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

// The boxes of one selection panel (rooms 1 to 4, twenty stages) in a fresh library: what a
// panel shown for the first time asks for.
void SelectionPanelBoxes(benchmark::State& state) {
    setLogCapture([](const std::string&) {});
    for (auto _ : state) {
        state.PauseTiming();
        Library lib;
        state.ResumeTiming();
        for (int w = 1; w <= 4; ++w)
            for (int s = 1; s <= 5; ++s) {
                auto box = lib.bitmap("hako_" + std::to_string(w) + "_" + std::to_string(s) + "_1");
                if (!box) state.SkipWithError("no box");
                benchmark::DoNotOptimize(box ? box->getPixel32(0, 0) : 0);
            }
    }
    setLogCapture({});
}
BENCHMARK(SelectionPanelBoxes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->UseRealTime();

// Loading the symbol files and the palette alone (what start-up pays before any lookup).
void LoadLibrary(benchmark::State& state) {
    setLogCapture([](const std::string&) {});
    for (auto _ : state) {
        Library lib;
        benchmark::DoNotOptimize(lib.has("kit_card"));
    }
    setLogCapture({});
}
BENCHMARK(LoadLibrary)->Unit(benchmark::kMillisecond);

// The first hit test of a large drawing (the selection's wallpaper, the house view's shell and a
// floor), in a drawing made afresh (not timed) so that nothing of its mask is kept.
void FirstHitTest(benchmark::State& state, const char* file, const char* id) {
    setLogCapture([](const std::string&) {});
    auto doc = SvgDocument::fromFile(Library::defaultAssetsDir() + "/" + file);
    if (!doc) {
        state.SkipWithError("no drawing");
        setLogCapture({});
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        SvgDrawing drawing(doc, id);
        Rectangle b = drawing.bounds();
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawing.hitTest(b.x + b.width / 2, b.y + b.height / 2));
    }
    setLogCapture({});
}
BENCHMARK_CAPTURE(FirstHitTest, selection_backdrop, "select/scene.svg", "backdrop")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FirstHitTest, house_shell, "view/house.svg", "shell")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FirstHitTest, house_floor, "view/house.svg", "floor_1")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

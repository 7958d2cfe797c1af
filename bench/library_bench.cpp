// Building one stage's symbols from its drawing: reading and parsing the SVG, rasterising every
// part, its empty-slot shadow and tray image, and making the outline and the tray strip.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/library/Library.h"

using namespace platform;

namespace {

void StageSymbols(benchmark::State& state, int world, int stage) {
    setLogCapture([](const std::string&) {});
    std::string key = std::to_string(world) + "_" + std::to_string(stage);
    for (auto _ : state) {
        Library lib;  // nothing cached: the stage is built on the first lookup below
        auto outline = lib.createClip("anser_" + key);
        auto strip = lib.createClip("runner_" + key);
        int parts = strip ? strip->numChildren() - 1 : 0;
        for (int p = 1; p <= parts; ++p)
            benchmark::DoNotOptimize(lib.bitmap("parts_" + key + "_" + std::to_string(p)));
        if (!outline || !strip) state.SkipWithError("stage not drawn");
        benchmark::DoNotOptimize(outline);
    }
    setLogCapture({});
}

// Sample stages: 14 parts (1_2), 19 parts (3_5), and the largest, 41 parts (12_5).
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

}  // namespace

// One frame of the play scene at its heaviest: stage 12_5 (41 parts) at the device's 1080 x 1920,
// the tray full, one part held under the finger and one flying back to the tray, as a tick of the
// game (the scene's frame loop, the tray, the flight) followed by the render into a frame buffer
// as the window does. The floor is one full-screen bitmap drawn into a frame buffer of the same
// size; reported as the median in milliseconds and its ratio to the floor's median.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchGame.h"
#include "ads/AttributionService.h"
#include "ads/VideoRewardsPlus.h"
#include "app/FadePop.h"
#include "app/Main.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/zw_splash.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/input/InputDispatcher.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "play/CatchParts.h"
#include "play/GameScene.h"
#include "save/MyFileObject.h"

using namespace platform;

namespace {

using bench::floorMedianMs;
using bench::kH;
using bench::kW;
using bench::medianMs;
using bench::since;
using bench::Surface;

// The game on a virtual clock with stage 12_5 open in the play scene.
struct Game : bench::Game {
    Game() {
        main->so->data.at("clear_data").at(12).set(5, 0);
        main->NEXT_WORLD = 12;
        main->NEXT_STAGE = 5;
        main->sceneController->toScene(SceneClass::of<GameScene>());
        for (int i = 0; i < 400 && !playing(); ++i) stepper->frame();
    }
    GameScene* scene() const {
        return dynamic_cast<GameScene*>(main->sceneController->getStartScene().get());
    }
    bool playing() const {
        auto* s = scene();
        return s && s->_start_end == 1 && s->fade_pop && s->fade_pop->_is_stat() == 0;
    }
    // Part 2 held under the finger (pressed on it and held past 300 ms).
    void hold() {
        auto p = scene()->trayPosition(2);
        rt->input().pointerDown(p.x, p.y);
        for (int i = 0; i < 12; ++i) stepper->frame();
    }
    // Keeps part 4 flying back to the tray from the top of the screen.
    void keepOneFlying() {
        auto& s = *scene();
        for (const auto& c : s.catch_parts) {
            if (c->stat == CatchParts::kReturning) return;
        }
        for (const auto& c : s.catch_parts) {
            if (c->stat != CatchParts::kIdle) continue;
            c->_start(12, 5, 4, 0);
            c->x = 320;
            c->y = 150;
            s.move_no_arr[4] = 1;
            s.runner_parts[4]->visible = false;
            c->_return(s.trayPosition(4));
            return;
        }
    }
};

void BM_PlayFrame_12_5(benchmark::State& state) {
    Game game;
    if (!game.playing()) {
        state.SkipWithError("the play scene did not come up");
        return;
    }
    game.hold();
    Surface target;
    game.keepOneFlying();
    game.rt->renderer().renderStageInto(game.rt->stage(), target.s, 0);  // warm the caches
    std::vector<double> times;
    int frame = 0;
    for (auto _ : state) {
        game.keepOneFlying();
        auto t0 = std::chrono::steady_clock::now();
        // The finger keeps moving a little, so the held part follows it.
        const double x = 200 + 40 * ((++frame / 15) % 2);
        game.rt->input().pointerMove(x, 600);
        game.stepper->frame();
        game.rt->renderer().renderStageInto(game.rt->stage(), target.s, 0);
        times.push_back(since(t0));
    }
    const double median = medianMs(times), floor = floorMedianMs();
    state.counters["median_ms"] = median;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? median / floor : 0;
}

void BM_FullScreenBitmap_1080x1920(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(kW, kH);
    stage->addChild(std::make_shared<Bitmap>(std::make_shared<BitmapData>(kW, kH, false, 0xFF806040), true));
    Surface target;
    RenderPool pool;
    RasterCache cache(pool);
    Renderer renderer(cache, pool);
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        renderer.renderStageInto(*stage, target.s, 0);
        times.push_back(since(t0));
    }
    state.counters["median_ms"] = medianMs(times);
}

}  // namespace

BENCHMARK(BM_FullScreenBitmap_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayFrame_12_5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One frame of the house view at the device's 1080 x 1920, every stage cleared (sixty finished
// objects), the house open and zoomed to 2 on the living room, as after a tap: the game's tick
// (the scene's loop, the widget, the markers) and the render into a frame buffer as the window does.
// - Still: nothing moves.
// - FinishClip: the centred object plays its finish animation, started again whenever it ends.
// - Opening: zoomed out (0.303, the whole house) while the roof and walls open, again and again.
// Each reports its median in milliseconds and the ratio to one full-screen bitmap draw (the floor)
// at the same size; the target is a median of at most 4 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "ads/AttributionService.h"
#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "app/zw_splash.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "menus/HirakuHako.h"
#include "menus/MyMultiDraggable.h"
#include "menus/ViewScene.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/RasterCache.h"
#include "platform/render/Renderer.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

namespace {

using namespace platform;

using bench::floorMedianMs;
using bench::kH;
using bench::kW;
using bench::medianMs;
using bench::Surface;

// The whole game on a virtual clock, in the house view, every stage cleared.
struct House : bench::Game {
    House() {
        for (int w = 1; w <= 12; ++w)
            for (int s = 1; s <= 5; ++s)
                main->so->data.at("clear_data").at(std::size_t(w)).set(std::size_t(s), 3);
        main->sceneController->toScene(SceneClass::of<ViewScene>(), false);
        for (int i = 0; i < 600 && !openHouse(); ++i) stepper->frame();
        // Zoomed to 2 with the living room's TV at the screen centre.
        auto& w = *scene()->multiDraggable;
        w.scaleX = w.scaleY = 2;
        auto tv = scene()->marker(5, 1);
        const Point p = tv->localToGlobal({0, -100});
        w.x += 320 - p.x;
        w.y += 560 - p.y;
        for (int i = 0; i < 10; ++i) stepper->frame();
    }
    std::shared_ptr<ViewScene> scene() {
        return std::dynamic_pointer_cast<ViewScene>(main->sceneController->getStartScene());
    }
    bool openHouse() {
        auto s = scene();
        return s && s->houseClip()->currentFrame() == ViewScene::kOpenFrame && s->multiDraggable->isStarted();
    }
};

enum class Mode { Still, FinishClip, Opening };

void runFrames(benchmark::State& state, Mode mode) {
    House house;
    if (!house.openHouse()) {
        state.SkipWithError("the house view did not open");
        return;
    }
    auto tv = house.scene()->marker(5, 1);
    auto& houseClip = *house.scene()->houseClip();
    if (mode == Mode::Opening) {
        auto& w = *house.scene()->multiDraggable;
        w.scaleX = w.scaleY = 0.303;
        w.x = w.y = 0;
    }
    Surface target;
    house.rt->renderer().renderStageInto(house.rt->stage(), target.s, 0);  // warm the caches
    std::vector<double> times;
    house.rt->rasterCache().clear();
    house.rt->renderer().renderStageInto(house.rt->stage(), target.s, 0);
    house.rt->renderer().renderStageInto(house.rt->stage(), target.s, 0);
    const auto misses0 = house.rt->rasterCache().misses();
    for (auto _ : state) {
        if (mode == Mode::FinishClip && !tv->_is_anim()) tv->_start();
        if (mode == Mode::Opening && houseClip.currentFrame() == ViewScene::kOpenFrame)
            houseClip.gotoAndPlay(1);
        auto t0 = std::chrono::steady_clock::now();
        house.stepper->frame();
        house.rt->renderer().renderStageInto(house.rt->stage(), target.s, 0);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double median = medianMs(times), floor = floorMedianMs();
    state.counters["median_ms"] = median;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? median / floor : 0;
    state.counters["raster_misses"] =
        double(house.rt->rasterCache().misses() - misses0) / double(std::max<std::size_t>(1, times.size()));
}

void BM_HouseViewZoom2_Still(benchmark::State& state) {
    runFrames(state, Mode::Still);
}
void BM_HouseViewZoom2_FinishClip(benchmark::State& state) {
    runFrames(state, Mode::FinishClip);
}
void BM_HouseView_Opening(benchmark::State& state) {
    runFrames(state, Mode::Opening);
}

}  // namespace

BENCHMARK(BM_HouseViewZoom2_Still)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_HouseViewZoom2_FinishClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
BENCHMARK(BM_HouseView_Opening)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(270);

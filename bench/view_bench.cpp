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

constexpr int kW = 1080, kH = 1920;

struct Surface {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    ~Surface() { cairo_surface_destroy(s); }
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

double medianMs(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double floorMedianMs() {
    static double floor = [] {
        Stage stage(Main::stageWidth, Main::stageHeight);
        auto picture = std::make_shared<BitmapData>(kW, kH, false, 0xFF806040);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture->setPixel32(x, y, 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8);
        auto bitmap = std::make_shared<Bitmap>(picture, true);
        bitmap->scaleX = double(Main::stageWidth) / kW;
        bitmap->scaleY = double(Main::stageHeight) / kH;
        stage.addChild(bitmap);
        Surface target;
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            Renderer::renderStageInto(stage, target.s, 0);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        return medianMs(times);
    }();
    return floor;
}

// The whole game on a virtual clock, in the house view, every stage cleared.
struct House {
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<FrameStepper> stepper;
    std::shared_ptr<Main> main;

    House() {
        setLogCapture([](const std::string&) {});
        HttpClient::setDefaultClient(std::make_shared<HttpClient>(std::make_shared<FakeTransport>()));
        Device device;
        Device::fromProfile("android", device);
        device.screenResolutionX = kW;
        device.screenResolutionY = kH;
        rt = std::make_unique<Runtime>(std::make_unique<VirtualClock>(), device);
        stepper = std::make_unique<FrameStepper>(*rt);
        ext::ExtensionRegistry::instance().configureFor(device);
        auto files = MemoryFileSystem::create();
        MyFileObject::setStorage(files, std::make_shared<SharedObjectStore>(files));
        rt->stage().setFrameRate(Main::kDocumentFrameRate);
        Main::Setup setup;
        setup.library = std::make_shared<Library>();
        setup.readDefaultConfig = true;
        main = Main::create(std::move(setup));
        for (int i = main->numChildren() - 1; i >= 0; --i)
            if (std::dynamic_pointer_cast<zw_splash>(main->getChildAt(i))) main->removeChildAt(i);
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
    ~House() {
        if (main) main->removeFromParent();
        main.reset();
        Main::resetInstanceForTests();
        VorlinAdvert::resetForTests();
        UMeng::resetForTests();
        VideoRewardsPlus::resetForTests();
        MyFileObject::resetForTests();
        ext::SdkRecord::instance().clear();
        stepper.reset();
        rt.reset();
        HttpClient::setDefaultClient(nullptr);
        ext::ExtensionRegistry::instance().clear();
        setLogCapture({});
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
    Renderer::renderStageInto(house.rt->stage(), target.s, 0);  // warm the caches
    std::vector<double> times;
    RasterCache::instance().clear();
    Renderer::renderStageInto(house.rt->stage(), target.s, 0);
    Renderer::renderStageInto(house.rt->stage(), target.s, 0);
    const auto misses0 = RasterCache::instance().misses();
    for (auto _ : state) {
        if (mode == Mode::FinishClip && !tv->_is_anim()) tv->_start();
        if (mode == Mode::Opening && houseClip.currentFrame() == ViewScene::kOpenFrame)
            houseClip.gotoAndPlay(1);
        auto t0 = std::chrono::steady_clock::now();
        house.stepper->frame();
        Renderer::renderStageInto(house.rt->stage(), target.s, 0);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double median = medianMs(times), floor = floorMedianMs();
    state.counters["median_ms"] = median;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? median / floor : 0;
    state.counters["raster_misses"] =
        double(RasterCache::instance().misses() - misses0) / double(std::max<std::size_t>(1, times.size()));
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

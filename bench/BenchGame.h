#pragma once
// What the game benchmarks share at the phone's 1080 x 1920: a frame buffer, medians, the floor
// (one full-screen bitmap drawn into that frame buffer), and the whole game on a virtual clock with
// its splash taken away, torn down afterwards as the tests' hub fixture does.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/zw_splash.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

namespace bench {

constexpr int kW = 1080, kH = 1920;

struct Surface {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    ~Surface() { cairo_surface_destroy(s); }
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

inline double medianMs(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

inline double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Median of one full-screen bitmap drawn into the frame buffer, measured once.
inline double floorMedianMs() {
    static double floor = [] {
        auto stage = std::make_shared<platform::Stage>(kW, kH);
        auto picture = std::make_shared<platform::BitmapData>(kW, kH, false, 0xFF806040);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture->setPixel32(x, y, 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8);
        stage->addChild(std::make_shared<platform::Bitmap>(picture, true));
        Surface target;
        platform::RenderPool pool;
        platform::RasterCache cache(pool);
        platform::Renderer renderer(cache, pool);
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            renderer.renderStageInto(*stage, target.s, 0);
            times.push_back(since(t0));
        }
        return medianMs(times);
    }();
    return floor;
}

// Drops the document object and the game's own singletons.
inline void dropGame(std::shared_ptr<Main>& main) {
    if (main) main->removeFromParent();
    main.reset();
    Main::resetInstanceForTests();
}

// The game started on the android profile at kW x kH, in memory, with no network.
struct Game {
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<platform::FrameStepper> stepper;
    std::shared_ptr<Main> main;

    Game() {
        platform::setLogCapture([](const std::string&) {});
        platform::Device device;
        platform::Device::fromProfile("android", device);
        device.screenResolutionX = kW;
        device.screenResolutionY = kH;
        rt = std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>(), device);
        stepper = std::make_unique<platform::FrameStepper>(*rt);
        rt->setHttpClient(
            std::make_shared<platform::HttpClient>(std::make_shared<platform::FakeTransport>()));
        rt->extensions().configureFor(device);
        auto files = platform::MemoryFileSystem::create();
        MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
        rt->stage().setFrameRate(Main::kDocumentFrameRate);
        Main::Setup setup;
        setup.library = std::make_shared<platform::Library>();
        setup.readDefaultConfig = true;
        main = Main::create(std::move(setup));
        // The splash would ask for the title after 1.5 s.
        for (int i = main->numChildren() - 1; i >= 0; --i)
            if (std::dynamic_pointer_cast<zw_splash>(main->getChildAt(i))) main->removeChildAt(i);
    }
    ~Game() {
        dropGame(main);
        stepper.reset();
        rt.reset();
        platform::setLogCapture({});
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
};

}  // namespace bench

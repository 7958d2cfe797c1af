// One frame of a busy stage of the 640 x 1120 design, rendered as the window renders it: into a
// 1080 x 1920 frame buffer in the window's pixel format (cairo's ARGB32), over a full-screen
// backdrop drawing. On stage: 300 bitmaps of 80 x 80 (translated, scaled, semi-transparent, a
// tenth also rotated), 20 text fields and the title's animated vector drawings (two gears turning
// in a 45-frame loop, clouds drifting, a button breathing in a 40-frame loop). The floors are one
// memcpy of the frame buffer and one full-screen bitmap drawn into it; every frame benchmark
// reports its median in milliseconds and its ratio to the memcpy floor's median.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DrawingView.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

constexpr int kW = 640, kH = 1120;               // design
constexpr int kDeviceW = 1080, kDeviceH = 1920;  // the phone's screen

// A part-like picture: a soft-edged disc of one colour with a darker rim, transparent corners.
std::shared_ptr<BitmapData> partPicture(std::uint32_t rgb) {
    auto bmp = std::make_shared<BitmapData>(80, 80, true, 0);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            double d = std::hypot(x - 39.5, y - 39.5);
            double a = std::clamp(40 - d, 0.0, 1.0);
            if (a <= 0) continue;
            double shade = d > 34 ? 0.6 : 1.0 - d / 120;
            auto ch = [&](int shift) { return std::uint32_t(((rgb >> shift) & 0xFF) * shade) << shift; };
            bmp->setPixel32(x, y, (std::uint32_t(a * 255) << 24) | ch(16) | ch(8) | ch(0));
        }
    }
    return bmp;
}

// The title's drawings, from the project's artwork.
std::shared_ptr<const Drawing> titleDrawing(const std::string& ref) {
    static Library* library = [] {
        setLogCapture([](const std::string&) {});
        auto* lib = new Library();  // kept for the process: the drawings refer to its documents
        setLogCapture({});
        return lib;
    }();
    return library->drawing(ref);
}

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(kW, kH);
    std::vector<std::shared_ptr<Bitmap>> bitmaps;
    std::vector<std::shared_ptr<TextField>> texts;
    std::vector<std::shared_ptr<DrawingView>> gears, clouds;
    std::shared_ptr<DrawingView> button;

    std::shared_ptr<DrawingView> view(const std::string& ref, double x, double y, double scale) {
        auto v = std::make_shared<DrawingView>(titleDrawing(ref));
        v->x = x;
        v->y = y;
        v->scaleX = v->scaleY = scale;
        stage->addChild(v);
        return v;
    }

    Scene() {
        view("title/scene.svg#backdrop", 0, 0, 1);
        gears = {view("title/scene.svg#gear_big", 40, 150, 1),
                 view("title/scene.svg#gear_big", 610, 720, 0.7)};
        clouds = {view("title/scene.svg#cloud", 110, 110, 1), view("title/scene.svg#cloud", 540, 190, 0.75)};
        button = view("title/buttons.svg#start", 320, 800, 1);
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<std::shared_ptr<BitmapData>> pictures;
        for (int i = 0; i < 12; ++i) pictures.push_back(partPicture(0x204060u + 0x131a07u * i));
        for (int i = 0; i < 300; ++i) {
            auto b = std::make_shared<Bitmap>(pictures[i % pictures.size()], true);
            b->x = u(rng) * (kW - 60);
            b->y = u(rng) * (kH - 60);
            b->scaleX = 0.6 + u(rng) * 0.8;
            b->scaleY = b->scaleX * (0.9 + u(rng) * 0.2);
            b->alpha = 0.5 + u(rng) * 0.4;
            if (i % 10 == 0) b->rotation = u(rng) * 360;
            stage->addChild(b);
            bitmaps.push_back(b);
        }
        for (int i = 0; i < 20; ++i) {
            auto t = std::make_shared<TextField>();
            t->defaultTextFormat.size = 18 + (i % 4) * 4;
            t->defaultTextFormat.bold = i % 3 == 0;
            t->defaultTextFormat.color = 0x3a2a1a;
            t->boxWidth = 260;
            t->boxHeight = 70;
            t->wordWrap = i % 2 == 0;
            t->setText(i % 5 == 0 ? "No.05  \xEF\xBC\x91\xEF\xBC\x92/\xE3\x80\x80\xEF\xBC\x96\xEF\xBC\x90"
                                  : "Stage " + std::to_string(i) + "  5/12 parts placed");
            t->x = 20 + (i % 2) * 320;
            t->y = 20 + i * 54;
            stage->addChild(t);
            texts.push_back(t);
        }
    }

    // What a frame of play changes: positions, a spin, a pulse, and two counters; the title's loops.
    void animate(int frame) {
        gears[0]->rotation = frame % 45;
        gears[1]->rotation = -(frame % 45);
        double t = (frame % 120) / 120.0;
        clouds[0]->x = 110 + 40 * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * t));
        clouds[1]->x = 540 - 40 * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * t));
        double p = (frame % 40) / 40.0;
        button->scaleX = button->scaleY = 1 + 0.06 * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * p));
        for (std::size_t i = 0; i < bitmaps.size(); ++i) {
            auto& b = bitmaps[i];
            b->x = std::fmod(b->x + 0.7 + 0.01 * double(i % 7), double(kW - 60));
            if (i % 10 == 0) b->rotation = std::fmod(b->rotation + 3.1, 360.0);
            if (i % 4 == 1) b->scaleX = b->scaleY = 0.8 + 0.2 * std::sin(frame * 0.1 + double(i));
        }
        texts[0]->setText(std::to_string(frame % 100) + "/60");
        texts[1]->setText("Time " + std::to_string(frame));
    }
};

struct Surface {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDeviceW, kDeviceH);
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

// Median of one memcpy of the frame buffer (the floor), measured once.
double floorMedianMs() {
    static double floor = [] {
        std::vector<std::uint32_t> a(std::size_t(kDeviceW) * kDeviceH, 0x12345678), b(a.size());
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            std::memcpy(b.data(), a.data(), a.size() * 4);
            benchmark::DoNotOptimize(b.data());
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::swap(a, b);
        }
        return medianMs(times);
    }();
    return floor;
}

void report(benchmark::State& state, const std::vector<double>& times) {
    double median = medianMs(times), floor = floorMedianMs();
    state.counters["median_ms"] = median;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? median / floor : 0;
}

void runFrames(benchmark::State& state, bool animate, int threads) {
    RenderPool pool;
    RasterCache cache(pool);
    Renderer renderer(cache, pool);
    renderer.setThreadCount(threads);
    Scene scene;
    Surface target;
    renderer.renderStageInto(*scene.stage, target.s, 0xF5EBDC);  // warm the caches
    std::vector<double> times;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (animate) scene.animate(++frame);
        renderer.renderStageInto(*scene.stage, target.s, 0xF5EBDC);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, times);
}

// The floors: one memcpy of the frame buffer, and one full-screen opaque bitmap drawn into it.
void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint32_t> a(std::size_t(kDeviceW) * kDeviceH, 0x12345678), b(a.size());
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, times);
}

void BM_FullScreenBitmap(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(kW, kH);
    // Device-sized, scaled to show at one device pixel per pixel.
    auto picture =
        std::make_shared<Bitmap>(std::make_shared<BitmapData>(kDeviceW, kDeviceH, false, 0xFF806040), true);
    picture->scaleX = picture->scaleY = double(kW) / kDeviceW;
    stage->addChild(picture);
    Surface target;
    RenderPool pool;
    RasterCache cache(pool);
    Renderer renderer(cache, pool);
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        renderer.renderStageInto(*stage, target.s, 0);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, times);
}

// A still frame: what nothing changed in reuses the text rasters.
void BM_Frame(benchmark::State& state) {
    runFrames(state, false, 0);
}
// Every bitmap moves, rotated ones spin, a quarter pulse in scale, two texts change each frame.
void BM_FrameAnimated(benchmark::State& state) {
    runFrames(state, true, 0);
}
// The same on the calling thread alone, for comparison.
void BM_FrameOneThread(benchmark::State& state) {
    runFrames(state, false, 1);
}
void BM_FrameAnimatedOneThread(benchmark::State& state) {
    runFrames(state, true, 1);
}

// The fade snapshot: the whole scene drawn over an 880 x 1320 bitmap, moved by (+100, +100).
void BM_Snapshot(benchmark::State& state) {
    Scene scene;
    BitmapData snapshot(880, 1320, true, 0xFFFFFFFF);
    Rectangle clip{0, 0, 880, 1320};
    for (auto _ : state) snapshot.draw(*scene.stage, Matrix::translation(100, 100), &clip, true);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameAnimated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameAnimatedOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// In a real window under a virtual X server, the real pointer (moved by xdotool) drags a part of
// stage 1_1 from the tray into its slot; the window's last frame shows it there. The window's
// picture of the slot is compared with headless pictures of the same screen with the part placed
// and with the slot still empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"

namespace {

using nlohmann::json;
using platform::TempDir;

constexpr int kW = 360, kH = 640;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // design coordinates
};

Box find(const std::string& treePath, const std::string& name) {
    std::ifstream in(treePath);
    json tree = json::parse(in, nullptr, false);
    Box out;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (n.value("name", "") == name) {
            const json& b = n["bounds"];
            out = {b["x"].get<double>(), b["y"].get<double>(), b["width"].get<double>(),
                   b["height"].get<double>()};
        }
        if (n.contains("children"))
            for (const auto& c : n["children"]) walk(c);
    };
    if (!tree.is_discarded()) walk(tree);
    return out;
}

// Design point to window pixel: the design grown to the window's ratio, shown whole and centred.
struct Mapping {
    double scale = std::min(kW / 640.0, kH / 1120.0);
    double ox = (kW / scale - 640) / 2, oy = (kH / scale - 1120) / 2;
    int x(double dx) const { return int(std::lround((dx + ox) * scale)); }
    int y(double dy) const { return int(std::lround((dy + oy) * scale)); }
};

// Mean channel difference of two pictures over a rectangle of window pixels.
double difference(cairo_surface_t* a, cairo_surface_t* b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = platform::pngPixel(a, x, y), q = platform::pngPixel(b, x, y);
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            n += 3;
        }
    return n ? sum / n : 0;
}

TEST(WindowDrag, APartDraggedByTheRealPointerStaysInItsSlot) {
    const std::string binary = platform::binaryPath();
    if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    if (!platform::inPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    if (!platform::inPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    TempDir dir;
    const std::string screen = std::to_string(kW) + "x" + std::to_string(kH);
    auto headless = [&](const std::string& name, const std::string& body) {
        const std::string script = dir.write(name + ".txt", "frames 100\nplay 1 1\nframes 120\n" + body);
        auto r = platform::runProcess(
            {binary, "--headless", "--script", script, "--screen", screen, "--storage", dir.file(name)}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
    };
    // Where part 5 (the entrance step, resting on nothing) lies and where its slot is.
    const std::string tree = dir.file("tree.json");
    headless("layout", "dump-tree " + tree + "\nscreenshot " + dir.file("empty.png") + "\n");
    const Box part = find(tree, "parts_5"), slot = find(tree, "ans_5");
    ASSERT_GT(slot.w, 0);
    const double lift = std::max(120.0, 0.8 * slot.h);
    const double fromX = part.x + part.w / 2, fromY = part.y + part.h / 2;
    const double toX = slot.x + slot.w / 2, toY = slot.y + slot.h / 2 + lift;
    {
        std::ostringstream s;
        s << "down " << fromX << " " << fromY << "\nframes 11\n";
        for (int i = 0; i < 30; ++i) s << "move " << toX + i % 2 << " " << toY << "\n";
        s << "up " << toX << " " << toY << "\nframes 60\nscreenshot " << dir.file("placed.png") << "\n";
        headless("placed", s.str());
    }

    // The window: the stage opens once the title is up; the pointer presses on the part, holds it,
    // carries it to the point the lift above the slot, and lets go.
    const Mapping m;
    std::ostringstream sh;
    sh << binary << " --screen " << screen << " --window-size " << screen << " --storage "
       << dir.file("window") << " --frames 450 --window-screenshot " << dir.file("window.png")
       << " --window-play 1_1 &\n"
       << "P=$!\nsleep 9\n"
       << "W=$(xdotool search --sync --name Tinkerhaus | head -1)\n"
       << "xdotool mousemove --window $W " << m.x(fromX) << " " << m.y(fromY) << " mousedown 1\n"
       << "sleep 0.6\n"
       << "i=0\nwhile [ $i -lt 30 ]; do xdotool mousemove --window $W $((" << m.x(toX) << " + i % 2)) "
       << m.y(toY) << "; sleep 0.04; i=$((i+1)); done\n"
       << "xdotool mouseup 1\nwait $P\n";
    const std::string run = dir.write("window.sh", sh.str());
    auto w = platform::runProcess({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", run}, dir,
                                  platform::sanitizerEnvironment(false));
    ASSERT_EQ(w.status, 0) << w.err;

    platform::Png shot = platform::readPng(dir.file("window.png")),
                  placed = platform::readPng(dir.file("placed.png")),
                  empty = platform::readPng(dir.file("empty.png"));
    ASSERT_TRUE(shot && placed && empty);
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), kW);
    const int x0 = m.x(slot.x), y0 = m.y(slot.y), x1 = m.x(slot.x + slot.w), y1 = m.y(slot.y + slot.h);
    const double toPlaced = difference(shot.get(), placed.get(), x0, y0, x1, y1);
    const double toEmpty = difference(shot.get(), empty.get(), x0, y0, x1, y1);
    EXPECT_LT(toPlaced, 3) << "the window's slot differs from the placed part";
    EXPECT_GT(toEmpty, 3 * std::max(toPlaced, 1.0)) << "the window's slot looks empty";
}

}  // namespace

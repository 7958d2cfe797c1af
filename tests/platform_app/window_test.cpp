// The window shows the same frame as the headless screenshot (under a virtual X server).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "RunProcess.h"
#include "TempDir.h"

namespace platform {
namespace {

struct Diff {
    int differing = 0;
    int maxChannel = 0;
};

// Both images must have the same size: the bounds come from `a` alone, so the caller checks width
// and height first.
Diff compare(cairo_surface_t* a, cairo_surface_t* b) {
    Diff d;
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pngPixel(a, x, y), q = pngPixel(b, x, y);
            int worst = 0;
            // Takes the four 8-bit channels in turn. The casts to int let a difference go negative
            // before abs; unsigned values would wrap. Channels of 0x10 and 0x13 give 3.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            // A pixel counts once however many of its channels differ.
            if (worst > 0) ++d.differing;
            d.maxChannel = std::max(d.maxChannel, worst);
        }
    return d;
}

TEST(Window, ShowsTheSameFrameAsTheHeadlessScreenshot) {
    std::string binary = binaryPath();
    if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    if (!inPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    struct Case {
        const char* screen;
        // Text, since it goes both on the command line and into the script; the two runs must draw
        // the same number of frames to be comparable.
        const char* frames;
    };
    // The device's own ratio, and a window as wide as the design.
    for (const Case c : {Case{"360x640", "12"}, Case{"320x560", "40"}}) {
        SCOPED_TRACE(c.screen);
        std::string windowShot = dir.file(std::string("window-") + c.screen + ".png");
        std::string headlessShot = dir.file(std::string("headless-") + c.screen + ".png");
        // The -a option lets xvfb-run pick a free display number, so parallel runs do not collide;
        // the 1280x1024 virtual screen has room for both window sizes.
        auto w = runProcess({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", binary, "--screen", c.screen,
                             "--storage", dir.file(std::string("store-window-") + c.screen), "--window-size",
                             c.screen, "--frames", c.frames, "--window-screenshot", windowShot},
                            dir, sanitizerEnvironment(false));
        ASSERT_EQ(w.status, 0) << w.err;
        std::string script =
            dir.write("s.txt", std::string("frames ") + c.frames + "\nscreenshot " + headlessShot + "\n");
        // Each run starts from an empty storage folder of its own, so both show a first launch.
        auto h = runProcess({binary, "--headless", "--script", script, "--screen", c.screen, "--storage",
                             dir.file(std::string("store-headless-") + c.screen)},
                            dir);
        ASSERT_EQ(h.status, 0) << h.err;

        Png a = readPng(windowShot), b = readPng(headlessShot);
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        ASSERT_EQ(cairo_image_surface_get_width(a.get()), cairo_image_surface_get_width(b.get()));
        ASSERT_EQ(cairo_image_surface_get_height(a.get()), cairo_image_surface_get_height(b.get()));
        Diff d = compare(a.get(), b.get());
        // A difference of up to 2 out of 255 per channel is tolerated, however many pixels are
        // affected; the number of differing pixels only appears in the failure message.
        EXPECT_LE(d.maxChannel, 2) << d.differing << " pixels differ";
    }
}

}  // namespace
}  // namespace platform

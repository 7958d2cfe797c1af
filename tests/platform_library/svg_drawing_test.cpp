#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/library/SvgDocument.h"
#include "platform/library/SvgDrawing.h"

using namespace platform;

namespace {

// Several tiles wide and high: a ring (its hole shows through), a field of dots from a pattern
// with clear gaps between them, a half-transparent band, a clipped square and a hairline.
std::string drawingSvg(double scale) {
    // The clip and the transparency make librsvg draw through groups, whose extent is the viewport.
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 )svg" + std::to_string(400 * scale) +
           " " + std::to_string(300 * scale) + R"svg(">
  <defs>
    <pattern id="dots" x="0" y="0" width="20" height="20" patternUnits="userSpaceOnUse">
      <circle cx="10" cy="10" r="5" fill="#7E5430"/>
    </pattern>
    <clipPath id="round"><circle cx="100" cy="245" r="40"/></clipPath>
  </defs>
  <g id="art" transform="scale()svg" +
           std::to_string(scale) + R"svg()">
    <path d="M20 100a80 80 0 1 0 160 0a80 80 0 1 0 -160 0zM70 100a30 30 0 1 0 60 0a30 30 0 1 0 -60 0z"
          fill="#C9A173" fill-rule="evenodd"/>
    <rect x="220" y="20" width="160" height="160" fill="url(#dots)"/>
    <rect x="200" y="200" width="190" height="40" fill="#3060C0" opacity="0.3"/>
    <rect x="40" y="190" width="120" height="100" fill="#E07030" clip-path="url(#round)"/>
    <line x1="200" y1="280" x2="390" y2="260" stroke="#402010" stroke-width="1"/>
  </g>
</svg>)svg";
}

// The mask of the whole drawing in one raster, as hit tests made it before they went by tiles:
// its extent rounded out to whole units, `scale` pixels per unit.
struct FullMask {
    Rectangle area;
    double scale = 1;
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;

    FullMask(const SvgDrawing& drawing, double s) : scale(s) {
        Rectangle b = drawing.bounds();
        area = {std::floor(b.x), std::floor(b.y), 0, 0};
        area.width = std::ceil(b.right()) - area.x;
        area.height = std::ceil(b.bottom()) - area.y;
        width = int(std::ceil(area.width * scale));
        height = int(std::ceil(area.height * scale));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -area.x, -area.y);
        drawing.render(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            alpha.insert(alpha.end(), data + y * stride, data + y * stride + width);
        cairo_surface_destroy(surface);
    }
    // The user-space centre of mask pixel (px, py).
    Point centre(int px, int py) const { return {area.x + (px + 0.5) / scale, area.y + (py + 0.5) / scale}; }
    int at(int px, int py) const {
        if (px < 0 || py < 0 || px >= width || py >= height) return 0;
        return alpha[std::size_t(py) * width + px];
    }
    // Whether `hit` is the whole mask's answer for pixel (px, py). Rasterising a part of the
    // drawing can move an anti-aliased edge pixel's coverage by a step either way, so a pixel of
    // the edge (its own alpha at most 2 in 255, and some ink beside it) may go either way.
    bool agrees(int px, int py, bool hit) const {
        int a = at(px, py);
        if (hit == (a > 0)) return true;
        if (a > 2) return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && at(px + dx, py + dy) > 0) return true;
        return false;
    }
};

// Counts the mask pixels whose hit test disagrees with the whole mask, asking for every pixel a
// block of 32 x 32 at a time (as a finger moves: near the points asked before).
int disagreements(const SvgDrawing& drawing, const FullMask& mask) {
    int wrong = 0;
    for (int by = 0; by < mask.height; by += 32)
        for (int bx = 0; bx < mask.width; bx += 32)
            for (int py = by; py < std::min(by + 32, mask.height); ++py)
                for (int px = bx; px < std::min(bx + 32, mask.width); ++px) {
                    Point p = mask.centre(px, py);
                    if (!mask.agrees(px, py, drawing.hitTest(p.x, p.y))) ++wrong;
                }
    return wrong;
}

TEST(SvgDrawingHitTest, AnswersInsideOutsideHolesAndPatterns) {
    auto doc = SvgDocument::fromData(drawingSvg(1), "hits.svg");
    ASSERT_TRUE(doc);
    SvgDrawing drawing(doc, "art");
    ASSERT_GT(drawing.bounds().width, 300);  // several tiles across
    struct Case {
        double x, y;
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {100, 30, true, "ring, top"},
        {170, 100, true, "ring, right"},
        {100, 100, false, "the ring's hole"},
        {30, 30, false, "inside the bounds, outside the ring"},
        {230, 30, true, "a dot of the pattern"},
        {350, 170, true, "a dot far along the pattern"},
        {240, 40, false, "between the pattern's dots"},
        {370, 120, false, "between dots far along the pattern"},
        {300, 220, true, "the half-transparent band"},
        {100, 245, true, "inside the clip"},
        {45, 195, false, "in the clipped square, outside the clip"},
        {295, 270, true, "on the hairline"},
        {295, 255, false, "between the band and the hairline"},
        {395, 150, false, "outside every shape"},
        {-5, 100, false, "outside the bounds"},
    };
    for (const Case& c : cases) EXPECT_EQ(drawing.hitTest(c.x, c.y), c.hit) << c.what;
    // Asked again after other tiles were made, in reverse order: the same answers.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        EXPECT_EQ(drawing.hitTest(it->x, it->y), it->hit) << it->what << " (asked again)";
}

// Every mask pixel agrees with a mask of the whole drawing made at once: at one pixel per unit
// (moved by a fraction of a unit, so the mask's corner is rounded), and for a drawing so large
// that the mask is coarser than its units.
TEST(SvgDrawingHitTest, AgreesWithTheWholeMask) {
    struct Case {
        double scale;
        Point offset;
        bool coarser;
    };
    for (Case c : {Case{1, {-13.5, 7.25}, false}, Case{4, {0, 0}, true}}) {
        auto doc = SvgDocument::fromData(drawingSvg(c.scale), "hits.svg");
        ASSERT_TRUE(doc);
        SvgDrawing drawing(doc, "art", c.offset);
        if (c.coarser) {
            // About 1.5 million mask pixels for the whole 1600 x 1200 drawing.
            EXPECT_NEAR(drawing.maskScale(), 0.88, 0.02);
        } else {
            EXPECT_EQ(drawing.maskScale(), 1);
        }
        FullMask mask(drawing, drawing.maskScale());
        EXPECT_EQ(disagreements(drawing, mask), 0) << "drawing at " << c.scale;
    }
}

// Hit tests from several threads, while others draw the same drawing, give the answers of the
// whole mask (tiles are made and dropped under each other's feet).
TEST(SvgDrawingHitTest, ThreadsAskAndDrawAtOnce) {
    auto doc = SvgDocument::fromData(drawingSvg(1), "hits.svg");
    ASSERT_TRUE(doc);
    SvgDrawing drawing(doc, "art");
    FullMask mask(drawing, 1);
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
            while (!done) {
                cairo_t* cr = cairo_create(s);
                drawing.render(cr);
                cairo_destroy(cr);
            }
            cairo_surface_destroy(s);
        });
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t)
        askers.emplace_back([&, t] {
            // Each thread strides over the mask in its own order, so tiles keep being replaced.
            for (int i = 0; i < 3000; ++i) {
                int px = (i * 37 + t * 101) % mask.width, py = (i * 53 + t * 17) % mask.height;
                Point p = mask.centre(px, py);
                if (!mask.agrees(px, py, drawing.hitTest(p.x, p.y))) ++wrong;
            }
        });
    for (auto& a : askers) a.join();
    done = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace

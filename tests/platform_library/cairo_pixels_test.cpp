#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/library/CairoPixels.h"

using platform::BitmapData;

namespace {

// Soft shapes with partial alpha over a transparent ground, so unpremultiplying is exercised.
void shapes(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.8, 0.3, 0.1, 0.55);
    cairo_arc(cr, 9.3, 7.1, 6.4, 0, 6.3);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.1, 0.6, 0.9, 0.3);
    cairo_rectangle(cr, 2.5, 3.5, 11, 5);
    cairo_fill(cr);
}

// The same picture painted on a surface of its own and copied out straight.
std::shared_ptr<BitmapData> throughSurface(int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    shapes(cr);
    cairo_destroy(cr);
    auto bitmap = platform::bitmapFromSurface(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

}  // namespace

TEST(CairoPixelsTest, PaintingInPlaceGivesTheSurfacesStraightPixels) {
    for (auto [w, h] : {std::pair{17, 13}, std::pair{1, 1}, std::pair{3, 40}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto painted = platform::paintBitmap(w, h, shapes);
        auto expected = throughSurface(w, h);
        ASSERT_EQ(painted->width(), w);
        ASSERT_EQ(painted->height(), h);
        EXPECT_TRUE(painted->transparent());
        EXPECT_EQ(painted->pixels(), expected->pixels());
    }
    // Partly covered: some pixels are neither transparent nor opaque.
    auto painted = platform::paintBitmap(17, 13, shapes);
    EXPECT_EQ(painted->getPixel32(0, 0), 0u);
    const std::uint32_t a = painted->getPixel32(9, 7) >> 24;
    EXPECT_GT(a, 0u);
    EXPECT_LT(a, 255u);
}

TEST(CairoPixelsTest, AnEmptyPictureIsNotPainted) {
    bool called = false;
    auto painted = platform::paintBitmap(0, 5, [&](cairo_t*) { called = true; });
    EXPECT_EQ(painted->width(), 0);
    EXPECT_TRUE(painted->pixels().empty());
    EXPECT_FALSE(called);
}

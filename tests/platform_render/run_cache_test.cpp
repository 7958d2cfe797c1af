#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/display/Matrix.h"
#include "platform/render/RenderPool.h"
#include "platform/render/RunCache.h"

using namespace platform;

namespace {

// A cache holding one backdrop: a flat sky over 500 x 400 units with a sun, opaque or with a
// see-through corner, counting its paints (strips on several threads at once).
class RunCacheTest : public ::testing::Test {
  protected:
    RunCache::Placed ask(double x, double y, double scale = 1, IntRect target = {0, 0, 400, 300}) {
        return ask(Matrix{scale, 0, 0, scale, x, y}, target);
    }
    RunCache::Placed ask(const Matrix& m, IntRect target = {0, 0, 400, 300}) {
        return cache.picture(owner.get(), owner, 4, {0, 0, 500, 400}, m, target, [this](cairo_t* cr) {
            ++paints;
            cairo_rectangle(cr, 0, 0, 500, 400);
            cairo_set_source_rgb(cr, 0.7, 0.85, 0.95);
            cairo_fill(cr);
            cairo_arc(cr, 150, 30, 12, 0, 6.283185307179586);
            cairo_set_source_rgb(cr, 1, 0.9, 0.4);
            cairo_fill(cr);
            if (!opaque) {
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_rectangle(cr, 0, 0, 10, 10);
                cairo_fill(cr);
            }
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) cache.endFrame();
    }

    RenderPool pool;
    RunCache cache{pool};
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    std::atomic<int> paints{0};
    bool opaque = true;
};

}  // namespace

TEST_F(RunCacheTest, APictureServesItsPlaceUntilTheContentMovesOrGoes) {
    // Partly outside the target (its edges there: a quarter pixel off, they would not be opaque).
    auto first = ask(-10.25, -20);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.image->width(), 400);
    EXPECT_EQ(first.image->height(), 300);
    EXPECT_LT(first.image->byteSize(), std::size_t(400 * 300 * 4 / 10));
    const int painted = paints.load();
    EXPECT_GT(painted, 1) << "in strips";
    frames(1);
    EXPECT_EQ(ask(-10.25, -20).image, first.image);
    EXPECT_EQ(paints.load(), painted);
    // Moved on: only what the target shows is held, and the place left behind goes.
    frames(1);
    auto corner = ask(350, 250);
    ASSERT_TRUE(corner.image);
    EXPECT_EQ(corner.image->width(), 50);
    EXPECT_EQ(corner.image->height(), 50);
    EXPECT_EQ(cache.bytes(), corner.image->byteSize());
    // Two places drawn in one render are both kept.
    auto a = ask(0, 0), b = ask(-50, -50);
    frames(1);
    EXPECT_EQ(ask(0, 0).image, a.image);
    EXPECT_EQ(ask(-50, -50).image, b.image);
    // Not asked for a while, released, or with its source gone: made again.
    frames(int(RunCache::kKeepFrames) + 2);
    EXPECT_EQ(cache.bytes(), 0u);
    ask(0, 0);
    cache.release(owner.get());
    EXPECT_EQ(cache.bytes(), 0u);
    ask(0, 0);
    owner = std::make_shared<int>(0);
    frames(1);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST_F(RunCacheTest, ContentThatCannotBeRunsIsLeftToOtherDrawing) {
    struct Case {
        const char* what;
        bool opaque;
        Matrix m;
    };
    const Case cases[] = {
        {"see-through pixels", false, Matrix{1, 0, 0, 1, 0, 0}},
        {"edges a quarter pixel off within the target", true, Matrix{1, 0, 0, 1, 10.25, 20}},
        {"turned", true, Matrix{0.9, 0.1, -0.1, 0.9, 0, 0}},
        {"mirrored", true, Matrix{-1, 0, 0, 1, 500, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        opaque = c.opaque;
        paints = 0;
        for (int f = 0; f < 3; ++f) {
            auto placed = ask(c.m);
            EXPECT_FALSE(placed.image);
            frames(1);
        }
        const int once = 300 / 64 + 1;  // one paint per strip, once
        EXPECT_LE(paints.load(), once) << "not painted again while it stays put";
    }
}

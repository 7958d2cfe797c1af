#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RenderPool.h"

using namespace platform;

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;

// A cache drawing square content, one solid fill over its bounds, into a 2000 x 2000 target. Each
// piece of content is its own source; frame() ends a render.
class RasterCacheRetention : public ::testing::Test {
  protected:
    struct Content {
        double size;
        std::shared_ptr<int> owner = std::make_shared<int>(0);
    };
    // Asks for the content at `scale` from the origin in this render, as a large drawing (painted on
    // any thread, drawn from stand-ins while it changes) or not.
    RasterCache::Placed place(const Content& c, double scale, bool drawing) {
        RasterCache::Source source{c.owner.get(), c.owner};
        source.anyThread = source.standIns = drawing;
        return cache.raster(source, {0, 0, c.size, c.size}, Matrix{scale, 0, 0, scale, 0, 0},
                            ColorTransform{}, {0, 0, 2000, 2000}, [size = c.size](cairo_t* cr) {
                                cairo_set_source_rgb(cr, 0.9, 0.5, 0.2);
                                cairo_rectangle(cr, 0, 0, size, size);
                                cairo_fill(cr);
                            });
    }
    // Draws the content in this render; true when its raster was made now.
    bool draw(const Content& c, double scale, bool drawing = false) {
        auto before = cache.misses();
        auto placed = place(c, scale, drawing);
        EXPECT_TRUE(placed.image) << "content of " << c.size << " at " << scale;
        return cache.misses() > before;
    }
    // As the renderer draws a bitmap scaled by 1.2: its premultiplied copy, then a raster of it.
    RasterCache::Placed drawBitmapScaled(const BitmapData& bitmap,
                                         std::weak_ptr<const BitmapData> owner = {}) {
        auto image = cache.colorTransformed(bitmap, ColorTransform{}, std::move(owner));
        const RasterImage* source = image.get();
        return cache.raster(
            {source, std::weak_ptr<const void>(image), 0, 4, true, true}, bitmap.rect(),
            Matrix{1.2, 0, 0, 1.2, 0, 0}, ColorTransform{}, {0, 0, 2000, 2000},
            [source](cairo_t* cr) {
                cairo_surface_t* surface = source->wrap(true);
                cairo_set_source_surface(cr, surface, 0, 0);
                cairo_paint(cr);
                cairo_surface_destroy(surface);
            },
            true);
    }
    void frame() {
        cache.paintPending();
        cache.endFrame();
    }

    RenderPool pool;
    RasterCache cache{pool};
};

}  // namespace

// A zoom leaves each scale's rasters behind: a large raster goes as soon as one of its content at a
// scale too far off for it to stand in is made, unless it was drawn in that render too. Small rasters,
// large ones near enough to stand in, and those of content a one-off picture (a snapshot) draws at a
// scale of its own, stay as before.
TEST_F(RasterCacheRetention, AZoomKeepsOneScaleOfLargeRasters) {
    struct Case {
        const char* what;
        double size, nextScale;
        bool bothInOneRender, oneOff, firstKept;
    };
    const Case cases[] = {
        {"large, zoomed to twice its scale", 600, 2.0, false, false, false},
        {"large, zoomed to half its scale", 900, 0.5, false, false, false},
        {"large, a scale near enough to stand in", 600, 1.2, false, false, true},
        {"large, both scales drawn in one render", 600, 2.0, true, false, true},
        {"large, a snapshot at half its scale", 900, 0.5, false, true, true},
        {"small, zoomed to twice its scale", 200, 2.0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        Content content{c.size};
        EXPECT_TRUE(draw(content, 1.0));
        frame();
        EXPECT_FALSE(draw(content, 1.0));
        frame();
        if (c.bothInOneRender) {
            EXPECT_FALSE(draw(content, 1.0));
        }
        cache.setKeepNewRasters(!c.oneOff);
        EXPECT_TRUE(draw(content, c.nextScale));
        cache.setKeepNewRasters(true);
        frame();
        if (!c.oneOff) {
            EXPECT_FALSE(draw(content, c.nextScale)) << "the raster in use stays";
        }
        EXPECT_EQ(draw(content, 1.0), !c.firstKept);
        frame();
    }
}

// Rasters no render draws from stay a while when the cache has room (content coming back finds
// them); once it holds more than part of its budget, the stale ones go (large ones after a few
// frames unused, small ones later), never what is drawn on every render.
TEST_F(RasterCacheRetention, StaleRastersGiveWayBeforeTheBudgetIsReached) {
    struct Case {
        const char* what;
        double oldSize, busySize;
        std::size_t budget;
        int framesUnused;
        bool oldKept;
    };
    // 600 units: 1.4 MB; 300: 0.35 MB; 900: 3.1 MB.
    const Case cases[] = {
        {"large, room to spare, 40 frames", 600, 600, 64 * kMB, 40, true},
        {"large, room to spare, 100 frames", 600, 600, 64 * kMB, 100, true},
        {"large, past part of the budget, 5 frames", 600, 600, 3 * kMB, 5, true},
        {"large, past part of the budget, 12 frames", 600, 600, 3 * kMB, 12, false},
        {"small, room to spare, 100 frames", 300, 600, 64 * kMB, 100, true},
        {"small, past part of the budget, 12 frames", 300, 900, 4 * kMB, 12, true},
        {"small, past part of the budget, 40 frames", 300, 900, 4 * kMB, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        cache.setByteBudget(c.budget);
        cache.setAnimationBudget(0);
        Content old{c.oldSize}, busy{c.busySize};
        for (int f = 0; f < 2; ++f) {  // drawn on two renders: kept as reused content
            draw(old, 1.0);
            draw(busy, 1.0);
            frame();
        }
        ASSERT_LT(cache.bytes(), c.budget) << "the budget itself is never reached";
        for (int f = 0; f < c.framesUnused; ++f) {
            EXPECT_FALSE(draw(busy, 1.0)) << f;
            frame();
        }
        EXPECT_FALSE(draw(busy, 1.0));
        EXPECT_EQ(draw(old, 1.0), !c.oldKept);
        frame();
    }
    cache.setByteBudget(64 * kMB);
}

// Rasters painted ahead for a render to come stay however full the cache is, and count with the
// rest: with them, the cache is past part of its budget, and a stale raster goes.
TEST_F(RasterCacheRetention, RastersPaintedAheadStayAndCrowdOutStaleOnes) {
    cache.setByteBudget(8 * kMB);
    cache.setAnimationBudget(0);
    Content old{600}, ahead{1200};  // 1.4 MB; 5.5 MB
    for (int f = 0; f < 2; ++f) {
        draw(old, 1.0);
        frame();
    }
    cache.setPreparing(true);
    EXPECT_FALSE(place(ahead, 1.0, true).image) << "nothing is drawn while preparing";
    cache.setPreparing(false);
    cache.finishBackground();
    EXPECT_EQ(cache.backgroundJobs(), 0u);
    EXPECT_GT(cache.bytes(), 6 * kMB);
    for (int f = 0; f < 12; ++f) frame();
    EXPECT_FALSE(draw(ahead, 1.0, true)) << "painted ahead, found made";
    EXPECT_TRUE(draw(old, 1.0)) << "stale, gone";
    frame();
    cache.setByteBudget(64 * kMB);
}

// A large drawing's rasters at a scale it has left go within two renders of their last use while it
// shows at another scale (the steps of a zoom, its stand-ins among them); those of a turn at the same
// scale wait for it to come back, and so does content that no render shows for a while.
TEST_F(RasterCacheRetention, RastersAZoomLeftBehindGoSoon) {
    struct Case {
        const char* what;
        double scale, turn;  // the new transform (radians)
        bool shownMeanwhile, oldKept;
    };
    const Case cases[] = {
        {"zoomed on by a quarter", 1.25, 0, true, false},
        {"zoomed back by a fifth", 0.8, 0, true, false},
        {"turned by ten degrees", 1.0, 10 * 3.141592653589793 / 180, true, true},
        {"not shown for a while", 1.0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        Content content{600};
        auto ask = [&](double scale, double turn) {
            RasterCache::Source source{content.owner.get(), content.owner};
            source.anyThread = source.standIns = true;
            Matrix m{scale * std::cos(turn),
                     scale * std::sin(turn),
                     -scale * std::sin(turn),
                     scale * std::cos(turn),
                     300,
                     300};
            return cache.raster(source, {0, 0, content.size, content.size}, m, ColorTransform{},
                                {0, 0, 2000, 2000}, [size = content.size](cairo_t* cr) {
                                    cairo_set_source_rgb(cr, 0.9, 0.5, 0.2);
                                    cairo_rectangle(cr, 0, 0, size, size);
                                    cairo_fill(cr);
                                });
        };
        ASSERT_TRUE(ask(1.0, 0).image);  // appearing: its exact raster, made now
        frame();
        for (int f = 0; f < 8; ++f) {  // the new transform, held until its exact raster is painted
            if (c.shownMeanwhile) {
                EXPECT_TRUE(ask(c.scale, c.turn).image) << f;
            }
            frame();
        }
        cache.finishBackground();
        auto misses = cache.misses();
        auto old = ask(1.0, 0);
        ASSERT_TRUE(old.image);
        EXPECT_EQ(!old.resample && cache.misses() == misses, c.oldKept) << "the old scale's raster found";
        frame();
    }
}

// A large drawing turning on keeps the rasters of the turns it left only as an animation's: held
// at a turn, its raster there is an ordinary one, which goes as soon as a raster of a turn too far
// from it for it to stand in is made.
TEST_F(RasterCacheRetention, ATurnMovingOnLetsGoOfTheTurnsItLeft) {
    struct Case {
        const char* what;
        double left, next;  // degrees: the turn it leaves, and the next one
        std::size_t animationBudget;
        bool leftKept;
    };
    const Case cases[] = {
        {"turning on past the animation budget", 10, 20, 0, false},
        {"turning back past the animation budget", -10, -20, 0, false},
        {"a turn near enough to stand in", 10, 12, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        cache.setAnimationBudget(c.animationBudget);
        Content content{600};
        auto found = [&](double degrees) {
            const double turn = degrees * 3.141592653589793 / 180;
            RasterCache::Source source{content.owner.get(), content.owner};
            source.anyThread = source.standIns = true;
            Matrix m{std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 300, 300};
            auto misses = cache.misses();
            auto placed = cache.raster(source, {0, 0, content.size, content.size}, m, ColorTransform{},
                                       {0, 0, 2000, 2000}, [size = content.size](cairo_t* cr) {
                                           cairo_set_source_rgb(cr, 0.9, 0.5, 0.2);
                                           cairo_rectangle(cr, 0, 0, size, size);
                                           cairo_fill(cr);
                                       });
            EXPECT_TRUE(placed.image);
            frame();
            return !placed.resample && cache.misses() == misses;  // its exact raster, found
        };
        found(0);
        for (int f = 0; f < 3; ++f) found(c.left);  // made, then drawn from again
        EXPECT_TRUE(found(c.left));
        for (int f = 0; f < 3; ++f) found(c.next);
        cache.finishBackground();
        EXPECT_EQ(found(c.left), c.leftKept);
    }
    cache.setAnimationBudget(24 * kMB);
}

// Copies of bitmaps (still ones cheap to draw directly, moving ones) give way sooner than other
// stale rasters once the cache is past part of its budget: after a few frames unused, not thirty.
// With room to spare, or drawn lately, they stay.
TEST_F(RasterCacheRetention, StaleBitmapCopiesGoSoonerPastPartOfTheBudget) {
    struct Case {
        const char* what;
        bool moving;
        std::size_t budget;
        int framesUnused;
        bool kept;
    };
    const Case cases[] = {
        {"still, past part of the budget, 3 frames", false, 4 * kMB, 3, true},
        {"still, past part of the budget, 10 frames", false, 4 * kMB, 10, false},
        {"still, room to spare, 10 frames", false, 64 * kMB, 10, true},
        {"moving, past part of the budget, 3 frames", true, 4 * kMB, 3, true},
        {"moving, past part of the budget, 10 frames", true, 4 * kMB, 10, false},
        {"moving, room to spare, 10 frames", true, 64 * kMB, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        cache.setByteBudget(c.budget);
        cache.setAnimationBudget(0);
        Content busy{900};  // 3.1 MB, drawn on every render
        auto bitmap = std::make_shared<int>(0);
        // A bitmap of 300 x 300 scaled by 1.2 (0.5 MB), asked for as the renderer asks for bitmaps.
        auto copy = [&](double x) {
            RasterCache::Source source{bitmap.get(), bitmap, 0, 4, true, true};
            return cache.raster(
                source, {0, 0, 300, 300}, Matrix{1.2, 0, 0, 1.2, x, 0}, ColorTransform{}, {0, 0, 2000, 2000},
                [](cairo_t* cr) {
                    cairo_set_source_rgb(cr, 0.2, 0.5, 0.9);
                    cairo_rectangle(cr, 0, 0, 300, 300);
                    cairo_fill(cr);
                },
                true);
        };
        draw(busy, 1.0);
        EXPECT_TRUE(copy(0).declined) << "not asked for before: drawn directly";
        frame();
        draw(busy, 1.0);
        const std::size_t withoutCopy = cache.bytes();
        ASSERT_TRUE(copy(c.moving ? 37.3 : 0).image) << "asked for again: copied";
        frame();
        const std::size_t withCopy = cache.bytes();
        ASSERT_GT(withCopy, withoutCopy);
        // Drawn from once more (moving on: at another place on the same half-pixel grid), so that it
        // counts as reused.
        draw(busy, 1.0);
        auto misses = cache.misses();
        ASSERT_TRUE(copy(c.moving ? 50.6 : 0).image);
        ASSERT_EQ(cache.misses(), misses) << "its copy found";
        frame();
        ASSERT_EQ(cache.bytes(), withCopy);
        for (int f = 0; f < c.framesUnused; ++f) {
            EXPECT_FALSE(draw(busy, 1.0)) << f;
            frame();
        }
        EXPECT_EQ(cache.bytes(), c.kept ? withCopy : withoutCopy);
    }
    cache.setByteBudget(64 * kMB);
}

// A bitmap's copy, and the scaled rasters made from it as the renderer makes them, go at the end of
// the render once the bitmap they copy is gone or its pixels change (a transition's tiles turned
// back to blank when it ends): they could serve no render again. Unchanged, or with no holder to
// look at, they stay.
TEST_F(RasterCacheRetention, CopiesOfAChangedBitmapGoAtTheEndOfTheRender) {
    enum class Then { Unchanged, PixelsChanged, BitmapGone };
    struct Case {
        const char* what;
        bool ownerGiven;
        Then then;
        bool kept;
    };
    const Case cases[] = {
        {"unchanged", true, Then::Unchanged, true},
        {"pixels changed", true, Then::PixelsChanged, false},
        {"bitmap gone", true, Then::BitmapGone, false},
        {"pixels changed, no holder given", false, Then::PixelsChanged, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        auto bitmap = std::make_shared<BitmapData>(300, 300, true, 0xFF3366CCu);
        std::weak_ptr<const BitmapData> owner;
        if (c.ownerGiven) owner = bitmap;
        auto drawScaled = [&] { return drawBitmapScaled(*bitmap, owner); };
        EXPECT_TRUE(drawScaled().declined) << "not asked for before: drawn directly";
        frame();
        ASSERT_TRUE(drawScaled().image) << "asked for again: copied";
        frame();
        std::weak_ptr<const RasterImage> copy = cache.colorTransformed(*bitmap, ColorTransform{}, owner);
        const std::size_t withRaster = cache.bytes();
        ASSERT_GT(withRaster, 0u);
        frame();
        if (c.then == Then::PixelsChanged) bitmap->setPixel32(0, 0, 0xFFFFFFFFu);
        if (c.then == Then::BitmapGone) bitmap.reset();
        frame();
        // Two renders: the scaled raster goes with the copy it was made from.
        frame();
        EXPECT_EQ(!copy.expired(), c.kept);
        EXPECT_EQ(cache.bytes(), c.kept ? withRaster : 0u);
    }
}

// Released content goes at once, with room to spare: a drawing's raster, one still being painted
// over the next renders (nothing lands for it later), a bitmap's copy with the scaled raster made
// from it. Other content keeps its raster; released content asked for again is made again.
TEST_F(RasterCacheRetention, ReleasedContentGoesAtOnce) {
    enum class Kind { Drawn, BeingPainted, BitmapCopy };
    struct Case {
        const char* what;
        Kind kind;
    };
    const Case cases[] = {
        {"a drawing's raster", Kind::Drawn},
        {"a raster still being painted", Kind::BeingPainted},
        {"a bitmap's copy and its scaled raster", Kind::BitmapCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cache.clear();
        Content other{300}, content{600};
        auto bitmap = std::make_shared<BitmapData>(300, 300, true, 0xFF3366CCu);
        for (int f = 0; f < 2; ++f) {
            draw(other, 1.0);
            frame();
        }
        const std::size_t otherBytes = cache.bytes();
        std::weak_ptr<const RasterImage> copy;
        if (c.kind == Kind::Drawn) {
            for (int f = 0; f < 2; ++f) {
                draw(content, 1.0);
                frame();
            }
            ASSERT_GT(cache.bytes(), otherBytes);
        } else if (c.kind == Kind::BeingPainted) {
            cache.setPreparing(true);
            place(content, 1.0, true);
            cache.setPreparing(false);
            ASSERT_EQ(cache.backgroundJobs(), 1u);
        } else {
            drawBitmapScaled(*bitmap);
            frame();
            ASSERT_TRUE(drawBitmapScaled(*bitmap).image) << "asked for again: copied";
            frame();
            copy = cache.colorTransformed(*bitmap, ColorTransform{});
            ASSERT_GT(cache.bytes(), otherBytes);
        }
        if (c.kind == Kind::BitmapCopy)
            cache.releaseBitmap(bitmap->id());
        else
            cache.release(content.owner.get());
        EXPECT_EQ(cache.bytes(), otherBytes);
        EXPECT_EQ(cache.backgroundJobs(), 0u);
        EXPECT_TRUE(copy.expired());
        cache.finishBackground();
        frame();
        EXPECT_EQ(cache.bytes(), otherBytes) << "nothing painted for it lands later";
        EXPECT_FALSE(draw(other, 1.0)) << "other content keeps its raster";
        if (c.kind == Kind::Drawn) {
            EXPECT_TRUE(draw(content, 1.0)) << "asked for again: made again";
        }
        frame();
    }
}

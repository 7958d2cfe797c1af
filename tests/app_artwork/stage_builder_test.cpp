// The per-stage builder: names, the geometry of parts, slots, shadows, tray and finished object
// (checked through the real renderer), and the drawing convention's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/StageBuilder.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/library/CairoPixels.h"
#include "platform/library/Library.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "platform_library/TempAssets.h"

using namespace platform;

namespace {

// The object's reference point on the play screen.
constexpr double kOriginX = 320, kOriginY = 590;

// Draws the tree into a fresh surface that cairo starts as fully transparent, so an undrawn pixel
// has alpha 0. The root's own matrix goes in as the starting transform, which is why callers place
// a clip by setting its x and y. The pool and cache live for one call, so two calls share no
// cached rasters. The cairo context is destroyed before the pixels are read and the surface after.
std::shared_ptr<BitmapData> render(const DisplayObject& root, int w = 640, int h = 1120) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    RenderPool pool;  // no runtime: the renderer's own cache and threads
    RasterCache cache(pool);
    Renderer(cache, pool).render(root, cr, root.transformMatrix());
    cairo_destroy(cr);
    auto out = bitmapFromSurface(surface);
    cairo_surface_destroy(surface);
    return out;
}

// Gives null when the parent is not a container, so callers assert on the result before using it.
std::shared_ptr<DisplayObject> child(const DisplayObject& parent, const std::string& name) {
    auto c = dynamic_cast<const DisplayObjectContainer*>(&parent);
    return c ? c->getChildByName(name) : nullptr;
}

// Names one drawn stage and the number of parts its drawing must have. Part numbers run from 1 to
// parts, and the loops below rely on that.
struct StageCase {
    int world, stage, parts;
};
// These are drawings of the real assets, so adding or removing a part group in one of them means
// changing its count here.
const StageCase kDrawn[] = {{1, 1, 7}, {1, 2, 14}, {3, 5, 19}};

// Forms the middle of the asset names and the suffix of the test names: world 3, stage 5 gives
// "3_5", as in "anser_3_5". The underscore is allowed in a gtest parameter name, a dash would not
// be.
std::string key(const StageCase& c) {
    return std::to_string(c.world) + "_" + std::to_string(c.stage);
}

// gtest makes a new fixture object for each test, so clips and released pictures of one test never
// reach the next through lib.
class DrawnStages : public ::testing::TestWithParam<StageCase> {
  protected:
    Library lib;  // the project's own assets
};

TEST_P(DrawnStages, PartsAreWholePixelPicturesCentredOnTheirSlots) {
    const auto& c = GetParam();
    auto art = StageBuilder::of(lib).stage(c.world, c.stage);
    ASSERT_TRUE(art) << StageBuilder::of(lib).error(c.world, c.stage);
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // element, so the index is in range.
    EXPECT_TRUE(art->warnings().empty()) << art->warnings()[0];
    ASSERT_EQ(art->partCount(), c.parts);
    auto outline = lib.createClip("anser_" + key(c));
    ASSERT_TRUE(outline);
    for (int p = 1; p <= c.parts; ++p) {
        SCOPED_TRACE("part " + std::to_string(p));
        auto bd = lib.bitmap("parts_" + key(c) + "_" + std::to_string(p));
        ASSERT_TRUE(bd);
        // Compares pointers, not contents: the library must hand out the very bitmap the builder
        // holds, which the release tests below depend on.
        EXPECT_EQ(bd, art->partBitmap(p));
        // Even sizes make half the width and height whole numbers. A bitmap 34 wide centred on a
        // whole x starts 17 pixels to the left of it, on a pixel boundary, and is drawn without
        // resampling.
        EXPECT_EQ(bd->width() % 2, 0);
        EXPECT_EQ(bd->height() % 2, 0);
        // Transparent outside the part: the one-pixel frame is empty.
        for (int x = 0; x < bd->width(); ++x) EXPECT_EQ(bd->getPixel32(x, 0) >> 24, 0u);
        auto ans = child(*outline, "ans_" + std::to_string(p));
        ASSERT_TRUE(ans);
        Point slot = art->slotCenter(p);
        EXPECT_EQ(ans->x, slot.x);
        EXPECT_EQ(ans->y, slot.y);
        // Equal to its own floor means a whole number. Together with the even sizes this puts the
        // corners of the part on whole pixels.
        EXPECT_EQ(slot.x, std::floor(slot.x));
        EXPECT_EQ(slot.y, std::floor(slot.y));
        // ans_k draws img(k)'s bitmap itself, centred, unscaled.
        auto inner = std::dynamic_pointer_cast<Bitmap>(
            std::dynamic_pointer_cast<DisplayObjectContainer>(ans)->getChildAt(0));
        ASSERT_TRUE(inner);
        // The picture comes through imageOf(p) because a part may reuse the image of another part,
        // in which case both numbers lead to one bitmap.
        EXPECT_EQ(inner->bitmapData, art->partBitmap(art->imageOf(p)));
        EXPECT_EQ(inner->x, -bd->width() / 2.0);
        EXPECT_EQ(inner->y, -bd->height() / 2.0);
        EXPECT_EQ(inner->scaleX, 1);
        // Nothing of the object below its standing line.
        EXPECT_LE(slot.y + bd->height() / 2.0, 2);
    }
}

// A part carried to its slot position (the dragged bitmap centred there) covers that slot's
// shadow exactly: where the part is opaque nothing of the shadow shows, and the shadow never
// reaches past the part.
TEST_P(DrawnStages, APartDroppedOnItsSlotCoversItsShadowExactly) {
    const auto& c = GetParam();
    auto art = StageBuilder::of(lib).stage(c.world, c.stage);
    ASSERT_TRUE(art);
    // Three renders are compared for each part: its shadow alone, shadow and part together, and
    // the part alone. They share one size and one origin, so the same index means the same place
    // in each of them.
    for (int p = 1; p <= c.parts; ++p) {
        SCOPED_TRACE("part " + std::to_string(p));
        // A new clip is made for each part, since the loop hides children of it and later the
        // whole clip.
        auto outline = lib.createClip("anser_" + key(c));
        outline->x = kOriginX;
        outline->y = kOriginY;
        auto base = std::dynamic_pointer_cast<DisplayObjectContainer>(child(*outline, "_base"));
        ASSERT_TRUE(base);
        // Leaves visible just the shadow layer, then within it just the shadow of part p. Without
        // this the neighbours' shadows would count as leaks around the part.
        for (const auto& ch : outline->children()) ch->visible = ch == base;
        for (const auto& s : base->children()) s->visible = s->name == "slot_" + std::to_string(p);
        auto slot = child(*outline, "ans_" + std::to_string(p));
        auto bd = lib.bitmap("parts_" + key(c) + "_" + std::to_string(p));

        auto scene = std::make_shared<Sprite>();
        scene->addChild(outline);
        auto dragged = std::make_shared<Bitmap>(bd, true);
        // Slot positions are centres relative to the object's origin, while a bitmap is placed by
        // its top left corner, hence the origin added and half the size taken off.
        dragged->x = kOriginX + slot->x - bd->width() / 2.0;
        dragged->y = kOriginY + slot->y - bd->height() / 2.0;
        // The order of these steps matters: the first render has to come before the part is added,
        // and the outline is hidden only after the combined render.
        auto shadowOnly = render(*scene);
        scene->addChild(dragged);
        auto together = render(*scene);
        outline->visible = false;
        auto partOnly = render(*scene);

        int shadowPixels = 0, opaquePixels = 0, mismatches = 0, leaks = 0, offShape = 0;
        const auto &s = shadowOnly->pixels(), &t = together->pixels(), &q = partOnly->pixels();
        const int w = partOnly->width(), h = partOnly->height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::size_t i = std::size_t(y) * w + x;
                // Pixels hold alpha in their top byte, so the shift leaves a value from 0 to 255.
                std::uint32_t pa = q[i] >> 24, sa = s[i] >> 24;
                shadowPixels += sa > 0;
                opaquePixels += pa == 255;
                // Looks only at fully opaque part pixels. At a half transparent edge the shadow
                // may rightly show through, so a difference there is no mismatch.
                if (pa == 255 && t[i] != q[i]) ++mismatches;
                // Counts shadow where the part has no ink at all, which would be seen as a rim
                // around a placed part.
                if (pa == 0 && sa != 0) ++leaks;
                // The shadow's alpha is the part's alpha eroded by one pixel, in the same place.
                std::uint32_t eroded = 255;
                // Takes the smallest alpha of the pixel and its eight neighbours. A solid block 10
                // pixels wide keeps 8, because its first and last columns touch alpha 0.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        // Beyond the edge of the picture alpha counts as 0, so a part touching the
                        // edge would be eroded there as well. The test on the bounds also keeps
                        // the index valid.
                        std::uint32_t a =
                            xx < 0 || yy < 0 || xx >= w || yy >= h ? 0 : q[std::size_t(yy) * w + xx] >> 24;
                        eroded = std::min(eroded, a);
                    }
                // Compares exact alphas, so soft edges have to agree too and not just the solid
                // inside.
                if (sa != eroded) ++offShape;
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(leaks, 0);
        EXPECT_EQ(offShape, 0);
        // The shadow is the part's own shape (eroded by a pixel), not a token mark.
        EXPECT_GT(shadowPixels, opaquePixels * 6 / 10);
        // With 1000 opaque pixels the shadow must cover more than 600 and at most 1001. The
        // multiplication comes before the integer division, so less than one pixel is lost to
        // rounding.
        EXPECT_LE(shadowPixels, opaquePixels + 1);
    }
}

TEST_P(DrawnStages, TrayStripHoldsEveryPartOnItsBand) {
    const auto& c = GetParam();
    auto strip = lib.createClip("runner_" + key(c));
    ASSERT_TRUE(strip);
    // The band is expected as child 0, below the parts in drawing order. A part placed before it
    // would be painted over.
    auto band = std::dynamic_pointer_cast<Shape>(strip->getChildAt(0));
    ASSERT_TRUE(band);
    // Measured in the strip's coordinates, like the bounds of the parts below, so the two can be
    // compared directly.
    Rectangle bandBounds = band->getBounds(strip.get());
    std::vector<double> xs;
    for (int p = 1; p <= c.parts; ++p) {
        SCOPED_TRACE("part " + std::to_string(p));
        auto tray = child(*strip, "parts_" + std::to_string(p));
        ASSERT_TRUE(tray);
        EXPECT_EQ(tray->y, 0);
        xs.push_back(tray->x);
        Rectangle b = tray->getBounds(strip.get());
        // The extra pixel leaves room for bounds that come out slightly larger than the fitted
        // size.
        EXPECT_LE(b.width, StageArtwork::kTrayFit + 1);
        EXPECT_LE(b.height, StageArtwork::kTrayFit + 1);
        EXPECT_GE(b.y, bandBounds.y);
        EXPECT_LE(b.bottom(), bandBounds.bottom());
        // A presses between two parts lands on the band.
        EXPECT_TRUE(band->hitTestContent(tray->x + StageArtwork::kTrayCell / 2.0, 0));
    }
    // The tray order need not follow the part numbers, so the positions are sorted before
    // neighbours are compared. Unsorted, a gap could come out negative.
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 100);
    EXPECT_LE(bandBounds.x, 0);
    // The band goes on for at least half a cell past the last part, so the area to the right of
    // that part can be pressed as well.
    EXPECT_GE(bandBounds.right(), xs.back() + StageArtwork::kTrayCell / 2.0);
    EXPECT_LE(bandBounds.height, 140);
}

TEST_P(DrawnStages, FinishedObjectStartsAndEndsAsTheFilledOutline) {
    const auto& c = GetParam();
    auto finished = lib.createClip("clear_" + key(c));
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->isPlaying());  // a new multi-frame clip plays
    auto haikei = child(*finished, "_haikei");
    ASSERT_TRUE(haikei);
    // The outline clip it is compared with has no backdrop, so the backdrop is hidden before the
    // first render. It stays hidden for the later renders of this clip.
    haikei->visible = false;
    finished->x = kOriginX;
    finished->y = kOriginY;
    auto still = render(*finished);

    auto outline = lib.createClip("anser_" + key(c));
    outline->x = kOriginX;
    outline->y = kOriginY;
    // The shadows are hidden because they would show through the soft edges of the parts and break
    // an exact comparison.
    child(*outline, "_base")->visible = false;
    EXPECT_EQ(render(*outline)->pixels(), still->pixels());

    finished->gotoAndStop(finished->totalFrames() / 3);
    EXPECT_NE(render(*finished)->pixels(), still->pixels());  // it moves in between
    // Jumping to the last frame with play still stops there, which shows that the stop belongs to
    // the frame. With gotoAndStop the next check would prove nothing.
    finished->gotoAndPlay(finished->totalFrames());
    EXPECT_FALSE(finished->isPlaying());  // stop on the last frame
    EXPECT_EQ(render(*finished)->pixels(), still->pixels());

    // The still image, bottom-centred on the origin, is the same picture.
    auto view = lib.bitmap("view_" + key(c) + "_3");
    ASSERT_TRUE(view);
    auto image = std::make_shared<Bitmap>(view);
    // The origin is the middle of the bottom edge: half the width to the left and the full height
    // up. This is where the still image has to sit to match the clip pixel for pixel.
    image->x = kOriginX - view->width() / 2.0;
    image->y = kOriginY - view->height();
    auto holder = std::make_shared<Sprite>();
    holder->addChild(image);
    EXPECT_EQ(render(*holder)->pixels(), still->pixels());
}

TEST_P(DrawnStages, BoxesShareOneOutlineSize) {
    const auto& c = GetParam();
    // Only numbers 1 and 2 have the fixed view size. View 3 is the still image of the finished
    // object and is not measured here.
    for (int n = 1; n <= 2; ++n) {
        auto box = lib.bitmap("hako_" + key(c) + "_" + std::to_string(n));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->width(), StageArtwork::kBoxW);
        EXPECT_EQ(box->height(), StageArtwork::kBoxH);
        auto view = lib.bitmap("view_" + key(c) + "_" + std::to_string(n));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->width(), StageArtwork::kViewW);
        EXPECT_EQ(view->height(), StageArtwork::kViewH);
    }
    // The two boxes must be different pictures, since equal sizes alone would also pass if one
    // were handed out under both names.
    EXPECT_NE(lib.bitmap("hako_" + key(c) + "_1")->pixels(), lib.bitmap("hako_" + key(c) + "_2")->pixels());
    // One number past the end gives a null bitmap: boxes stop at 2, views at 3 and parts at the
    // stage's own count.
    EXPECT_FALSE(lib.bitmap("hako_" + key(c) + "_3"));
    EXPECT_FALSE(lib.bitmap("view_" + key(c) + "_4"));
    EXPECT_FALSE(lib.bitmap("parts_" + key(c) + "_" + std::to_string(c.parts + 1)));
}

// A stage no longer shown lets its part pictures, shadows and tray images go; played again, through
// the clips already made or new ones, it shows exactly the same pictures. The stage kept stays made.
TEST_P(DrawnStages, PicturesLetGoAreMadeAgainTheSame) {
    const auto& c = GetParam();
    auto& builder = StageBuilder::of(lib);
    auto art = builder.stage(c.world, c.stage);
    ASSERT_TRUE(art);
    auto place = [](const std::shared_ptr<MovieClip>& clip) {
        clip->x = kOriginX;
        clip->y = kOriginY;
        return clip;
    };
    auto outline = place(lib.createClip("anser_" + key(c)));
    auto strip = place(lib.createClip("runner_" + key(c)));
    auto finished = place(lib.createClip("clear_" + key(c)));
    ASSERT_TRUE(outline && strip && finished);
    // A frame in the middle of the animation is used, because the first and last frames look like
    // the plain outline and would not show a part remade for the wrong place.
    finished->gotoAndStop(finished->totalFrames() / 3);
    // Declared with auto and not auto&, so the pixels are copied. A reference would point into a
    // rendered bitmap that is gone at the end of the statement.
    const auto outlinePicture = render(*outline)->pixels(), stripPicture = render(*strip)->pixels(),
               finishedPicture = render(*finished)->pixels();
    std::vector<std::vector<std::uint32_t>> parts;
    for (int p = 1; p <= c.parts; ++p) parts.push_back(art->partBitmap(p)->pixels());
    const auto view = lib.bitmap("view_" + key(c) + "_3");
    ASSERT_TRUE(view);
    // Reading the pixels makes them now, so the later check that this picture is still made has
    // something to find.
    view->pixels();

    // The argument is the stage to keep. Naming the current stage frees nothing, while {0, 0}
    // matches none of the stages here and lets this one go.
    EXPECT_EQ(builder.releasePictures({c.world, c.stage}), 0u);  // the stage kept
    EXPECT_TRUE(art->partBitmap(1)->pixelsMade());
    EXPECT_GT(builder.releasePictures({0, 0}), 0u);
    // The bitmap objects live on through art and the clips. What goes is their pixels, and
    // pixelsMade() asks about those without making them again.
    for (int p = 1; p <= c.parts; ++p) EXPECT_FALSE(art->partBitmap(p)->pixelsMade()) << p;
    EXPECT_TRUE(view->pixelsMade());  // the house view's picture stays

    // Rendering the clips made before the release has to bring the pixels back, with the third
    // frame position of the finished clip unchanged.
    EXPECT_EQ(render(*outline)->pixels(), outlinePicture);
    EXPECT_EQ(render(*strip)->pixels(), stripPicture);
    EXPECT_EQ(render(*finished)->pixels(), finishedPicture);
    // The renders above made the pictures again, so they are released once more. Otherwise the new
    // clips would find them ready and the remaking would go untested.
    builder.releasePictures({0, 0});
    auto again = place(lib.createClip("anser_" + key(c)));
    auto stripAgain = place(lib.createClip("runner_" + key(c)));
    EXPECT_EQ(render(*again)->pixels(), outlinePicture);
    EXPECT_EQ(render(*stripAgain)->pixels(), stripPicture);
    for (int p = 1; p <= c.parts; ++p) {
        // The name still leads to the same bitmap object after two releases, so holders of the old
        // pointer and new callers share one picture.
        EXPECT_EQ(lib.bitmap("parts_" + key(c) + "_" + std::to_string(p)), art->partBitmap(p));
        EXPECT_EQ(art->partBitmap(p)->pixels(), parts[std::size_t(p - 1)]) << p;
    }
}

// Once the house view is gone its pictures go; asked for again (as the house view asks, on the
// band threads), each holder's bitmap shows exactly the same picture. The other pictures stay.
TEST_P(DrawnStages, HouseViewPicturesLetGoAreMadeAgainTheSame) {
    const auto& c = GetParam();
    auto& builder = StageBuilder::of(lib);
    auto art = builder.stage(c.world, c.stage);
    ASSERT_TRUE(art);
    std::vector<std::shared_ptr<BitmapData>> views;
    std::vector<std::vector<std::uint32_t>> pictures;
    for (int n = 1; n <= 3; ++n) {
        views.push_back(lib.bitmap("view_" + key(c) + "_" + std::to_string(n)));
        ASSERT_TRUE(views.back());
        // Reading makes each view, and push_back copies its pixels, so the record survives the
        // release.
        pictures.push_back(views.back()->pixels());
    }
    const auto box = lib.bitmap("hako_" + key(c) + "_2");
    ASSERT_TRUE(box);
    const auto boxPicture = box->pixels();
    // The views must differ, or a mix-up between holders would pass unnoticed in the comparisons
    // below.
    EXPECT_NE(pictures[0], pictures[1]);

    EXPECT_GT(builder.releaseViewPictures(), 0u);
    for (const auto& view : views) EXPECT_FALSE(view->pixelsMade());
    EXPECT_TRUE(box->pixelsMade());
    RenderPool workers;
    // Index i runs from 0 to 2 and view numbers from 1 to 3. The three views are asked for side by
    // side, and each call must return the bitmap object already held.
    workers.parallelFor(3, [&](int i) { EXPECT_EQ(art->view(i + 1), views[std::size_t(i)]); });
    for (int n = 1; n <= 3; ++n) {
        // Made again in the form they are drawn in, which holds their pixels: read, they are the same.
        const auto& view = views[std::size_t(n - 1)];
        const auto& picture = pictures[std::size_t(n - 1)];
        // Checked before anything reads the straight pixels: view() prepares the premultiplied
        // form, and pixelsMade() stays false until pixels() is called further down.
        EXPECT_FALSE(view->pixelsMade()) << n;
        const auto drawn = view->premultiplied();
        // The expected picture is converted from the recorded straight pixels by the same routine,
        // so both sides round alike and can be compared exactly.
        const auto expected = RasterImage::fromStraight(picture.data(), view->width(), view->height());
        ASSERT_TRUE(drawn);
        EXPECT_TRUE(std::ranges::equal(drawn->pixels(), expected->pixels())) << n;
        EXPECT_EQ(view->pixels(), picture) << n;
    }
    // Let go again, then drawn straight from the holder's bitmap.
    auto reference = std::make_shared<BitmapData>(StageArtwork::kViewW, StageArtwork::kViewH, true, 0);
    // This bitmap is filled by hand from the record and does not belong to the builder, so the
    // release on the next line cannot touch it. Index 1 is view number 2.
    reference->mutablePixels() = pictures[1];
    builder.releaseViewPictures();
    EXPECT_EQ(render(Bitmap(views[1]))->pixels(), render(Bitmap(reference))->pixels());
    EXPECT_EQ(lib.bitmap("view_" + key(c) + "_2"), views[1]);
    EXPECT_EQ(box->pixels(), boxPicture);
}

// The generator turns {3, 5, 19} into the suffix "stage_3_5", so a failing stage can be seen and
// filtered by name.
INSTANTIATE_TEST_SUITE_P(Samples, DrawnStages, ::testing::ValuesIn(kDrawn),
                         [](const auto& info) { return "stage_" + key(info.param); });

// A stage built with the house view's pictures, its parts let go and recorded again when it is
// opened, shows exactly the pictures of the stage built and opened alone; and so again once its
// pictures are let go.
TEST(StageRooms, StagesOpenedAfterTheHouseViewShowTheirPicturesAsBuiltAlone) {
    Library house;
    // Asking for a view first is what sets up the case: this library meets stage 1_2 through the
    // house view before the stage is opened.
    ASSERT_TRUE(house.bitmap("view_1_2_3"));
    auto& builder = StageBuilder::of(house);
    // Collects the outline and tray pictures of one stage. The lambda returns a value, so it
    // cannot use ASSERT. On a missing clip it records the failure and returns a shorter list,
    // which also fails the comparison.
    auto pictures = [](Library& lib, const std::string& stage) {
        std::vector<std::vector<std::uint32_t>> out;
        for (const char* clip : {"anser_", "runner_"}) {
            auto c = lib.createClip(clip + stage);
            EXPECT_TRUE(c);
            if (!c) return out;
            c->x = kOriginX;
            c->y = kOriginY;
            out.push_back(render(*c)->pixels());
        }
        return out;
    };
    for (const auto& c : kDrawn) {
        SCOPED_TRACE(key(c));
        // A second library per stage gives the reference: nothing else was asked of it, so its
        // pictures are those of the stage built on its own.
        Library alone;
        const auto expected = pictures(alone, key(c));
        const auto art = builder.stage(c.world, c.stage),
                   own = StageBuilder::of(alone).stage(c.world, c.stage);
        ASSERT_TRUE(art && own);
        EXPECT_EQ(pictures(house, key(c)), expected);
        for (int p = 1; p <= c.parts; ++p)
            EXPECT_EQ(art->partBitmap(p)->pixels(), own->partBitmap(p)->pixels()) << p;
        // Both kinds of picture are released before the second round, so the comparison below
        // covers pictures that had to be made again.
        builder.releasePictures({0, 0});
        builder.releaseViewPictures();
        EXPECT_EQ(art->view(3)->pixels(), own->view(3)->pixels());
        EXPECT_EQ(pictures(house, key(c)), expected);
    }
}

// A box asked for before its stage is built is made on its own when first needed (any number of
// them side by side); each is the picture of the stage built alone.
TEST(StageRooms, BoxesMadeAheadAreTheOnesOfTheStageBuiltAlone) {
    // This library is asked for boxes alone in the loop. The stages to compare with are built in
    // libraries of their own.
    Library together;
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        std::vector<std::shared_ptr<BitmapData>> boxes;
        for (int s = 1; s <= 5; ++s)
            boxes.push_back(together.bitmap("hako_1_" + std::to_string(s) + "_" + std::to_string(n)));
        for (const auto& box : boxes) ASSERT_TRUE(box);
        RenderPool workers;
        // Five boxes of different stages are made at the same time on the worker threads. Reading
        // the pixels is what makes them.
        workers.parallelFor(5, [&boxes](int i) { boxes[std::size_t(i)]->pixels(); });
        for (int s = 1; s <= 5; ++s) {
            Library alone;
            auto one = StageBuilder::of(alone).stage(1, s);
            ASSERT_TRUE(one);
            ASSERT_TRUE(boxes[std::size_t(s - 1)]);
            // Box s of the shared library sits at index s - 1, as the list was filled from stage 1
            // upwards.
            EXPECT_EQ(one->box(n)->pixels(), boxes[std::size_t(s - 1)]->pixels()) << "stage 1_" << s;
        }
    }
    // The house's pictures of a room likewise, and the stages play as before.
    auto view = together.bitmap("view_2_3_1");
    Library alone;
    ASSERT_TRUE(view);
    EXPECT_EQ(StageBuilder::of(alone).stage(2, 3)->view(1)->pixels(), view->pixels());
    auto strip = together.createClip("runner_2_4");
    ASSERT_TRUE(strip);
    // The strip holds the band plus one child for each part, so a stage whose boxes or views came
    // first still gets its full tray.
    EXPECT_EQ(strip->numChildren(), 1 + StageBuilder::of(together).stage(2, 4)->partCount());
}

TEST(StageNames, ParseOnlyPlainDecimalNames) {
    using K = StageBuilder::Name::Kind;
    // In rows with ok false the kind and the numbers are fillers and are never compared. Kinds
    // without a number of their own report 0 for n.
    struct Case {
        const char* name;
        bool ok;
        K kind;
        int w, s, n;
    } cases[] = {
        {"parts_12_5_41", true, K::Part, 12, 5, 41}, {"anser_3_5", true, K::Outline, 3, 5, 0},
        {"runner_3_5", true, K::Strip, 3, 5, 0},     {"clear_1_2", true, K::Finished, 1, 2, 0},
        {"view_1_3_3", true, K::View, 1, 3, 3},      {"hako_10_4_1", true, K::Box, 10, 4, 1},
        {"parts_01_1_1", false, K::Part, 0, 0, 0},   {"parts_1_1", false, K::Part, 0, 0, 0},
        {"anser_1_1_1", false, K::Part, 0, 0, 0},    {"parts_1_1_x", false, K::Part, 0, 0, 0},
        {"parts_1_1_-1", false, K::Part, 0, 0, 0},   {"kagi_1", false, K::Part, 0, 0, 0},
        {"runner__5", false, K::Part, 0, 0, 0},      {"hako_1_1_", false, K::Part, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto n = StageBuilder::parseName(c.name);
        // The rejected names have a leading zero, a field missing or too many, an empty field, a
        // sign, a letter or an unknown prefix. This check runs before the result is dereferenced.
        ASSERT_EQ(n.has_value(), c.ok) << c.name;
        if (!n) continue;
        EXPECT_EQ(n->kind, c.kind) << c.name;
        EXPECT_EQ(n->world, c.w) << c.name;
        EXPECT_EQ(n->stage, c.s) << c.name;
        EXPECT_EQ(n->number, c.n) << c.name;
    }
}

// Wraps part groups in a complete drawing. The view box runs from -300 to 300 across and from -460
// to 10 down, with y = 0 as the standing line. The group inside defs is there to be passed over,
// and rootExtra adds attributes to the svg element.
std::string stageSvg(const std::string& body, const std::string& rootExtra = "") {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="-300 -460 600 470" )" +
           rootExtra + ">\n<defs><g id=\"ignored\"><rect width=\"5\" height=\"5\"/></g></defs>\n" + body +
           "\n</svg>\n";
}

// Tests write their drawings into a temporary folder first and then make a Library over it.
class DrawingConvention : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogCapture([this](const std::string& l) { logLines.push_back(l); });
    }
    // The capture holds a pointer to this fixture, so it has to be cleared before the fixture is
    // destroyed. A later log line would otherwise write into a dead object.
    void TearDown() override { setLogCapture({}); }
    tests::TempAssets assets;
    std::vector<std::string> logLines;
};

TEST_F(DrawingConvention, FractionalDrawingsGetWholePixelSlotsAndReusedImagesAreShared) {
    assets.write("stages/2_1.svg", stageSvg(R"svg(
<g id="part_2"><rect x="-40.3" y="-100.6" width="31.1" height="20.2" fill="#884422"/></g>
<g id="part_1" data-anim="spin"><rect x="10.25" y="-60" width="41" height="41" fill="#224488"/></g>
<g id="part_3" data-img="2"><use xlink:href="#part_2" transform="translate(80 -7)"/></g>
<g id="backdrop"><rect x="-200" y="-300" width="400" height="300" fill="#eeeeee"/></g>)svg",
                                            R"(data-tray-order="3 1 2")"));
    Library lib(assets.dir());
    auto art = StageBuilder::of(lib).stage(2, 1);
    ASSERT_TRUE(art) << StageBuilder::of(lib).error(2, 1);
    EXPECT_EQ(art->partCount(), 3);
    EXPECT_EQ(art->stackOrder(), (std::vector<int>{2, 1, 3}));  // document order
    EXPECT_EQ(art->trayOrder(), (std::vector<int>{3, 1, 2}));
    // Ink -40.3..-9.2 rounds out to -42..-8 padded (34 wide), -102..-79 grows to even (24 high).
    auto p2 = art->partBitmap(2);
    EXPECT_EQ(p2->width(), 34);
    EXPECT_EQ(p2->height(), 24);
    EXPECT_EQ(art->slotCenter(2).x, -25);
    // The rows -102..-79 are 23 high and grow by one at the bottom to -102..-78, whose middle is
    // -90. Growing at the top would give -91.
    EXPECT_EQ(art->slotCenter(2).y, -90);
    EXPECT_EQ(art->partBitmap(3), p2);
    EXPECT_EQ(lib.bitmap("parts_2_1_3"), p2);
    // Part 3 draws part 2 moved by (80, -7), so its slot is at (55, -97). Only the position
    // differs, the bitmap is shared.
    EXPECT_EQ(art->slotCenter(3).x, art->slotCenter(2).x + 80);
    EXPECT_EQ(art->slotCenter(3).y, art->slotCenter(2).y - 7);
    auto strip = lib.createClip("runner_2_1");
    ASSERT_TRUE(strip);
    // The tray order "3 1 2" reads from left to right, so x grows from part 3 to 1 to 2, unlike
    // the stacking order.
    EXPECT_LT(child(*strip, "parts_3")->x, child(*strip, "parts_1")->x);
    EXPECT_LT(child(*strip, "parts_1")->x, child(*strip, "parts_2")->x);
    // The backdrop group becomes _haikei; the spinning part turns during the animation.
    auto finished = lib.createClip("clear_2_1");
    ASSERT_TRUE(finished);
    EXPECT_EQ(child(*finished, "_haikei")->getBounds(finished.get()).width, 400);
    bool turned = false;
    // The whole animation is searched, because the clip looks like the still object at its start
    // and end and the turn may fall on any frame between.
    for (int f = 1; f <= finished->totalFrames(); ++f) {
        finished->gotoAndStop(f);
        for (const auto& ch : finished->children()) turned = turned || ch->rotation != 0;
    }
    EXPECT_TRUE(turned);
}

TEST_F(DrawingConvention, BrokenDrawingsGiveNoSymbolsAndSayWhy) {
    struct Case {
        // A row holds the groups of the drawing, extra attributes for its root and a piece of the
        // expected error text. The last row leaves its group unclosed, so it is not well-formed
        // XML.
        const char* body;
        const char* root;
        const char* error;
    } cases[] = {
        {"<g id=\"other\"><rect width=\"5\" height=\"5\"/></g>", "", "no part groups"},
        {"<g id=\"part_1\"><rect width=\"5\" height=\"5\"/></g><g id=\"part_3\"><rect width=\"5\" "
         "height=\"5\"/></g>",
         "", "not numbered 1..2"},
        {"<g id=\"part_01\"><rect width=\"5\" height=\"5\"/></g>", "", "bad part id 'part_01'"},
        {"<g id=\"part_1\"></g>", "", "part 1 draws nothing"},
        {"<g id=\"part_1\" data-img=\"1\"><rect width=\"5\" height=\"5\"/></g>", "", "bad data-img"},
        {"<g id=\"part_1\"><rect width=\"5\" height=\"5\"/></g>", "data-tray-order=\"2\"", "data-tray-order"},
        {"<g id=\"part_1\"><rect width=\"5\" height=\"5\"/>", "", "cannot be read"},
    };
    // Rows are numbered from 1 as stages 4_1, 4_2 and so on. The second loop restarts the count
    // and must walk the rows in the same order.
    int s = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string name = "4_" + std::to_string(s++);
        assets.write("stages/" + name + ".svg", stageSvg(c.body, c.root));
    }
    Library lib(assets.dir());
    s = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string k = "4_" + std::to_string(s);
        // A stage that fails has no names at all: has() says no, and clips and bitmaps come back
        // null. The reason is kept and read through error().
        EXPECT_FALSE(lib.has("anser_" + k));
        EXPECT_FALSE(lib.createClip("runner_" + k));
        EXPECT_FALSE(lib.bitmap("parts_" + k + "_1"));
        EXPECT_NE(StageBuilder::of(lib).error(4, s).find(c.error), std::string::npos)
            << StageBuilder::of(lib).error(4, s);
        ++s;
    }
}

TEST_F(DrawingConvention, StagesAreBuiltOnlyWhenOneOfTheirNamesIsAskedFor) {
    assets.write("stages/5_1.svg",
                 stageSvg("<g id=\"part_1\"><rect x=\"0\" y=\"-9\" width=\"9\" height=\"9\"/></g>"));
    assets.write("stages/5_2.svg", stageSvg("<g id=\"wrong\"/>"));
    Library lib(assets.dir());
    // Listing the drawings includes the broken one, since finding a file does not build it.
    EXPECT_EQ(StageBuilder::of(lib).drawnStages(), (std::vector<std::pair<int, int>>{{5, 1}, {5, 2}}));
    EXPECT_TRUE(lib.has("parts_5_1_1"));
    EXPECT_EQ(StageBuilder::of(lib).error(5, 2), "");  // not tried yet
    for (const auto& l : logLines) EXPECT_EQ(l.find("5_2"), std::string::npos) << l;
    // Asking for a name of 5_2 is what makes the builder try it. The checks for an empty error and
    // a silent log therefore have to stand above this line.
    EXPECT_FALSE(lib.has("anser_5_2"));
    EXPECT_NE(StageBuilder::of(lib).error(5, 2), "");
}

TEST_F(DrawingConvention, ObjectsReachingBelowTheStandingLineAreFlagged) {
    assets.write("stages/6_1.svg",
                 stageSvg("<g id=\"part_1\"><rect x=\"0\" y=\"-9\" width=\"9\" height=\"20\"/></g>"));
    Library lib(assets.dir());
    auto art = StageBuilder::of(lib).stage(6, 1);
    ASSERT_TRUE(art);
    // Reaching too low is a warning and not an error: the stage is still built and its names work.
    ASSERT_EQ(art->warnings().size(), 1u);
    EXPECT_NE(art->warnings()[0].find("below its standing line"), std::string::npos);
    // The still image keeps its bottom centre on the standing point: cut at y = 0.
    auto view = lib.bitmap("view_6_1_3");
    ASSERT_TRUE(view);
    // The rectangle runs from y = -9 down to 11. Uncut, the image would be at least 20 rows high,
    // so a height of 10 shows that what lies below 0 is gone.
    EXPECT_EQ(view->height(), 10);
}

}  // namespace

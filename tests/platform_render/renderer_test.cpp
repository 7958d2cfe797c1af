#include "platform/render/Renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "platform/app/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DrawingView.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RasterCache.h"

using namespace platform;

namespace {

constexpr std::uint32_t kOld = 0x80C86400;  // semi-transparent: a premultiplied round trip changes it

int channel(std::uint32_t p, int shift) {
    return int((p >> shift) & 0xFF);
}

// Expects a pixel within `tolerance` per channel (antialiasing and rounding only).
void expectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& where) {
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(channel(actual, shift), channel(expected, shift), tolerance)
            << where << ": got " << std::hex << actual << " expected " << expected;
}

std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics.beginFill(rgb, alpha);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

// A drawing painting one colour over its bounds, counting how often it is painted.
class SolidDrawing : public Drawing {
  public:
    SolidDrawing(Rectangle r, std::uint32_t rgb) : r_(r), rgb_(rgb) {}
    Rectangle bounds() const override { return r_; }
    bool hitTest(double x, double y) const override { return r_.contains(x, y); }
    void render(cairo_t* cr) const override {
        ++paints;
        cairo_set_source_rgb(cr, ((rgb_ >> 16) & 0xFF) / 255.0, ((rgb_ >> 8) & 0xFF) / 255.0,
                             (rgb_ & 0xFF) / 255.0);
        cairo_rectangle(cr, r_.x, r_.y, r_.width, r_.height);
        cairo_fill(cr);
    }
    mutable int paints = 0;

  private:
    Rectangle r_;
    std::uint32_t rgb_;
};

// A drawing of soft-edged rings that may be painted on several threads at once (or not).
class RingsDrawing : public Drawing {
  public:
    RingsDrawing(double size, bool anyThread) : size_(size), anyThread_(anyThread) {}
    Rectangle bounds() const override { return {0, 0, size_, size_}; }
    bool hitTest(double, double) const override { return false; }
    void render(cairo_t* cr) const override {
        ++paints;
        for (int i = 0; i < 12; ++i) {
            cairo_set_source_rgba(cr, 0.1 * (i % 10), 0.5, 1 - 0.08 * i, 0.4 + 0.05 * i);
            cairo_arc(cr, size_ / 2, size_ / 2, size_ * (0.48 - i * 0.035), 0, 6.283185307179586);
            cairo_set_line_width(cr, size_ / 60);
            cairo_stroke(cr);
        }
    }
    bool concurrentRender() const override { return anyThread_; }
    mutable std::atomic<int> paints{0};

  private:
    double size_;
    bool anyThread_;
};

// Snapshot fixture: a root whose own placement, visibility and alpha must not matter.
class SnapshotTest : public testing::Test {
  protected:
    void SetUp() override {
        root = std::make_shared<Sprite>();
        root->x = 500;
        root->y = -300;
        root->alpha = 0.1;
        root->visible = false;
        root->scaleX = 3;
    }
    Runtime runtime;  // bitmaps draw with the current runtime's renderer
    std::shared_ptr<Sprite> root;
    BitmapData target{40, 40, true, kOld};
};

}  // namespace

TEST_F(SnapshotTest, CompositesOverAndKeepsUntouchedPixelsExactly) {
    root->addChild(rect(0, 0, 10, 10, 0x00FF00));
    Rectangle clip{0, 0, 12, 40};
    target.draw(*root, Matrix::translation(5, 5), &clip);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool drawn = x >= 5 && x < 12 && y >= 5 && y < 15;
            EXPECT_EQ(target.getPixel32(x, y), drawn ? 0xFF00FF00u : kOld) << x << "," << y;
        }
    }
}

TEST_F(SnapshotTest, SecondSnapshotLandsOverTheFirst) {
    root->addChild(rect(0, 0, 10, 10, 0x0000FF));
    target.draw(*root, Matrix::translation(0, 0));
    root->removeChildren();
    root->addChild(rect(0, 0, 5, 40, 0xFF0000, 0.5));  // semi-transparent, over the first picture
    target.draw(*root);
    expectNear(target.getPixel32(2, 2), 0xFF800080, 1, "red half over blue");
    expectNear(target.getPixel32(7, 2), 0xFF0000FF, 0, "blue kept");
    EXPECT_EQ(target.getPixel32(30, 30), kOld);
}

TEST_F(SnapshotTest, HonoursDescendantsVisibilityAlphaAndClampsAlpha) {
    BitmapData white(30, 10, true, 0xFFFFFFFF);
    auto hidden = rect(0, 0, 10, 10, 0xFF0000);
    hidden->visible = false;
    auto half = rect(10, 0, 10, 10, 0x0000FF);
    half->alpha = 0.5;
    auto over = rect(20, 0, 10, 10, 0x0000FF);
    over->alpha = 3;  // accepted, drawn as 1
    root->addChild(hidden);
    root->addChild(half);
    root->addChild(over);
    white.draw(*root);
    EXPECT_EQ(white.getPixel32(5, 5), 0xFFFFFFFFu);
    expectNear(white.getPixel32(15, 5), 0xFF7F7FFF, 1, "half alpha");
    EXPECT_EQ(white.getPixel32(25, 5), 0xFF0000FFu);
}

TEST_F(SnapshotTest, NegativeOrZeroAlphaDrawsNothing) {
    auto a = rect(0, 0, 10, 10, 0xFF0000);
    a->alpha = -1;
    auto b = rect(10, 0, 10, 10, 0xFF0000);
    b->alpha = 0;
    root->addChild(a);
    root->addChild(b);
    target.draw(*root);
    for (std::uint32_t p : target.pixels()) EXPECT_EQ(p, kOld);
}

TEST_F(SnapshotTest, HiddenMaskStillMasksAndIsNotDrawn) {
    auto content = rect(0, 0, 20, 20, 0xFF0000);
    auto mask = rect(0, 0, 10, 20, 0x0000FF);
    mask->visible = false;
    auto visibleMask = rect(0, 0, 20, 5, 0x00FF00);
    auto content2 = rect(0, 20, 20, 10, 0xFF0000);
    visibleMask->y = 20;  // masks the second content; itself not drawn
    root->addChild(content);
    root->addChild(mask);
    root->addChild(content2);
    root->addChild(visibleMask);
    content->mask = mask;
    content2->mask = visibleMask;
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(5, 10), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(15, 10), kOld);  // outside the mask
    EXPECT_EQ(target.getPixel32(5, 22), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(5, 27), kOld);
    for (std::uint32_t p : target.pixels()) {
        EXPECT_NE(p, 0xFF0000FFu);
        EXPECT_NE(p, 0xFF00FF00u);
    }
}

TEST_F(SnapshotTest, MaskFollowsItsOwnPlaceInTheTree) {
    auto holder = std::make_shared<Sprite>();
    holder->x = 10;  // the mask sits inside a moved container
    auto mask = rect(0, 0, 10, 40, 0);
    holder->addChild(mask);
    auto content = rect(0, 0, 40, 40, 0x00FF00);
    content->mask = mask;
    root->addChild(content);
    root->addChild(holder);
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(5, 5), kOld);
    EXPECT_EQ(target.getPixel32(15, 5), 0xFF00FF00u);
    EXPECT_EQ(target.getPixel32(25, 5), kOld);
}

TEST_F(SnapshotTest, ColourTransformsConcatenateDownTheTree) {
    auto group = std::make_shared<Sprite>();
    group->colorTransform.redMultiplier = 0.5;  // applied after the child's
    auto child = rect(0, 0, 10, 10, 0x32FF00);  // red 50
    child->colorTransform.redOffset = 100;
    child->colorTransform.blueOffset = 40;
    group->addChild(child);
    root->addChild(group);
    auto px = std::make_shared<BitmapData>(10, 10, true, 0xFFC86400);  // (200, 100, 0)
    auto bmp = std::make_shared<Bitmap>(px);
    bmp->x = 20;
    bmp->colorTransform.redMultiplier = 0.5;
    bmp->colorTransform.alphaMultiplier = 0.5;
    root->addChild(bmp);
    BitmapData out(40, 10, true, 0xFF000000);
    out.draw(*root);
    expectNear(out.getPixel32(5, 5), 0xFF4BFF28, 1, "(50 + 100) * 0.5, blue 40");
    expectNear(out.getPixel32(25, 5), 0xFF323200, 1, "half of (100, 100, 0) over black");
}

TEST_F(SnapshotTest, DrawColourTransformAppliesToEverything) {
    root->addChild(rect(0, 0, 10, 10, 0xFFFFFF));
    ColorTransform dark;
    dark.redMultiplier = dark.greenMultiplier = dark.blueMultiplier = 0;
    dark.greenOffset = 128;
    target.draw(*root, {}, nullptr, true, &dark);
    expectNear(target.getPixel32(5, 5), 0xFF008000, 1, "offset only");
}

TEST_F(SnapshotTest, BitmapsSmoothOrKeepBlocks) {
    auto px = std::make_shared<BitmapData>(2, 1, true, 0xFFFF0000);
    px->setPixel32(1, 0, 0xFF0000FF);
    auto blocky = std::make_shared<Bitmap>(px, false);
    blocky->scaleX = blocky->scaleY = 10;
    auto smooth = std::make_shared<Bitmap>(px, true);
    smooth->scaleX = smooth->scaleY = 10;
    smooth->y = 20;
    root->addChild(blocky);
    root->addChild(smooth);
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(9, 5), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel32(10, 5), 0xFF0000FFu);
    std::uint32_t mid = target.getPixel32(10, 25);  // between the two source pixels: a blend
    EXPECT_GT(channel(mid, 16), 40);
    EXPECT_GT(channel(mid, 0), 40);
}

TEST_F(SnapshotTest, StrongDownscaleAveragesInsteadOfSkipping) {
    // One-pixel stripes, black and white: shrunk to a quarter, they must come out grey, not striped.
    auto px = std::make_shared<BitmapData>(64, 64, true, 0xFFFFFFFF);
    for (int x = 0; x < 64; x += 2) px->fillRect({double(x), 0, 1, 64}, 0xFF000000);
    auto view = std::make_shared<Bitmap>(px, true);
    view->scaleX = view->scaleY = 0.25;
    view->x = 0.125;  // every sample of a plain bilinear shrink would land on a pixel centre
    root->addChild(view);
    BitmapData out(16, 16, true, 0);
    out.draw(*root);
    for (int x = 2; x < 14; ++x)
        expectNear(out.getPixel32(x, 8), 0xFF808080, 24, "column " + std::to_string(x));
}

TEST_F(SnapshotTest, BitmapViewsShowChangesToSharedData) {
    auto px = std::make_shared<BitmapData>(10, 10, true, 0xFFFF0000);
    root->addChild(std::make_shared<Bitmap>(px));
    auto second = std::make_shared<Bitmap>(px);
    second->x = 20;
    root->addChild(second);
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(25, 5), 0xFFFF0000u);
    px->fillRect({0, 0, 10, 10}, 0xFF00FF00);
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(5, 5), 0xFF00FF00u);
    EXPECT_EQ(target.getPixel32(25, 5), 0xFF00FF00u);
}

TEST_F(SnapshotTest, DrawingsAreRasterisedOnceAndReusedWhenMoved) {
    auto drawing = std::make_shared<SolidDrawing>(Rectangle{0, 0, 8, 8}, 0x0000FF);
    auto view = std::make_shared<DrawingView>(drawing);
    root->addChild(view);
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(4, 4), 0xFF0000FFu);
    view->x = 20;
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(24, 4), 0xFF0000FFu);
    EXPECT_EQ(drawing->paints, 1);
    view->scaleX = 2;  // a new linear transform needs a new raster
    target.draw(*root);
    EXPECT_EQ(target.getPixel32(34, 4), 0xFF0000FFu);
    EXPECT_EQ(drawing->paints, 2);
}

// The pixels of a 720 x 1260 window surface.
std::vector<std::uint32_t> windowPixels(cairo_surface_t* window) {
    cairo_surface_flush(window);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(window));
    return std::vector<std::uint32_t>(data, data + 720 * 1260);
}

// A fresh 900-unit RingsDrawing placed as `like` on a stage of its own, rendered as the window
// renders it: the picture drawn from scratch.
std::vector<std::uint32_t> drawnFromScratch(Renderer& renderer, const DisplayObject& like) {
    auto copy = std::make_shared<Stage>(640, 1120);
    auto v = std::make_shared<DrawingView>(std::make_shared<RingsDrawing>(900, true));
    v->x = like.x;
    v->y = like.y;
    v->scaleX = like.scaleX;
    v->scaleY = like.scaleY;
    v->rotation = like.rotation;
    copy->addChild(v);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
    renderer.renderStageInto(*copy, s, 0);
    auto out = windowPixels(s);
    cairo_surface_destroy(s);
    return out;
}

TEST_F(SnapshotTest, TextIsDrawnAndClippedToItsBox) {
    auto field = std::make_shared<TextField>();
    field->defaultTextFormat.size = 20;
    field->defaultTextFormat.color = 0x000000;
    field->setText("WWWWWWWWWW");
    field->boxWidth = 20;
    field->boxHeight = 30;
    root->addChild(field);
    BitmapData white(40, 40, true, 0xFFFFFFFF);
    white.draw(*root);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool ink = channel(white.getPixel32(x, y), 16) < 128;
            (x < 20 && y < 30 ? inkInside : inkOutside) += ink;
        }
    EXPECT_GT(inkInside, 20);
    EXPECT_EQ(inkOutside, 0);
}

TEST(RendererStage, ShowAllMapping) {
    struct Case {
        int w, h;
        Rectangle visible;
    };
    for (const Case& c : {Case{640, 1120, {0, 0, 640, 1120}}, Case{1280, 1120, {-320, 0, 1280, 1120}},
                          Case{320, 1120, {0, -560, 640, 2240}}, Case{1280, 2240, {0, 0, 640, 1120}}}) {
        Rectangle v = Renderer::visibleArea(640, 1120, c.w, c.h);
        EXPECT_NEAR(v.x, c.visible.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(v.y, c.visible.y, 1e-9);
        EXPECT_NEAR(v.width, c.visible.width, 1e-9);
        EXPECT_NEAR(v.height, c.visible.height, 1e-9);
        Matrix m = Renderer::showAllTransform(640, 1120, c.w, c.h);
        Point tl = m.transformPoint({v.x, v.y}), br = m.transformPoint({v.right(), v.bottom()});
        EXPECT_NEAR(tl.x, 0, 1e-9);
        EXPECT_NEAR(tl.y, 0, 1e-9);
        EXPECT_NEAR(br.x, c.w, 1e-9);
        EXPECT_NEAR(br.y, c.h, 1e-9);
    }
}

TEST(RendererStage, WiderScreenShowsTheStageBeyondTheDesignArea) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    stage->addChild(rect(-400, 0, 1440, 1120, 0x00FF00));  // beyond both sides
    stage->addChild(rect(0, 0, 640, 1120, 0x0000FF));      // the design area
    auto shot = rt.renderer().renderStage(*stage, 1280, 1120, 0xFF0000);
    EXPECT_EQ(shot->width(), 1280);
    EXPECT_EQ(shot->getPixel32(10, 500), 0xFF00FF00u);    // stage x = -310
    EXPECT_EQ(shot->getPixel32(330, 500), 0xFF0000FFu);   // stage x = 10
    EXPECT_EQ(shot->getPixel32(1270, 500), 0xFF00FF00u);  // stage x = 950
    Rectangle v = stage->visibleArea();
    EXPECT_DOUBLE_EQ(v.x, -320);
    EXPECT_DOUBLE_EQ(v.width, 1280);

    auto big = rt.renderer().renderStage(*stage, 1280, 2240, 0xFF0000);  // device resolution, scale 2
    EXPECT_EQ(big->getPixel32(639, 1000), 0xFF0000FFu);
    EXPECT_EQ(big->getPixel32(1279, 1000), 0xFF0000FFu);
}

TEST(RendererStage, BackgroundFillsWhereNothingIsDrawn) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    auto shot = rt.renderer().renderStage(*stage, 64, 112, 0x123456);
    for (std::uint32_t p : shot->pixels()) ASSERT_EQ(p, 0xFF123456u);
}

// What lies under a layer shows wherever that layer does not surely cover it with opaque pixels
// (bands under a full opaque cover are skipped, so a wrong "opaque" shows as a missing picture).
TEST(RendererBands, ContentUnderALayerShowsWhereverTheLayerDoesNotHideIt) {
    Runtime rt;  // its renderer, raster cache and threads
    struct Case {
        std::string name;
        std::function<void(Stage&)> cover;
        int x, y;                // a device pixel to look at
        std::uint32_t expected;  // what it shows
    };
    auto under = [](Stage& stage) { stage.addChild(rect(0, 0, 640, 1120, 0x00FF00)); };
    auto opaqueBitmap = [](double x, double y) {
        auto b = std::make_shared<Bitmap>(std::make_shared<BitmapData>(640, 1120, false, 0xFF0000FF), true);
        b->x = x;
        b->y = y;
        return b;
    };
    const std::vector<Case> cases = {
        {"an opaque full cover hides it", [](Stage& s) { s.addChild(rect(-10, -10, 700, 1200, 0xFF0000)); },
         320, 560, 0xFFFF0000},
        {"a nearly opaque cover lets it through",
         [](Stage& s) { s.addChild(rect(-10, -10, 700, 1200, 0xFF0000, 0.8)); }, 320, 560, 0xFFCC3300},
        {"a faded cover lets it through",
         [](Stage& s) {
             auto c = rect(-10, -10, 700, 1200, 0xFF0000);
             c->alpha = 0.8;
             s.addChild(c);
         },
         320, 560, 0xFFCC3300},
        {"a turned cover leaves the corners",
         [](Stage& s) {
             auto c = rect(-400, -400, 800, 800, 0xFF0000);
             c->x = 320;
             c->y = 560;
             c->rotation = 45;
             s.addChild(c);
         },
         2, 2, 0xFF00FF00},
        {"a fill with a hole wound into it",
         [](Stage& s) {
             auto c = std::make_shared<Shape>();
             c->graphics.beginFill(0xFF0000);
             c->graphics.drawRect(-10, -10, 700, 1200);
             c->graphics.drawPolygon({{100, 100}, {100, 300}, {300, 300}, {300, 100}});  // reversed
             c->graphics.endFill();
             s.addChild(c);
         },
         200, 200, 0xFF00FF00},
        {"a fill with a hole wound into it after a line style",
         [](Stage& s) {
             auto c = std::make_shared<Shape>();
             c->graphics.beginFill(0xFF0000);
             c->graphics.drawRect(-10, -10, 700, 1200);
             c->graphics.lineStyle(1, 0xFF0000);
             c->graphics.drawPolygon({{100, 100}, {100, 300}, {300, 300}, {300, 100}});
             c->graphics.endFill();
             s.addChild(c);
         },
         200, 200, 0xFF00FF00},
        {"a cover through a mask",
         [](Stage& s) {
             auto c = rect(-10, -10, 700, 1200, 0xFF0000);
             auto m = rect(0, 0, 320, 1120, 0);
             c->mask = m;
             s.addChild(c);
             s.addChild(m);
         },
         480, 560, 0xFF00FF00},
        {"an opaque picture hides it", [&](Stage& s) { s.addChild(opaqueBitmap(0, 0)); }, 320, 560,
         0xFF0000FF},
        {"an opaque picture moved aside leaves a strip", [&](Stage& s) { s.addChild(opaqueBitmap(0, 100)); },
         320, 50, 0xFF00FF00},
        {"a half-transparent picture lets it through",
         [&](Stage& s) {
             auto b = opaqueBitmap(0, 0);
             b->alpha = 0.5;
             s.addChild(b);
         },
         320, 560, 0xFF008080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_shared<Stage>(640, 1120);
        under(*stage);
        c.cover(*stage);
        auto shot = rt.renderer().renderStage(*stage, 640, 1120, 0x000000);
        expectNear(shot->getPixel32(c.x, c.y), c.expected, 2, c.name);
    }
    // Where nothing covers it, the background shows.
    auto stage = std::make_shared<Stage>(640, 1120);
    auto b = std::make_shared<Bitmap>(std::make_shared<BitmapData>(640, 1000, false, 0xFF0000FF), true);
    stage->addChild(b);
    auto shot = rt.renderer().renderStage(*stage, 640, 1120, 0x123456);
    EXPECT_EQ(shot->getPixel32(320, 500), 0xFF0000FFu);
    EXPECT_EQ(shot->getPixel32(320, 1100), 0xFF123456u);
}

// Drawings that may be painted on any thread are rasterised on the band threads, large ones in
// strips: the picture is the one the main thread paints, and the raster is reused afterwards.
TEST(RendererCache, DrawingsPaintedOnTheBandThreadsLookTheSame) {
    Runtime rt;                          // its renderer, raster cache and threads
    for (double size : {60.0, 900.0}) {  // one piece, and strips
        SCOPED_TRACE(size);
        std::vector<std::shared_ptr<BitmapData>> shots;
        for (bool anyThread : {false, true}) {
            auto stage = std::make_shared<Stage>(640, 1120);
            auto drawing = std::make_shared<RingsDrawing>(size, anyThread);
            for (int i = 0; i < 3; ++i) {
                auto view = std::make_shared<DrawingView>(drawing);
                view->x = 20 + i * 7.3;
                view->y = 40 + i * 150.6;
                view->rotation = i * 11;
                view->alpha = 0.9;
                if (i == 1) view->colorTransform.redOffset = 60;
                stage->addChild(view);
            }
            rt.rasterCache().clear();
            rt.renderer().setThreadCount(8);
            shots.push_back(rt.renderer().renderStage(*stage, 720, 1260));
            int paints = drawing->paints.load();
            if (anyThread && size > 100)
                EXPECT_GT(paints, 3) << "painted in strips";
            else
                EXPECT_EQ(paints, 3) << "painted once per view";
            auto again = rt.renderer().renderStage(*stage, 720, 1260);
            rt.renderer().setThreadCount(0);
            EXPECT_EQ(drawing->paints.load(), paints) << "kept";
            ASSERT_EQ(again->pixels(), shots.back()->pixels()) << "the kept raster draws the same";
        }
        int worst = 0;
        for (std::size_t i = 0; i < shots[0]->pixels().size(); ++i)
            for (int shift : {16, 8, 0})
                worst = std::max(worst, std::abs(channel(shots[0]->pixels()[i], shift) -
                                                 channel(shots[1]->pixels()[i], shift)));
        EXPECT_LE(worst, size > 100 ? 2 : 0);
    }
}

// A backdrop: a sky over its bounds, a cloud and a hill, see-through in one corner or not.
class BackdropDrawing : public Drawing {
  public:
    BackdropDrawing(bool opaque, bool anyThread) : opaque_(opaque), anyThread_(anyThread) {}
    Rectangle bounds() const override { return {0, 0, 700, 1200}; }
    bool hitTest(double, double) const override { return false; }
    void render(cairo_t* cr) const override {
        ++paints;
        cairo_rectangle(cr, 0, 0, 700, 1200);
        cairo_set_source_rgb(cr, 0.75, 0.88, 0.93);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, 200, 300);
        cairo_scale(cr, 120, 40);
        cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
        cairo_move_to(cr, 0, 900);
        cairo_curve_to(cr, 200, 800, 400, 1000, 700, 850);
        cairo_line_to(cr, 700, 1200);
        cairo_line_to(cr, 0, 1200);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.64, 0.77, 0.49);
        cairo_fill(cr);
        if (!opaque_) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_rectangle(cr, 600, 0, 100, 100);
            cairo_fill(cr);
        }
    }
    bool concurrentRender() const override { return anyThread_; }
    mutable std::atomic<int> paints{0};

  private:
    bool opaque_, anyThread_;
};

// A backdrop of flat colours that may be drawn on several threads at once is kept as runs of its
// pixels, far smaller than its raster, and looks the same: what lies under it stays hidden, what
// lies over it shows. One that cannot be (with see-through pixels, drawn on one thread only, or
// turned) is drawn as any other drawing.
TEST(RendererCache, BackdropsAreKeptAsRunsOfTheirPixels) {
    Runtime rt;  // its renderer, raster cache and threads
    struct Case {
        const char* what;
        bool opaque, anyThread;
        double rotation;
        bool runs;
        bool masked = false;
    };
    const Case cases[] = {
        {"an opaque backdrop", true, true, 0, true},
        {"one with see-through pixels", false, true, 0, false},
        {"one drawn on one thread only", true, false, 0, false},
        {"a turned one", true, true, 5, false},
        {"one seen through a mask", true, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto drawing = std::make_shared<BackdropDrawing>(c.opaque, c.anyThread);
        std::vector<std::shared_ptr<BitmapData>> shots;
        std::vector<std::size_t> bytes;
        for (bool backdrop : {false, true}) {
            rt.rasterCache().clear();
            auto stage = std::make_shared<Stage>(640, 1120);
            stage->addChild(rect(0, 0, 640, 1120, 0xFF0000));
            auto view = std::make_shared<DrawingView>(drawing);
            view->backdrop = backdrop;
            view->x = -30;
            view->y = -40;
            view->rotation = c.rotation;
            if (c.masked) {
                auto holder = std::make_shared<Sprite>();
                holder->addChild(view);
                auto window = rect(40, 60, 500, 700, 0xFFFFFF);
                stage->addChild(window);
                holder->mask = window;
                stage->addChild(holder);
            } else {
                stage->addChild(view);
            }
            stage->addChild(rect(100, 100, 50, 50, 0x0000FF));
            shots.push_back(rt.renderer().renderStage(*stage, 720, 1260));
            const int paints = drawing->paints.load();
            auto again = rt.renderer().renderStage(*stage, 720, 1260);
            EXPECT_EQ(drawing->paints.load(), paints) << "kept";
            ASSERT_EQ(again->pixels(), shots.back()->pixels());
            bytes.push_back(rt.rasterCache().bytes());
        }
        EXPECT_EQ(shots[0]->pixels(), shots[1]->pixels());
        if (c.runs) {
            EXPECT_LT(bytes[1] * 20, bytes[0]);
        } else {
            EXPECT_EQ(bytes[1], bytes[0]);
        }
        expectNear(shots[1]->getPixel32(140, 140), 0xFF0000FF, 0, "over it");
        if (c.rotation == 0 && !c.masked)
            expectNear(shots[1]->getPixel32(10, 10), 0xFFBFE0ED, 1, "the sky over what lies under");
        if (c.masked)
            expectNear(shots[1]->getPixel32(10, 10), 0xFFFF0000, 0, "what lies under, outside the mask");
    }
}

// A looping animation (a turning gear) comes back to the rasters of its first round; content that
// never repeats (a zoom) keeps the cache within the animation budget.
TEST(RendererCache, RepeatingAnimationsReuseTheirRastersWithinTheBudget) {
    Runtime rt;  // its renderer, raster cache and threads
    auto& cache = rt.rasterCache();
    auto stage = std::make_shared<Stage>(640, 1120);
    auto drawing = std::make_shared<RingsDrawing>(120, true);
    auto view = std::make_shared<DrawingView>(drawing);
    view->x = 200;
    view->y = 300;
    stage->addChild(view);
    auto spin = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            view->rotation = (f % 45) * 1.0;  // 45 frames make one round
            rt.renderer().renderStage(*stage, 640, 1120);
        }
    };
    cache.clear();
    spin(45);
    EXPECT_EQ(drawing->paints.load(), 45);
    spin(90);
    EXPECT_EQ(drawing->paints.load(), 45) << "later rounds reuse the first round's rasters";

    // A budget too small for a round: a part stays and the rest is made anew each round.
    cache.clear();
    const std::size_t oneRaster = 170 * 170 * 4;
    cache.setAnimationBudget(10 * oneRaster);
    drawing->paints = 0;
    spin(45);
    spin(45);
    int secondRound = drawing->paints.load() - 45;
    EXPECT_GT(secondRound, 0);
    EXPECT_LT(secondRound, 45);

    // A zoom never repeats: the cache holds the animation budget and the last few rasters.
    cache.clear();
    for (int f = 0; f < 60; ++f) {
        view->rotation = 0;
        view->scaleX = view->scaleY = 1 + f * 0.05;
        rt.renderer().renderStage(*stage, 640, 1120);
        double side = 120 * view->scaleX + 4;
        ASSERT_LE(double(cache.bytes()), 10.0 * oneRaster + 10 * side * side * 4) << f;
    }
    cache.setAnimationBudget(std::size_t(24) << 20);
    cache.clear();
}

// Large content sliding or zooming is not rasterised anew every frame: a few rasters on a coarse
// grid serve a slide, and rasters at nearby scales stand in during a zoom. Where it rests, it looks
// as if drawn from scratch.
TEST(RendererCache, LargeDrawingsSlideAndZoomOnAFewRasters) {
    Runtime rt;  // its renderer, raster cache and threads
    auto& cache = rt.rasterCache();
    auto stage = std::make_shared<Stage>(640, 1120);
    auto drawing = std::make_shared<RingsDrawing>(700, false);
    auto view = std::make_shared<DrawingView>(drawing);
    stage->addChild(view);
    // Rendered as the window renders (a kept picture draws from no stand-in), its pixels read back.
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
    auto render = [&rt, window](Stage& st) {
        rt.renderer().renderStageInto(st, window, 0);
        cairo_surface_flush(window);
        auto shot = std::make_shared<BitmapData>(720, 1260, false, 0);
        const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(window));
        std::copy(data, data + 720 * 1260, shot->mutablePixels().begin());
        return shot;
    };
    auto fresh = [&] {
        auto copy = std::make_shared<Stage>(640, 1120);
        auto v = std::make_shared<DrawingView>(std::make_shared<RingsDrawing>(700, false));
        v->x = view->x;
        v->y = view->y;
        v->scaleX = view->scaleX;
        v->scaleY = view->scaleY;
        copy->addChild(v);
        return render(*copy);
    };
    cache.clear();
    for (int f = 0; f < 30; ++f) {  // a slide of a third of a pixel a frame
        view->x = -30 + f * 0.37;
        view->y = 200;
        render(*stage);
    }
    EXPECT_LE(drawing->paints.load(), 6);
    render(*stage);
    auto rest = render(*stage);
    EXPECT_EQ(rest->pixels(), fresh()->pixels()) << "at rest it has a raster of its own";

    drawing->paints = 0;
    for (int f = 0; f < 30; ++f) {  // a zoom of 1.5 % a frame about the drawing's centre
        double sc = std::pow(1.015, f);
        view->scaleX = view->scaleY = sc;
        view->x = 320 - 350 * sc;
        view->y = 560 - 350 * sc;
        auto shot = render(*stage);
        // The rings' hole stays in the middle, the outer ring where it belongs.
        ASSERT_EQ(shot->getPixel32(360, 630), 0xFF000000u) << f;
        ASSERT_NE(shot->getPixel32(int(360 + 1.125 * 350 * sc * 0.48), 630), 0xFF000000u) << f;
    }
    EXPECT_LE(drawing->paints.load(), 8);
    render(*stage);
    rest = render(*stage);
    EXPECT_EQ(rest->pixels(), fresh()->pixels());
    cairo_surface_destroy(window);
    cache.clear();
}

// A runtime whose raster cache starts empty, a stage with one 900-unit RingsDrawing, and a 720 x
// 1260 window surface to render it into; the cache's budget is put back afterwards.
class RendererCacheOnAWindow : public ::testing::Test {
  protected:
    RendererCacheOnAWindow() {
        cache.clear();
        stage->addChild(view);
    }
    ~RendererCacheOnAWindow() override {
        cache.setByteBudget(std::size_t(64) << 20);
        cairo_surface_destroy(window);
        cache.clear();
    }
    // Renders until the rasters painted over several renders are done (at most 30), then once more.
    void renderSettled() {
        int renders = 0;
        do {
            rt.renderer().renderStageInto(*stage, window, 0);
        } while (cache.backgroundJobs() > 0 && ++renders < 30);
        rt.renderer().renderStageInto(*stage, window, 0);
    }
    Runtime rt;  // its renderer, raster cache and threads
    RasterCache& cache = rt.rasterCache();
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1120);
    std::shared_ptr<RingsDrawing> drawing = std::make_shared<RingsDrawing>(900, true);
    std::shared_ptr<DrawingView> view = std::make_shared<DrawingView>(drawing);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
};

// The window's renders never wait for a settled drawing's exact raster: while it is painted over the
// next renders a stand-in shows, and once it is done the picture is the one drawn from scratch.
// Turning content is drawn from a few rasters; the byte budget holds throughout.
TEST_F(RendererCacheOnAWindow, StandInsGiveWayToTheExactRasterOncePainted) {
    auto settle = [&](const char* what) {
        // Painted within a few renders; from then on the exact raster shows.
        renderSettled();
        EXPECT_EQ(cache.backgroundJobs(), 0u) << what;
        EXPECT_EQ(windowPixels(window), drawnFromScratch(rt.renderer(), *view)) << what;
    };
    cache.setByteBudget(std::size_t(12) << 20);
    for (int f = 0; f < 40; ++f) {  // a zoom of 3 % a frame about the screen's centre, far past it
        double sc = 0.6 * std::pow(1.03, f);
        view->scaleX = view->scaleY = sc;
        view->x = 320 - 450 * sc;
        view->y = 560 - 450 * sc;
        rt.renderer().renderStageInto(*stage, window, 0);
        // What this render draws stays; older rasters go beyond the budget.
        ASSERT_LE(cache.bytes(), (std::size_t(12) << 20) + 3 * std::size_t(720 * 1260 * 4)) << f;
    }
    EXPECT_LE(drawing->paints.load(), 60) << "not one raster per frame";
    settle("after the zoom");

    drawing->paints = 0;
    for (int f = 0; f < 60; ++f) {  // turning half a degree a frame
        view->rotation = f * 0.5;
        rt.renderer().renderStageInto(*stage, window, 0);
    }
    EXPECT_LE(drawing->paints.load(), 60) << "a few rasters for the whole turn";
    settle("after the turn");
}

// Content under a mask is rasterised only around what the mask lets through: a drawing zoomed far
// past the window, masked to a small rectangle, keeps rasters of about that rectangle (the window's
// would be six times larger), and shows through it what it shows unmasked.
TEST_F(RendererCacheOnAWindow, MaskedContentKeepsRastersOfWhatTheMaskShows) {
    view->visible = false;
    rt.renderer().renderStageInto(*stage, window, 0);
    const auto blank = windowPixels(window);
    view->visible = true;
    view->scaleX = view->scaleY = 3;
    view->x = 320 - 1350;
    view->y = 560 - 1350;
    // At the window's scale of 1.125 the mask covers device pixels 288..432 x 504..756 exactly.
    auto mask = rect(256, 448, 128, 224, 0);
    stage->addChild(mask);
    view->mask = mask;
    renderSettled();
    EXPECT_LE(cache.bytes(), std::size_t(1) << 20);
    const auto shown = windowPixels(window);
    const auto unmasked = drawnFromScratch(rt.renderer(), *view);
    for (int y = 0; y < 1260; ++y)
        for (int x = 0; x < 720; ++x) {
            const std::size_t i = std::size_t(y) * 720 + x;
            const bool inside = x >= 288 && x < 432 && y >= 504 && y < 756;
            ASSERT_EQ(shown[i], inside ? unmasked[i] : blank[i]) << x << "," << y;
        }
}

// A kept picture (a screenshot) shows large drawings exactly even when the renders before it would
// draw them from a stand-in: after a window render at one scale, a screenshot at a scale 10 % off
// (near enough for that raster to stand in) equals a render of the same content from scratch.
TEST(RendererCache, KeptPicturesDrawFromNoStandIn) {
    Runtime rt;
    auto& cache = rt.rasterCache();
    cache.clear();
    auto place = [](DisplayObject& v, double sc) {
        v.scaleX = v.scaleY = sc;
        v.x = 320 - 450 * sc;
        v.y = 560 - 450 * sc;
    };
    auto stage = std::make_shared<Stage>(640, 1120);
    auto view = std::make_shared<DrawingView>(std::make_shared<RingsDrawing>(900, true));
    stage->addChild(view);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
    place(*view, 0.8);
    rt.renderer().renderStageInto(*stage, window, 0);
    rt.renderer().renderStageInto(*stage, window, 0);
    cairo_surface_destroy(window);
    place(*view, 0.88);
    auto shot = rt.renderer().renderStage(*stage, 720, 1260);

    RasterCache otherCache(rt.renderPool());
    Renderer other(otherCache, rt.renderPool());
    auto copy = std::make_shared<Stage>(640, 1120);
    auto v = std::make_shared<DrawingView>(std::make_shared<RingsDrawing>(900, true));
    place(*v, 0.88);
    copy->addChild(v);
    auto expected = other.renderStage(*copy, 720, 1260);
    EXPECT_EQ(shot->pixels(), expected->pixels());
    cache.clear();
}

// A picture known ahead (a motion's first and last frames) has its large drawings painted over
// the renders before it shows: kept for it through other renders and a tight budget, then shown
// without painting anything, exactly as drawn from scratch; the renders that paint them ahead draw
// nothing of them.
TEST_F(RendererCacheOnAWindow, PreparedStagesShowWithoutPaintingInTheirRender) {
    cache.setByteBudget(std::size_t(2) << 20);
    view->visible = false;
    rt.renderer().renderStageInto(*stage, window, 0);  // the size the stage is rendered at
    const auto blank = windowPixels(window);
    // Two places it will show at, prepared while hidden.
    const std::pair<double, double> places[] = {{0.8, -40}, {0.5, 90}};
    view->visible = true;
    for (auto [scale, at] : places) {
        view->scaleX = view->scaleY = scale;
        view->x = view->y = at;
        rt.renderer().prepareStage(*stage);
    }
    view->visible = false;
    EXPECT_EQ(drawing->paints.load(), 0) << "preparing paints nothing itself";
    for (int f = 0; f < 40; ++f) {
        rt.renderer().renderStageInto(*stage, window, 0);
        ASSERT_EQ(windowPixels(window), blank) << f;
    }
    EXPECT_EQ(cache.backgroundJobs(), 0u);
    view->visible = true;
    for (auto [scale, at] : places) {
        view->scaleX = view->scaleY = scale;
        view->x = view->y = at;
        const int painted = drawing->paints.load();
        rt.renderer().renderStageInto(*stage, window, 0);
        EXPECT_EQ(drawing->paints.load(), painted) << "made ahead, kept for this render: " << scale;
        EXPECT_EQ(windowPixels(window), drawnFromScratch(rt.renderer(), *view)) << scale;
    }
}

// Many large bitmaps waiting and then moving at a steady scale (a transition's tiles) are mostly
// drawn directly rather than copied; the picture is where it belongs every frame and looks the same
// whether drawn directly or copied.
TEST(RendererCache, ManyLargeMovingBitmapsAreNotCopied) {
    Runtime rt;  // its renderer, raster cache and threads
    auto& cache = rt.rasterCache();
    cache.clear();
    auto stage = std::make_shared<Stage>(640, 1120);
    std::vector<std::shared_ptr<Bitmap>> tiles;
    for (int i = 0; i < 160; ++i) {  // four layers of forty
        auto b =
            std::make_shared<Bitmap>(std::make_shared<BitmapData>(112, 134, false, 0xFF204080 + i), true);
        b->scaleX = b->scaleY = 1.6875;
        stage->addChild(b);
        tiles.push_back(b);
    }
    std::shared_ptr<BitmapData> direct;
    for (int frame = 0; frame < 16; ++frame) {
        for (int i = 0; i < 160; ++i) {
            tiles[i]->x = (i % 5) * 120.3;
            tiles[i]->y = (i % 40 / 5) * 130 + std::max(0, frame - 4) * 7.37;  // still for five frames
        }
        auto shot = rt.renderer().renderStage(*stage, 640, 1120);
        if (frame == 0) direct = shot;
        if (frame == 3) {
            int worst = 0;
            for (std::size_t p = 0; p < shot->pixels().size(); ++p)
                for (int shift : {16, 8, 0})
                    worst = std::max(worst, std::abs(channel(shot->pixels()[p], shift) -
                                                     channel(direct->pixels()[p], shift)));
            EXPECT_LE(worst, 3);
        }
        for (int i : {120, 137, 159})
            ASSERT_EQ(shot->getPixel32(int(tiles[i]->x + 90), int(tiles[i]->y + 110)), 0xFF204080u + i)
                << frame;
        ASSERT_LE(cache.bytes(), std::size_t(24) << 20) << frame;  // of 27 MB of still copies alone
    }
}

// A drawing whose painting takes a while: bands that do not wait for it draw first.
class SlowDrawing : public RingsDrawing {
  public:
    using RingsDrawing::RingsDrawing;
    void render(cairo_t* cr) const override {
        usleep(2000);
        RingsDrawing::render(cr);
    }
};

// The window's new rasters are painted in the same parallel loop as its bands: a band never shows
// one half painted, so every frame of a turning, fading and growing set of drawings (new rasters
// every frame, slow ones among them, with rasters painted over several renders in the background)
// is the picture one thread draws, the rasters painted before any band.
TEST(RendererBands, RastersPaintedWithTheBandsShowWhole) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    std::vector<std::shared_ptr<DrawingView>> views;
    for (int i = 0; i < 9; ++i) {
        std::shared_ptr<RingsDrawing> d;
        if (i % 3 == 0)
            d = std::make_shared<SlowDrawing>(120, true);
        else
            d = std::make_shared<RingsDrawing>(i == 4 ? 700 : 90, true);  // one large, painted in strips
        auto v = std::make_shared<DrawingView>(d);
        v->x = 40 + (i % 3) * 190;
        v->y = 30 + (i / 3) * 370;
        stage->addChild(v);
        views.push_back(v);
    }
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
    auto run = [&](int threads) {
        rt.renderer().setThreadCount(threads);
        rt.rasterCache().clear();
        std::vector<std::vector<std::uint32_t>> frames;
        for (int f = 0; f < 12; ++f) {
            for (std::size_t i = 0; i < views.size(); ++i) {
                views[i]->rotation = f * 7.0 + double(i);
                views[i]->alpha = 0.6 + 0.03 * f;
                if (i == 4) views[i]->scaleX = views[i]->scaleY = 0.8 + 0.02 * f;
            }
            rt.renderer().renderStageInto(*stage, window, 0x102030);
            frames.push_back(windowPixels(window));
        }
        return frames;
    };
    const auto one = run(1);
    const auto eight = run(8);
    rt.renderer().setThreadCount(0);
    cairo_surface_destroy(window);
    for (std::size_t f = 0; f < one.size(); ++f) ASSERT_EQ(eight[f], one[f]) << "frame " << f;
    rt.rasterCache().clear();
}

// The picture must not depend on how many threads draw it (headless runs are reproducible).
TEST(RendererBands, ParallelBandsMatchOneThread) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    auto px = std::make_shared<BitmapData>(40, 40, true, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            px->setPixel32(x, y, (std::uint32_t(128 + x * 3) << 24) | (x * 6 << 16) | (y * 6 << 8) | 90);
    for (int i = 0; i < 60; ++i) {
        auto b = std::make_shared<Bitmap>(px, i % 2 == 0);
        b->x = u(rng) * 640;
        b->y = u(rng) * 1120;
        b->scaleX = b->scaleY = 0.5 + u(rng) * 2;
        b->rotation = i % 3 == 0 ? u(rng) * 360 : 0;
        b->alpha = 0.4 + u(rng) * 0.6;
        stage->addChild(b);
    }
    auto shapes = std::make_shared<Sprite>();
    shapes->graphics.lineStyle(3, 0x202020);
    shapes->graphics.beginFill(0xFFAA00, 0.7);
    shapes->graphics.drawRoundRect(50, 100, 500, 900, 60, 60);
    shapes->graphics.endFill();
    shapes->rotation = 5;
    auto mask = std::make_shared<Shape>();
    mask->graphics.beginFill(0);
    mask->graphics.drawCircle(320, 560, 300);
    mask->visible = false;
    shapes->mask = mask;
    stage->addChildAt(shapes, 0);
    stage->addChild(mask);
    auto field = std::make_shared<TextField>();
    field->setText("Banded rendering\rsecond line");
    field->x = 100;
    field->y = 517;  // across band boundaries
    field->boxWidth = 300;
    field->rotation = 10;
    stage->addChild(field);

    // Both drawn from scratch (still content is cached from its second render on).
    rt.renderer().setThreadCount(1);
    rt.rasterCache().clear();
    auto single = rt.renderer().renderStage(*stage, 640, 1120);
    rt.renderer().setThreadCount(8);
    rt.rasterCache().clear();
    auto banded = rt.renderer().renderStage(*stage, 640, 1120);
    rt.renderer().setThreadCount(0);
    ASSERT_EQ(single->pixels().size(), banded->pixels().size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < single->pixels().size(); ++i)
        differing += single->pixels()[i] != banded->pixels()[i];
    EXPECT_EQ(differing, 0u);
}

// Still scaled and rotated bitmaps are resampled once and then copied; the picture stays the same.
TEST(RendererCache, StillBitmapsLookTheSameOnceCached) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    auto px = std::make_shared<BitmapData>(32, 32, true, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px->setPixel32(x, y, ((x + y) % 8 < 4) ? 0xFFE03020 : 0x802060C0);
    for (int i = 0; i < 6; ++i) {
        auto b = std::make_shared<Bitmap>(px, true);
        b->x = 40 + i * 90.3;
        b->y = 100 + i * 37.6;
        b->scaleX = 1.3 + i * 0.2;
        b->scaleY = 0.9 + i * 0.1;
        b->rotation = i * 17;
        b->alpha = 0.8;
        stage->addChild(b);
    }
    rt.rasterCache().clear();
    auto first = rt.renderer().renderStage(*stage, 640, 1120);
    rt.renderer().renderStage(*stage, 640, 1120);
    auto misses = rt.rasterCache().misses();
    auto cached = rt.renderer().renderStage(*stage, 640, 1120);
    EXPECT_EQ(rt.rasterCache().misses(), misses);  // third render: all from the cache
    EXPECT_GE(rt.rasterCache().hits(), 6u);
    // The cached copy is the same resampling, rounded once more.
    int worst = 0;
    for (std::size_t i = 0; i < first->pixels().size(); ++i)
        for (int shift : {16, 8, 0})
            worst = std::max(
                worst, std::abs(channel(first->pixels()[i], shift) - channel(cached->pixels()[i], shift)));
    EXPECT_LE(worst, 3);
}

// A bitmap sliding at a steady scale is drawn from a couple of rasters, not resampled every frame.
TEST(RendererCache, MovingBitmapsReuseAFewRasters) {
    Runtime rt;  // its renderer, raster cache and threads
    auto stage = std::make_shared<Stage>(640, 1120);
    auto b = std::make_shared<Bitmap>(std::make_shared<BitmapData>(20, 20, true, 0xFF3060C0), true);
    b->scaleX = b->scaleY = 1.7;
    stage->addChild(b);
    auto& cache = rt.rasterCache();
    cache.clear();
    for (int frame = 0; frame < 30; ++frame) {
        b->x = 100 + frame * 0.3;
        b->y = 200 + frame * 0.7;
        auto shot = rt.renderer().renderStage(*stage, 640, 1120);
        // The middle of the picture is where it should be, whatever the frame.
        ASSERT_EQ(shot->getPixel32(int(b->x + 17), int(b->y + 17)), 0xFF3060C0u) << frame;
        ASSERT_EQ(shot->getPixel32(int(b->x - 3), int(b->y + 17)), 0xFF000000u) << frame;
    }
    EXPECT_LE(cache.misses(), 4u);  // two positions on the half-pixel grid per axis
    EXPECT_GE(cache.hits(), 24u);
}

TEST(RendererCache, DropsRastersOfGoneContentAndKeepsToTheBudget) {
    Runtime rt;  // its renderer, raster cache and threads
    auto& cache = rt.rasterCache();
    cache.clear();
    auto root = std::make_shared<Sprite>();
    auto view =
        std::make_shared<DrawingView>(std::make_shared<SolidDrawing>(Rectangle{0, 0, 50, 50}, 0xFF0000));
    root->addChild(view);
    BitmapData target(64, 64, true, 0);
    target.draw(*root);
    EXPECT_GT(cache.bytes(), 0u);
    view->drawing.reset();  // the drawing is gone: its raster goes at the end of the next render
    target.draw(*root);
    EXPECT_EQ(cache.bytes(), 0u);

    const std::size_t oneRaster = 52 * 52 * 4;
    cache.setByteBudget(3 * oneRaster);
    std::vector<std::shared_ptr<Drawing>> drawings;
    for (int i = 0; i < 10; ++i) {
        drawings.push_back(std::make_shared<SolidDrawing>(Rectangle{0, 0, 50, 50}, 0x0000FF));
        view->drawing = drawings.back();
        target.draw(*root);
        EXPECT_LE(cache.bytes(), 3 * oneRaster) << i;
    }
    EXPECT_EQ(target.getPixel32(25, 25), 0xFF0000FFu);
    cache.setByteBudget(std::size_t(256) << 20);
}

// A snapshot of a drawing much larger than the picture (a backdrop) keeps a raster of what the
// picture shows only, drawn again from it, with the pixels of a picture that shows all of it (to
// the antialiasing's rounding, which differs by a few levels on a smaller surface).
TEST(RendererCache, SnapshotsKeepOnlyWhatTheirPictureShows) {
    Runtime rt;
    RasterCache cache(rt.renderPool());
    Renderer renderer(cache, rt.renderPool());
    auto drawing = std::make_shared<RingsDrawing>(900, true);
    auto root = std::make_shared<Sprite>();
    root->addChild(std::make_shared<DrawingView>(drawing));
    const Matrix place = Matrix::translation(50, 40);
    BitmapData shot(300, 200, true, 0);
    shot.draw(renderer, *root, place);
    EXPECT_LE(cache.bytes(), std::size_t(300 * 200 * 4));
    const int paints = drawing->paints;
    BitmapData again(300, 200, true, 0);
    again.draw(renderer, *root, place);
    EXPECT_EQ(drawing->paints, paints);
    EXPECT_EQ(again.pixels(), shot.pixels());

    RasterCache wholeCache(rt.renderPool());
    Renderer wholeRenderer(wholeCache, rt.renderPool());
    BitmapData all(1000, 1000, true, 0);
    all.draw(wholeRenderer, *root, place);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            expectNear(pixel::premultiply(shot.getPixel32(x, y)), pixel::premultiply(all.getPixel32(x, y)), 6,
                       std::to_string(x) + "," + std::to_string(y));
}

TEST(RendererRender, DrawsIntoAnyCairoContextThroughItsMatrix) {
    Runtime rt;  // its renderer, raster cache and threads
    auto root = std::make_shared<Sprite>();
    root->addChild(rect(0, 0, 10, 10, 0xFF0000));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    rt.renderer().render(*root, cr, Matrix::translation(5, 5));
    cairo_matrix_t after;
    cairo_get_matrix(cr, &after);
    EXPECT_EQ(after.xx, 2);  // left as it was
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    int stride = cairo_image_surface_get_stride(surface) / 4;
    EXPECT_EQ(data[15 * stride + 15], 0xFFFF0000u);  // (5, 5) * 2 .. (15, 15) * 2
    EXPECT_EQ(data[25 * stride + 25], 0xFFFF0000u);
    EXPECT_EQ(data[5 * stride + 5], 0u);
    EXPECT_EQ(data[35 * stride + 35], 0u);
    cairo_surface_destroy(surface);
}

TEST(RendererPng, SavesAndLoadsBack) {
    BitmapData bmp(3, 2, true, 0xFF102030);
    bmp.setPixel32(2, 1, 0xFFFFFFFF);
    bmp.setPixel32(0, 1, 0x00000000);
    auto path =
        std::filesystem::temp_directory_path() / ("render_png_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Renderer::savePng(bmp, path.string()));
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(loaded), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(loaded), 3);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(loaded));
    int stride = cairo_image_surface_get_stride(loaded) / 4;
    EXPECT_EQ(data[0], 0xFF102030u);
    EXPECT_EQ(data[stride + 2], 0xFFFFFFFFu);
    EXPECT_EQ(data[stride], 0u);
    cairo_surface_destroy(loaded);
    std::filesystem::remove(path);
    EXPECT_FALSE(Renderer::savePng(bmp, "/nonexistent-dir/x.png"));
}

// Releasing a subtree's rasters drops those of its drawings and bitmaps only: drawn again, it is
// rasterised again and looks the same; content outside it keeps its rasters.
TEST(RendererRelease, AReleasedSubtreeIsRasterisedAgainAndLooksTheSame) {
    Runtime rt;
    Renderer& renderer = rt.renderer();
    Stage stage(640, 1120);
    auto released = std::make_shared<Sprite>();
    auto drawing = std::make_shared<SolidDrawing>(Rectangle{0, 0, 100, 80}, 0x3366CC);
    released->addChild(std::make_shared<DrawingView>(drawing));
    auto pixels = std::make_shared<BitmapData>(60, 60, true, 0xC0FF8800u);
    auto bitmap = std::make_shared<Bitmap>(pixels, true);
    bitmap->x = 200;
    bitmap->scaleX = bitmap->scaleY = 1.5;
    released->addChild(bitmap);
    auto keptDrawing = std::make_shared<SolidDrawing>(Rectangle{0, 0, 100, 80}, 0xCC3366);
    auto kept = std::make_shared<DrawingView>(keptDrawing);
    kept->y = 400;
    stage.addChild(released);
    stage.addChild(kept);
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
    for (int i = 0; i < 3; ++i) renderer.renderStageInto(stage, window, 0);  // the bitmap's copy made
    const auto before = windowPixels(window);
    const std::size_t bytes = rt.rasterCache().bytes();
    ASSERT_EQ(drawing->paints, 1);
    ASSERT_EQ(keptDrawing->paints, 1);

    renderer.releaseRasters(*released);
    EXPECT_LT(rt.rasterCache().bytes(), bytes);
    for (int i = 0; i < 3; ++i) renderer.renderStageInto(stage, window, 0);
    EXPECT_EQ(drawing->paints, 2);
    EXPECT_EQ(keptDrawing->paints, 1);
    EXPECT_EQ(rt.rasterCache().bytes(), bytes);
    EXPECT_TRUE(windowPixels(window) == before);
    cairo_surface_destroy(window);
}

// A scaled bitmap that stays still is drawn from a kept copy, unless it keeps no copies: then it is
// resampled in every render, and looks the same within rounding.
TEST(RendererBitmapCopies, ABitmapWithoutCachedCopiesIsResampledAndLooksTheSame) {
    Runtime rt;
    auto pixels = std::make_shared<BitmapData>(60, 60, true, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            pixels->setPixel32(x, y,
                               (std::uint32_t(128 + 2 * y) << 24) | (std::uint32_t(4 * x) << 16) | 0x4080);
    std::vector<std::vector<std::uint32_t>> pictures;
    for (bool copies : {true, false}) {
        SCOPED_TRACE(copies);
        rt.rasterCache().clear();
        Stage stage(640, 1120);
        auto bitmap = std::make_shared<Bitmap>(pixels, true);
        bitmap->x = 10.3;
        bitmap->y = 20.6;
        bitmap->scaleX = bitmap->scaleY = 1.7;
        bitmap->cachedCopies = copies;
        stage.addChild(bitmap);
        cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1260);
        for (int i = 0; i < 3; ++i) rt.renderer().renderStageInto(stage, window, 0);
        EXPECT_EQ(rt.rasterCache().bytes() > 0, copies);
        pictures.push_back(windowPixels(window));
        cairo_surface_destroy(window);
    }
    int most = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i)
        for (int shift : {24, 16, 8, 0})
            most = std::max(most, std::abs(channel(pictures[0][i], shift) - channel(pictures[1][i], shift)));
    EXPECT_LE(most, 2);
}

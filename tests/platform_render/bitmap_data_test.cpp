#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RenderPool.h"

using platform::BitmapData;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

namespace {

constexpr std::uint32_t kOld = 0x80C86400;  // semi-transparent: any premultiplied round trip changes it

std::uint32_t argb(int a, int r, int g, int b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// The greyscale copy the game makes of part images: r = g = b = int((r + g + b) / 3) where alpha > 0.
void greyscale(BitmapData& bmp) {
    for (int y = 0; y < bmp.height(); ++y) {
        for (int x = 0; x < bmp.width(); ++x) {
            std::uint32_t p = bmp.getPixel32(x, y);
            if ((p >> 24) == 0) continue;
            int v = int((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
            bmp.setPixel32(x, y, (p & 0xFF000000u) | argb(0, v, v, v));
        }
    }
}

// Each pixel holds its own coordinates, so a misplaced copy shows.
std::shared_ptr<BitmapData> numbered(int w, int h) {
    auto bmp = std::make_shared<BitmapData>(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmp->setPixel32(x, y, argb(0x7F, x, y, 0x11));
    return bmp;
}

}  // namespace

TEST(BitmapDataPixels, StraightValuesReadBackExactly) {
    BitmapData bmp(4, 1, true, 0);
    const std::uint32_t values[] = {kOld, 0x01FFFFFF, 0x00123456, 0xFE010203};
    for (int i = 0; i < 4; ++i) bmp.setPixel32(i, 0, values[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bmp.getPixel32(i, 0), values[i]) << i;
}

TEST(BitmapDataPixels, GreyscaleConversionIsExact) {
    BitmapData bmp(3, 1, true, 0);
    bmp.setPixel32(0, 0, argb(128, 200, 100, 0));
    bmp.setPixel32(1, 0, argb(255, 255, 0, 0));
    bmp.setPixel32(2, 0, 0x00123456);
    greyscale(bmp);
    EXPECT_EQ(bmp.getPixel32(0, 0), argb(128, 100, 100, 100));
    EXPECT_EQ(bmp.getPixel32(1, 0), argb(255, 85, 85, 85));
    EXPECT_EQ(bmp.getPixel32(2, 0), 0x00123456u);  // alpha 0 left alone
}

TEST(BitmapDataPixels, OutsideReadsZeroAndWritesNothing) {
    BitmapData bmp(2, 2, true, kOld);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        bmp.setPixel32(x, y, 0xFFFFFFFF);
        EXPECT_EQ(bmp.getPixel32(x, y), 0u);
    }
    for (std::uint32_t p : bmp.pixels()) EXPECT_EQ(p, kOld);
}

TEST(BitmapDataPixels, OpaqueBitmapForcesAlpha) {
    BitmapData opaque(3, 3, false, 0x00102030);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF102030u);
    opaque.setPixel32(1, 1, 0x12345678);
    EXPECT_EQ(opaque.getPixel32(1, 1), 0xFF345678u);
    opaque.fillRect({0, 0, 1, 3}, 0x00ABCDEF);
    EXPECT_EQ(opaque.getPixel32(0, 2), 0xFFABCDEFu);
    BitmapData src(1, 1, true, 0x40FF0000);
    opaque.copyPixels(src, {0, 0, 1, 1}, {2, 2});
    EXPECT_EQ(opaque.getPixel32(2, 2), 0xFFFF0000u);
}

TEST(BitmapDataPixels, SetPixelKeepsAlpha) {
    BitmapData bmp(1, 1, true, kOld);
    bmp.setPixel(0, 0, 0xFF112233);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0x80112233u);
    EXPECT_EQ(bmp.getPixel(0, 0), 0x112233u);
}

TEST(BitmapDataPixels, FillRectReplacesWithinTheBitmap) {
    BitmapData bmp(5, 5, true, kOld);
    bmp.fillRect({-2, -2, 4, 4}, 0x40FFFFFF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bmp.getPixel32(x, y), (x < 2 && y < 2) ? 0x40FFFFFFu : kOld) << x << "," << y;
}

TEST(BitmapDataPixels, EveryChangeCountsAVersion) {
    BitmapData bmp(2, 2);
    auto v = bmp.version();
    bmp.setPixel32(0, 0, 1);
    EXPECT_GT(bmp.version(), v);
    v = bmp.version();
    bmp.fillRect({0, 0, 1, 1}, 2);
    EXPECT_GT(bmp.version(), v);
    v = bmp.version();
    bmp.copyPixels(bmp, {0, 0, 1, 1}, {1, 1});
    EXPECT_GT(bmp.version(), v);
}

// A deferred bitmap makes its pixels once, on the first use of any kind, and then behaves as any.
TEST(BitmapDataPixels, DeferredPixelsAreMadeOnFirstUse) {
    int made = 0;
    auto maker = [&made](std::vector<std::uint32_t>& px) {
        ++made;
        ASSERT_EQ(px.size(), 12u);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = argb(0x80, int(i), 0, 0);
    };
    struct Case {
        const char* use;
        std::function<void(BitmapData&)> act;
        std::uint32_t expected;  // pixel (1, 0) afterwards
    };
    const std::vector<Case> cases = {
        {"read", [](BitmapData& b) { EXPECT_EQ(b.getPixel32(2, 0), argb(0x80, 2, 0, 0)); },
         argb(0x80, 1, 0, 0)},
        {"changed", [](BitmapData& b) { b.setPixel32(0, 0, 0xFF00FF00); }, argb(0x80, 1, 0, 0)},
        {"filled",
         [](BitmapData& b) {
             b.fillRect({0, 0, 1, 1}, 0xFF00FF00);
         },
         argb(0x80, 1, 0, 0)},
        {"copied into",
         [](BitmapData& b) {
             b.copyPixels(BitmapData(1, 1, true, 0xFF0000FF), {0, 0, 1, 1}, {});
         },
         argb(0x80, 1, 0, 0)},
        {"copied from",
         [](BitmapData& b) {
             BitmapData other(4, 3, true, 0);
             other.copyPixels(b, {0, 0, 4, 3}, {});
             EXPECT_EQ(other.getPixel32(3, 2), argb(0x80, 11, 0, 0));
         },
         argb(0x80, 1, 0, 0)},
        {"drawn into",
         [](BitmapData& b) { b.draw(BitmapData(1, 1, false, 0xFF0000FF), Matrix::translation(3, 2)); },
         argb(0x80, 1, 0, 0)},
        {"premultiplied",
         [](BitmapData& b) { EXPECT_EQ(b.premultiplied()->pixels()[1], argb(0x80, 1, 0, 0)); },
         argb(0x80, 1, 0, 0)},
        {"cloned", [](BitmapData& b) { EXPECT_EQ(b.clone()->getPixel32(1, 0), argb(0x80, 1, 0, 0)); },
         argb(0x80, 1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        made = 0;
        auto bmp = BitmapData::deferred(4, 3, true, maker);
        EXPECT_EQ(bmp->width(), 4);
        EXPECT_EQ(bmp->height(), 3);
        EXPECT_FALSE(bmp->pixelsMade());
        EXPECT_EQ(made, 0);
        c.act(*bmp);
        EXPECT_TRUE(bmp->pixelsMade());
        EXPECT_EQ(bmp->getPixel32(1, 0), c.expected);
        EXPECT_EQ(made, 1);
    }
    // An opaque one is opaque however it was made; a disposed one never makes its pixels.
    auto opaque = BitmapData::deferred(4, 3, false, maker);
    EXPECT_EQ(opaque->getPixel32(1, 0), argb(0xFF, 1, 0, 0));
    made = 0;
    auto gone = BitmapData::deferred(4, 3, true, maker);
    gone->dispose();
    EXPECT_EQ(gone->getPixel32(1, 0), 0u);
    EXPECT_EQ(made, 0);
}

// Pixels of a bitmap whose maker is kept can go and come back the same on the next use; pixels
// that were changed, or made without a kept maker, stay.
TEST(BitmapDataPixels, ReleasedPixelsAreMadeAgainTheSame) {
    int made = 0;
    auto maker = [&made](std::vector<std::uint32_t>& px) {
        ++made;
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = argb(0x80, int(i), 0, 0);
    };
    auto bmp = BitmapData::deferred(4, 3, true, maker);
    ASSERT_TRUE(bmp->keepMaker());
    EXPECT_FALSE(bmp->releasePixels());  // nothing made yet
    EXPECT_EQ(bmp->getPixel32(3, 2), argb(0x80, 11, 0, 0));
    const auto id = bmp->id(), version = bmp->version();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(bmp->releasePixels());
        EXPECT_FALSE(bmp->pixelsMade());
        EXPECT_FALSE(bmp->releasePixels());
        EXPECT_EQ(bmp->premultiplied()->pixels()[1], argb(0x80, 1, 0, 0));
        EXPECT_EQ(bmp->getPixel32(3, 2), argb(0x80, 11, 0, 0));
        EXPECT_EQ(bmp->id(), id);
        EXPECT_EQ(bmp->version(), version);
    }
    EXPECT_EQ(made, 3);
    // Changed since made: its pixels are its own now.
    bmp->setPixel32(0, 0, 0xFF00FF00);
    EXPECT_FALSE(bmp->releasePixels());
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF00FF00u);
    auto drawnInto = BitmapData::deferred(4, 3, true, maker);
    drawnInto->keepMaker();
    drawnInto->draw(BitmapData(1, 1, false, 0xFF0000FF), Matrix::translation(3, 2));
    EXPECT_FALSE(drawnInto->releasePixels());
    EXPECT_EQ(drawnInto->getPixel32(3, 2), 0xFF0000FFu);
    // Without a kept maker, or once disposed, nothing goes; a made bitmap cannot start keeping one.
    auto plain = BitmapData::deferred(4, 3, true, maker);
    plain->pixels();
    EXPECT_FALSE(plain->keepMaker());
    EXPECT_FALSE(plain->releasePixels());
    EXPECT_EQ(plain->getPixel32(1, 0), argb(0x80, 1, 0, 0));
    BitmapData solid(2, 2, true, 0xFF123456);
    EXPECT_FALSE(solid.keepMaker());
    EXPECT_FALSE(solid.releasePixels());
    auto gone = BitmapData::deferred(4, 3, true, maker);
    gone->keepMaker();
    gone->pixels();
    gone->dispose();
    EXPECT_FALSE(gone->releasePixels());
    EXPECT_FALSE(gone->revertToMaker());
    EXPECT_EQ(gone->getPixel32(1, 0), 0u);

    // Reverting forgets the changes too: the maker's picture again, under a new version.
    const auto changed = bmp->version();
    EXPECT_TRUE(bmp->revertToMaker());
    EXPECT_FALSE(bmp->pixelsMade());
    EXPECT_GT(bmp->version(), changed);
    EXPECT_EQ(bmp->getPixel32(0, 0), argb(0x80, 0, 0, 0));
    EXPECT_TRUE(bmp->releasePixels());  // unchanged since made again
    EXPECT_FALSE(plain->revertToMaker());
    EXPECT_EQ(plain->getPixel32(1, 0), argb(0x80, 1, 0, 0));
}

// A bitmap whose kept maker's pixels were released (a transition's snapshot between uses) takes a
// draw or a copy exactly as one whose pixels are made, whether or not the change covers it all:
// the maker runs only where some of its picture shows through.
TEST(BitmapDataPixels, ChangesIntoReleasedPixelsMatchMadeOnes) {
    constexpr int kW = 6, kH = 5;
    auto maker = [](std::vector<std::uint32_t>& px) {
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = argb(0xFF, int(i), 0x40, 0x20);
    };
    auto shape = [](std::uint32_t colour, double alpha, Rectangle r) {
        auto s = std::make_shared<platform::Shape>();
        s->graphics.beginFill(colour, alpha);
        s->graphics.drawRect(r.x, r.y, r.width, r.height);
        s->graphics.endFill();
        return s;
    };
    const BitmapData source = *numbered(kW + 2, kH + 2);
    const Rectangle whole{0, 0, kW, kH}, left{0, 0, 3, kH};
    struct Case {
        const char* name;
        std::function<void(BitmapData&)> change;
    };
    const Case cases[] = {
        {"opaque draw over all", [&](BitmapData& b) { b.draw(*shape(0x3366CC, 1, whole)); }},
        {"opaque draw, clipped", [&](BitmapData& b) { b.draw(*shape(0x3366CC, 1, whole), {}, &left); }},
        {"opaque draw over part",
         [&](BitmapData& b) {
             b.draw(*shape(0x3366CC, 1, {1, 1, 3, 2}));
         }},
        {"half-transparent draw over all", [&](BitmapData& b) { b.draw(*shape(0x3366CC, 0.5, whole)); }},
        {"copy over all",
         [&](BitmapData& b) {
             b.copyPixels(source, {1, 1, kW, kH}, {0, 0});
         }},
        {"copy from outside the source",
         [&](BitmapData& b) {
             b.copyPixels(source, {-1, -1, kW, kH}, {0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool transparent : {true, false}) {
            auto made = BitmapData::deferred(kW, kH, transparent, maker);
            made->pixels();
            auto released = BitmapData::deferred(kW, kH, transparent, maker);
            ASSERT_TRUE(released->keepMaker());
            released->pixels();
            ASSERT_TRUE(released->releasePixels());
            const auto before = released->version();
            c.change(*made);
            c.change(*released);
            EXPECT_EQ(released->pixels(), made->pixels());
            EXPECT_GT(released->version(), before);
            EXPECT_FALSE(released->releasePixels());  // its pixels are its own now
            ASSERT_TRUE(released->revertToMaker());
            EXPECT_EQ(released->getPixel32(kW - 1, kH - 1), argb(0xFF, kW * kH - 1, 0x40, 0x20));
        }
    }
}

// A picture held as drawn keeps one form: the premultiplied one, made of its maker's pixels, which
// the renderer's cache hands out as it is. Its pixels read back the same, made again.
TEST(BitmapDataPixels, PictureHeldAsDrawnIsHeldOnce) {
    int made = 0;
    auto maker = [&made](std::vector<std::uint32_t>& px) {
        ++made;
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = argb(0x80, 200, int(i), 0);
    };
    const std::vector<std::uint32_t> straight = [] {
        std::vector<std::uint32_t> px(12);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = argb(0x80, 200, int(i), 0);
        return px;
    }();
    const auto expected = platform::RasterImage::fromStraight(straight.data(), 4, 3);
    auto sameAsMade = [&](const std::shared_ptr<const platform::RasterImage>& image) {
        return image && std::ranges::equal(image->pixels(), expected->pixels());
    };
    auto bmp = BitmapData::deferred(4, 3, true, maker);
    EXPECT_FALSE(bmp->holdAsDrawn());  // not before its maker is kept
    ASSERT_TRUE(bmp->keepMaker());
    ASSERT_TRUE(bmp->holdAsDrawn());

    const auto drawn = bmp->premultiplied();
    EXPECT_TRUE(sameAsMade(drawn));
    EXPECT_FALSE(bmp->pixelsMade());
    platform::RenderPool workers;
    platform::RasterCache cache(workers);
    EXPECT_EQ(cache.colorTransformed(*bmp, {}, bmp), drawn);
    EXPECT_EQ(bmp->premultiplied(), drawn);
    EXPECT_EQ(made, 1);
    // Read, the pixels are made again, the same; the drawn form stays.
    EXPECT_EQ(bmp->pixels(), straight);
    EXPECT_EQ(bmp->premultiplied(), drawn);
    EXPECT_EQ(made, 2);
    // Through a colour transform: a copy of the pixels, the drawn form untouched.
    platform::ColorTransform red;
    red.redMultiplier = 0;
    const auto tinted = cache.colorTransformed(*bmp, red, bmp);
    ASSERT_TRUE(tinted);
    EXPECT_NE(tinted, drawn);
    EXPECT_EQ(tinted->pixels()[0], argb(0x80, 0, 0, 0));
    // Let go: both forms go (the drawn one alone once it holds the pixels), then the same again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(bmp->releasePixels());
        EXPECT_FALSE(bmp->releasePixels());
        EXPECT_FALSE(bmp->pixelsMade());
        EXPECT_TRUE(sameAsMade(bmp->premultiplied()));
        EXPECT_FALSE(bmp->pixelsMade());
    }
    EXPECT_EQ(made, 4);
    // Changed, the pixels are its own: they stay, and the drawn form follows them.
    bmp->setPixel32(0, 0, 0xFF0000FF);
    EXPECT_EQ(bmp->premultiplied()->pixels()[0], 0xFF0000FFu);
    EXPECT_TRUE(bmp->pixelsMade());
    EXPECT_EQ(bmp->getPixel32(1, 0), straight[1]);
    // Without it, drawing keeps the pixels.
    auto plain = BitmapData::deferred(4, 3, true, maker);
    plain->keepMaker();
    EXPECT_TRUE(sameAsMade(plain->premultiplied()));
    EXPECT_TRUE(plain->pixelsMade());
}

TEST(BitmapDataPixels, PremultipliedCopyFollowsTheVersion) {
    BitmapData bmp(1, 1, true, argb(128, 200, 100, 0));
    auto first = bmp.premultiplied();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels()[0], argb(128, 100, 50, 0));
    EXPECT_EQ(bmp.premultiplied(), first);  // unchanged pixels: same copy
    bmp.setPixel32(0, 0, 0xFF0000FF);
    EXPECT_EQ(bmp.premultiplied()->pixels()[0], 0xFF0000FFu);
}

struct CopyCase {
    const char* name;
    Rectangle source;
    Point dest;
    // dest (x, y) <- source (x + dx, y + dy) where the source pixel exists, else unchanged
    int dx, dy;
    Rectangle copied;  // destination pixels that receive source pixels
};

class CopyPixelsClipping : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyPixelsClipping, MapsOneToOneAndKeepsPixelsWithoutSource) {
    const CopyCase& c = GetParam();
    auto src = numbered(4, 4);
    BitmapData dst(4, 4, true, kOld);
    dst.copyPixels(*src, c.source, c.dest);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint32_t expected = c.copied.contains(x, y) ? src->getPixel32(x + c.dx, y + c.dy) : kOld;
            EXPECT_EQ(dst.getPixel32(x, y), expected) << c.name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyPixelsClipping,
                         testing::Values(
                             // A tile whose rectangle begins one pixel before the first column and row.
                             CopyCase{"starts at -1", {-1, -1, 3, 3}, {0, 0}, -1, -1, {1, 1, 2, 2}},
                             // A tile whose rectangle ends one pixel past the last column and row.
                             CopyCase{"ends past the edge", {2, 2, 3, 3}, {0, 0}, 2, 2, {0, 0, 2, 2}},
                             CopyCase{"larger than both", {-1, -1, 6, 6}, {0, 0}, -1, -1, {1, 1, 3, 3}},
                             CopyCase{
                                 "past the destination edge", {0, 0, 4, 4}, {2, 3}, -2, -3, {2, 3, 2, 1}},
                             CopyCase{"negative destination", {0, 0, 4, 4}, {-3, -1}, 3, 1, {0, 0, 1, 3}},
                             CopyCase{"entirely outside the source", {4, 0, 2, 2}, {0, 0}, 0, 0, {}}),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(BitmapDataCopy, OverlappingCopyWithinOneBitmap) {
    auto bmp = numbered(4, 1);
    std::vector<std::uint32_t> before = bmp->pixels();
    bmp->copyPixels(*bmp, {0, 0, 3, 1}, {1, 0});
    EXPECT_EQ(bmp->getPixel32(0, 0), before[0]);
    EXPECT_EQ(bmp->getPixel32(1, 0), before[0]);
    EXPECT_EQ(bmp->getPixel32(2, 0), before[1]);
    EXPECT_EQ(bmp->getPixel32(3, 0), before[2]);
}

TEST(BitmapDataCopy, CloneIsIndependent) {
    auto src = numbered(3, 2);
    auto copy = src->clone();
    EXPECT_EQ(copy->pixels(), src->pixels());
    EXPECT_NE(copy->id(), src->id());
    copy->setPixel32(0, 0, 0);
    EXPECT_NE(src->getPixel32(0, 0), 0u);
    // A plain copy is a new picture too, so the renderer never mixes their cached forms up.
    BitmapData assigned = *src;
    EXPECT_EQ(assigned.pixels(), src->pixels());
    EXPECT_NE(assigned.id(), src->id());
}

TEST(BitmapDataCopy, DisposedBitmapDoesNothing) {
    auto bmp = numbered(3, 3);
    bmp->dispose();
    EXPECT_TRUE(bmp->disposed());
    EXPECT_EQ(bmp->getPixel32(1, 1), 0u);
    bmp->setPixel32(1, 1, 5);
    bmp->fillRect({0, 0, 3, 3}, 5);
    EXPECT_EQ(bmp->getPixel32(1, 1), 0u);
    EXPECT_EQ(bmp->premultiplied(), nullptr);
    BitmapData dst(3, 3, true, kOld);
    dst.copyPixels(*bmp, {0, 0, 3, 3}, {0, 0});
    dst.draw(*bmp);
    for (std::uint32_t p : dst.pixels()) EXPECT_EQ(p, kOld);
    EXPECT_TRUE(bmp->clone()->disposed());
}

TEST(BitmapDataDraw, BitmapCompositesOverWithinTheClip) {
    BitmapData src(4, 4, true, 0xFF00FF00);
    src.fillRect({0, 2, 4, 2}, 0x00000000);  // lower half transparent
    BitmapData dst(10, 10, true, kOld);
    Rectangle clip{0, 0, 5, 10};
    dst.draw(src, Matrix::translation(3, 3), &clip, false);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool drawn = x >= 3 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(dst.getPixel32(x, y), drawn ? 0xFF00FF00u : kOld) << x << "," << y;
        }
    }
}

TEST(BitmapDataDraw, SemiTransparentOverSemiTransparent) {
    BitmapData src(1, 1, true, argb(128, 0, 0, 255));
    BitmapData dst(1, 1, true, argb(128, 255, 0, 0));
    dst.draw(src);
    std::uint32_t p = dst.getPixel32(0, 0);
    // alpha 0.5 + 0.5 * 0.5 = 0.75; red weighs 0.25 / 0.75, blue 0.5 / 0.75
    EXPECT_NEAR(int(p >> 24), 191, 1);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 85, 2);
    EXPECT_NEAR(int(p & 0xFF), 170, 2);
}

TEST(BitmapDataDraw, ScaledWithoutSmoothingKeepsBlocks) {
    BitmapData src(2, 1, true, 0xFFFF0000);
    src.setPixel32(1, 0, 0xFF0000FF);
    BitmapData dst(20, 10, true, 0);
    dst.draw(src, Matrix{10, 0, 0, 10, 0, 0}, nullptr, false);
    EXPECT_EQ(dst.getPixel32(1, 5), 0xFFFF0000u);
    EXPECT_EQ(dst.getPixel32(8, 5), 0xFFFF0000u);
    EXPECT_EQ(dst.getPixel32(11, 5), 0xFF0000FFu);
    EXPECT_EQ(dst.getPixel32(18, 5), 0xFF0000FFu);
}

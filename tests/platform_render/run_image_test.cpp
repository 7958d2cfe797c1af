/*
 * Builds small landscapes as 32-bit pixels, encodes them strip by strip through RunImage::Builder
 * and RunImage::join, and compares what comes back with the source pixels. Reading back goes
 * through pixels() for the whole picture and through fill() for a placed, clipped one. The
 * refusals are checked as well: a strip with a see-through pixel, and strips that do not add up to
 * the size asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/render/RunImage.h"

using platform::IntRect;
using platform::RunImage;

namespace {

// The top byte is alpha, 0xFF in all three, so a landscape is opaque until a test changes a pixel.
constexpr std::uint32_t kSky = 0xFFBFE0EC, kGrass = 0xFFA3C57E, kCloud = 0xFFFFFFFF;

// Rows of `width` pixels: sky, a cloud across some of them, grass below.
std::vector<std::uint32_t> landscape(int width, int height) {
    std::vector<std::uint32_t> px(std::size_t(width) * std::size_t(height));
    // Grass is tested first and wins over the cloud: at height 5 it starts at row 5 * 2 / 3 = 3,
    // leaving the cloud only row 2. In the tallest case, 30 rows, the last sky row is 19 and 0xEC
    // + 19 = 0xFF, so the gradient stays within the lowest byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                y >= height * 2 / 3 ? kGrass
                : (y == 2 || y == 3) && x > 2 && x < width - 1
                    ? kCloud
                    : kSky + std::uint32_t(y);  // a gradient row by row
    return px;
}

// Gives null as soon as a strip is refused, so callers check the result before using it. Strips
// are added from the top down; 7 rows in strips of 3 become 3, 3 and 1.
std::shared_ptr<RunImage> encode(const std::vector<std::uint32_t>& px, int width, int height, int stripRows) {
    std::vector<RunImage::Builder> strips;
    for (int y = 0; y < height; y += stripRows) {
        strips.emplace_back(width);
        if (!strips.back().addStrip(px.data() + std::size_t(y) * std::size_t(width),
                                    std::min(stripRows, height - y)))
            return nullptr;
    }
    return RunImage::join(width, height, strips);
}

}  // namespace

TEST(RunImage, HoldsItsPixelsInFewerBytes) {
    struct Case {
        const char* what;
        int width, height, stripRows;
    };
    const Case cases[] = {
        {"one strip", 9, 6, 6},
        {"strips of two rows", 9, 6, 2},
        {"a last strip shorter than the others", 9, 7, 3},
        {"one column", 1, 5, 2},
        {"a wide picture", 1300, 30, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto px = landscape(c.width, c.height);
        auto image = encode(px, c.width, c.height, c.stripRows);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_EQ(image->pixels(), px);
        // For 1300 x 30 pixels, 156000 bytes raw, the limit is just under 7800. The small pictures
        // have no size limit here.
        if (c.width > 100) {
            EXPECT_LT(image->byteSize() * 20, px.size() * 4);
        }
    }
}

TEST(RunImage, OnlyOpaqueCompletePicturesAreMade) {
    auto px = landscape(8, 6);
    // Row 4, column 5: with strips of two rows it falls in the third, after two good ones.
    px[8 * 4 + 5] = 0x80402010;  // one see-through pixel
    EXPECT_FALSE(encode(px, 8, 6, 2));
    RunImage::Builder builder(8);
    EXPECT_FALSE(builder.addStrip(px.data() + 8 * 4, 2));
    EXPECT_EQ(builder.rows(), 0) << "the strip is left out";
    std::vector<RunImage::Builder> strips;
    strips.emplace_back(8);
    ASSERT_TRUE(strips.back().addStrip(px.data(), 4));
    EXPECT_FALSE(RunImage::join(8, 6, strips)) << "rows missing";
    // The height matches the 4 rows held, so only the width can be the reason for refusal.
    EXPECT_FALSE(RunImage::join(7, 4, strips)) << "another width";
}

// Drawing writes the part of the picture, placed anywhere, that falls in the area, and nothing else,
// into a picture whose pixels are offset from the device's.
TEST(RunImage, FillsWhatTheAreaShowsOnly) {
    constexpr int kW = 9, kH = 6, kOut = 20;
    const auto px = landscape(kW, kH);
    auto image = encode(px, kW, kH, 4);
    ASSERT_TRUE(image);
    struct Case {
        const char* what;
        int x, y;  // where the picture's top-left pixel lies, in device pixels
        IntRect area;
        int offsetX, offsetY;  // the target's pixel (X, Y) holds device pixel (X - offset, Y - offset)
    };
    const Case cases[] = {
        {"all of it", 3, 2, {0, 0, kOut, kOut}, 0, 0},
        {"cut by the area on every side", 3, 2, {5, 3, 9, 7}, 0, 0},
        {"partly outside the target's first rows", -4, -3, {0, 0, kOut, kOut}, 0, 0},
        {"into an offset target", 13, 12, {10, 10, 20, 20}, -10, -10},
        {"an area missing it", 3, 2, {14, 0, 20, 20}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler value differs from every landscape colour, so a stray write shows up.
        std::vector<std::uint32_t> out(kOut * kOut, 0x12345678u);
        image->fill(reinterpret_cast<unsigned char*>(out.data()), kOut * 4, c.offsetX, c.offsetY, c.x, c.y,
                    c.area);
        for (int ty = 0; ty < kOut; ++ty) {
            for (int tx = 0; tx < kOut; ++tx) {
                // Undoes the offset: in the offset case target pixel (3, 2) is device pixel (13,
                // 12), the picture's top-left.
                const int X = tx - c.offsetX, Y = ty - c.offsetY;  // device pixel
                const int ix = X - c.x, iy = Y - c.y;              // picture pixel
                const bool inside = X >= c.area.x0 && X < c.area.x1 && Y >= c.area.y0 && Y < c.area.y1 &&
                                    ix >= 0 && ix < kW && iy >= 0 && iy < kH;
                const std::uint32_t expected = inside ? px[std::size_t(iy * kW + ix)] : 0x12345678u;
                ASSERT_EQ(out[std::size_t(ty * kOut + tx)], expected) << tx << "," << ty;
            }
        }
    }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/render/RasterImage.h"

using platform::RasterImage;

// A new picture starts transparent, also when it takes the memory of one just freed (small pictures
// reuse freed blocks, large ones are mapped anew), and its rows can be written end to end.
TEST(RasterImage, StartsTransparentWhereAFreedPictureWas) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {3, 7}, {64, 16}, {100, 100}, {255, 256}, {256, 256}, {300, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        for (int round = 0; round < 3; ++round) {
            RasterImage image(c.width, c.height);
            ASSERT_EQ(image.pixels().size(), static_cast<std::size_t>(c.width) * c.height);
            EXPECT_TRUE(std::all_of(image.pixels().begin(), image.pixels().end(),
                                    [](std::uint32_t p) { return p == 0; }));
            std::fill(image.mutablePixels().begin(), image.mutablePixels().end(), 0xFF336699u);
            image.updateOpaque();
            EXPECT_TRUE(image.opaque());
        }
    }
}

TEST(RasterImage, EmptyPictureHasNoPixels) {
    RasterImage image(0, 5);
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.pixelCount(), 0u);
    EXPECT_FALSE(image.opaque());
    int x = 0, y = 0;
    EXPECT_EQ(image.trimmed(x, y), nullptr);
}

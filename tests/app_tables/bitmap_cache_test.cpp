// The bitmap cache: library bitmaps made once by name and kept, misses looked up again, the
// greyscale copies' exact pixels, requests beyond the stores, the snapshots and the tiles.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BitmapDataMaster.h"
#include "app/Sutility.h"
#include "platform/display/BitmapData.h"
#include "platform/library/Library.h"
#include "platform_library/TempAssets.h"

namespace {

using platform::BitmapData;

// A library stand-in: the names it has, and every name it was asked for.
struct FakeLibrary {
    // Read again on every request, so a test can add a bitmap after a miss and have it found.
    std::map<std::string, std::shared_ptr<BitmapData>> bitmaps;
    // Every request is noted before the lookup, misses included, in the order they came.
    std::vector<std::string> asked;
    // The returned function points back at this object, so the library has to outlive the cache
    // that uses it. The tests declare it first for that reason.
    BitmapDataMaster::Source source() {
        return [this](const std::string& name) -> std::shared_ptr<BitmapData> {
            asked.push_back(name);
            auto it = bitmaps.find(name);
            return it == bitmaps.end() ? nullptr : it->second;
        };
    }
    int count(const std::string& name) const { return int(std::count(asked.begin(), asked.end(), name)); }
};

// Builds a bitmap one pixel high with an alpha channel, so the pixel at x is simply the value at
// index x.
std::shared_ptr<BitmapData> pixels(std::vector<std::uint32_t> argb) {
    auto b = std::make_shared<BitmapData>(int(argb.size()), 1, true, 0);
    for (int x = 0; x < int(argb.size()); ++x) b->setPixel32(x, 0, argb[std::size_t(x)]);
    return b;
}

TEST(Greyscale, ExactPixels) {
    struct Case {
        std::uint32_t in, out;
    };
    // Each colour channel becomes the sum of the three divided by 3 with the fraction dropped, and
    // alpha stays.
    const std::vector<Case> cases = {
        {0xFFFF0000, 0xFF555555},  // pure red: (255 + 0 + 0) / 3 = 85
        {0x80C86400, 0x80646464},  // (200, 100, 0) at alpha 128: 100, alpha kept
        {0x00123456, 0x00123456},  // fully transparent: unchanged
        {0x01FFFFFE, 0x01FEFEFE},  // (255 + 255 + 254) / 3 = 254.67: the fraction dropped
        {0xFF010101, 0xFF010101}, {0xFF000002, 0xFF000000},  // 2 / 3 = 0
    };
    std::vector<std::uint32_t> in;
    for (const auto& c : cases) in.push_back(c.in);
    auto source = pixels(in);
    auto grey = Sutility::grayscale_filter(*source);
    // The filter gives back a new bitmap, so the colour image can go on being used.
    ASSERT_NE(grey, source);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(grey->getPixel32(int(i), 0), cases[i].out) << std::hex << cases[i].in;
        EXPECT_EQ(source->getPixel32(int(i), 0), cases[i].in) << "the source is left as it was";
    }
}

TEST(BitmapCache, ABitmapIsMadeOnceAndShared) {
    FakeLibrary lib;
    lib.bitmaps["parts_1_2_3"] = pixels({0xFFFF0000});
    lib.bitmaps["view_12_5_3"] = pixels({0xFF00FF00});
    lib.bitmaps["kagi_2"] = pixels({0xFF0000FF});
    BitmapDataMaster cache(lib.source());
    auto a = cache.getParts(1, 2, 3);
    ASSERT_TRUE(a);
    // The same pointer, not just equal pixels: callers share one bitmap.
    EXPECT_EQ(cache.getParts(1, 2, 3), a);
    EXPECT_EQ(lib.count("parts_1_2_3"), 1);
    // Whichever side runs first makes the bitmap and the other gets it from the store, so the
    // library is asked once.
    EXPECT_EQ(cache.getHirakuAnimBmp(12, 5, 3), cache.getHirakuAnimBmp(12, 5, 3));
    EXPECT_EQ(lib.count("view_12_5_3"), 1);
    EXPECT_EQ(cache.getKagi(2), lib.bitmaps["kagi_2"]);
    EXPECT_EQ(cache.getKagi(2), lib.bitmaps["kagi_2"]);
    EXPECT_EQ(lib.count("kagi_2"), 1);
}

TEST(BitmapCache, EveryGetterBuildsItsName) {
    FakeLibrary lib;
    // The library is empty, so every getter misses, but the names asked for are all that counts
    // here.
    BitmapDataMaster cache(lib.source());
    cache.getParts(12, 5, 41);
    cache.getHirakuAnimBmp(3, 4, 1);
    cache.getHako(7, 1, 2);
    cache.getNanidoStar(2);
    cache.getZyoMae(3);
    cache.getKagi(1);
    cache.getHaikeiBmp(10);
    // The numbers go into the names in argument order, without leading zeros.
    EXPECT_EQ(lib.asked, (std::vector<std::string>{"parts_12_5_41", "view_3_4_1", "hako_7_1_2", "star_2",
                                                   "zyomae_3", "kagi_1", "haikei_10"}));
}

TEST(BitmapCache, AMissIsLookedUpAgainUntilTheNameExists) {
    FakeLibrary lib;
    BitmapDataMaster cache(lib.source());
    EXPECT_FALSE(cache.getHako(2, 3, 1));
    EXPECT_FALSE(cache.getHako(2, 3, 1));
    // A miss leaves the slot empty, so the second request asks the library again.
    EXPECT_EQ(lib.count("hako_2_3_1"), 2);
    lib.bitmaps["hako_2_3_1"] = pixels({0xFFFFFFFF});
    auto found = cache.getHako(2, 3, 1);
    EXPECT_EQ(found, lib.bitmaps["hako_2_3_1"]);
    EXPECT_EQ(cache.getHako(2, 3, 1), found);
    // Two misses and the one that found it. The last request came from the store.
    EXPECT_EQ(lib.count("hako_2_3_1"), 3);
}

TEST(BitmapCache, GreyscaleCopiesAreMadeOnceFromThePartImage) {
    FakeLibrary lib;
    BitmapDataMaster cache(lib.source());
    // The copy is made from the colour image, so this request looks up parts_4_1_2 and counts as
    // the miss checked at the end.
    EXPECT_FALSE(cache.getGrayParts(4, 1, 2));  // no colour image: nothing stored
    lib.bitmaps["parts_4_1_2"] = pixels({0xFFFF0000, 0x00000000});
    auto grey = cache.getGrayParts(4, 1, 2);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->getPixel32(0, 0), 0xFF555555u);
    EXPECT_EQ(grey->getPixel32(1, 0), 0x00000000u);
    EXPECT_EQ(cache.getGrayParts(4, 1, 2), grey);
    // Making the grey copy has put the colour image in the store too, with its red intact, so this
    // needs no further lookup.
    EXPECT_EQ(cache.getParts(4, 1, 2)->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(lib.count("parts_4_1_2"), 2);  // the miss, then once for good
}

TEST(BitmapCache, RequestsBeyondTheStoresAreNullAndNeverLookedUp) {
    FakeLibrary lib;
    BitmapDataMaster cache(lib.source());
    // The indices start at 0, so a limit of 20 allows 0 to 19. Each request here has one index
    // just past its limit or below 0.
    EXPECT_FALSE(cache.getParts(20, 1, 1));
    EXPECT_FALSE(cache.getParts(1, 20, 1));
    EXPECT_FALSE(cache.getParts(1, 1, 500));
    EXPECT_FALSE(cache.getParts(-1, 1, 1));
    EXPECT_FALSE(cache.getGrayParts(1, -1, 1));
    EXPECT_FALSE(cache.getHirakuAnimBmp(1, 10, 1));
    EXPECT_FALSE(cache.getHako(1, 1, 5));
    EXPECT_FALSE(cache.getNanidoStar(5));
    EXPECT_FALSE(cache.getZyoMae(-1));
    EXPECT_FALSE(cache.getKagi(5));
    EXPECT_FALSE(cache.getHaikeiBmp(15));
    // The range is checked before the name is built, so the library hears of none of these.
    EXPECT_TRUE(lib.asked.empty());
    // The last slot of each store is still a store slot.
    cache.getParts(19, 19, 499);
    // All three are misses, as the library is empty, but each one reaches it, which proves the
    // slot exists.
    cache.getHirakuAnimBmp(19, 9, 4);
    cache.getHaikeiBmp(14);
    EXPECT_EQ(lib.asked.size(), 3u);
}

TEST(BitmapCache, SnapshotsAndTiles) {
    FakeLibrary lib;
    BitmapDataMaster cache(lib.source());
    // Both snapshots exist from the start as separate bitmaps of opaque white.
    ASSERT_TRUE(cache.fade_sorce && cache.fade_sorce2);
    EXPECT_NE(cache.fade_sorce, cache.fade_sorce2);
    EXPECT_EQ(cache.fade_sorce->width(), 880);
    EXPECT_EQ(cache.fade_sorce->height(), 1320);
    EXPECT_EQ(cache.fade_sorce->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cache.fade_sorce2->getPixel32(879, 1319), 0xFFFFFFFFu);
    // Tiles, in contrast, are null until they are first cut.
    EXPECT_FALSE(cache.getFadeBmp(0));

    cache.fade_sorce->fillRect({0, 0, 880, 1320}, 0xFF204060);
    // The top-left tile reaches one pixel beyond the snapshot: that strip keeps its white.
    cache.setFadeBmp(0, {-1, -1, 112, 134}, {0, 0});
    auto tile = cache.getFadeBmp(0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->width(), 112);
    EXPECT_EQ(tile->height(), 134);
    // Row 0 and column 0 of the tile lie at -1 in the snapshot, where there is nothing to copy.
    EXPECT_EQ(tile->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(tile->getPixel32(0, 50), 0xFFFFFFFFu);
    EXPECT_EQ(tile->getPixel32(50, 0), 0xFFFFFFFFu);
    // The tile is shifted by one: its pixel (1, 1) is pixel (0, 0) of the snapshot, and its last
    // one, (111, 133), is (110, 132).
    EXPECT_EQ(tile->getPixel32(1, 1), 0xFF204060u);
    EXPECT_EQ(tile->getPixel32(111, 133), 0xFF204060u);

    // A later cut overwrites the same tile in place and never resizes it.
    cache.fade_sorce->fillRect({0, 0, 880, 1320}, 0x80FF0000);
    // The cut is larger than the tile made by the first call, so only the part that fits is
    // copied.
    cache.setFadeBmp(0, {0, 0, 200, 200}, {0, 0});
    EXPECT_EQ(cache.getFadeBmp(0), tile);
    EXPECT_EQ(tile->width(), 112);
    // Blending half-transparent red over the opaque tile would have left an alpha of 0xFF.
    EXPECT_EQ(tile->getPixel32(0, 0), 0x80FF0000u);  // replaced, not blended

    // The bottom-right tile: its last row and column lie beyond the snapshot.
    cache.setFadeBmp(79, {769, 1187, 112, 134}, {0, 0});
    auto last = cache.getFadeBmp(79);
    ASSERT_TRUE(last);
    // 769 + 110 = 879 and 1187 + 132 = 1319, the last pixel of the 880 by 1320 snapshot. One more
    // column or row is outside it.
    EXPECT_EQ(last->getPixel32(110, 132), 0x80FF0000u);
    EXPECT_EQ(last->getPixel32(111, 10), 0xFFFFFFFFu);
    EXPECT_EQ(last->getPixel32(10, 133), 0xFFFFFFFFu);

    // The slots are 0 to 79; a cut into any other number is ignored.
    cache.setFadeBmp(80, {0, 0, 10, 10}, {0, 0});
    cache.setFadeBmp(-1, {0, 0, 10, 10}, {0, 0});
    EXPECT_FALSE(cache.getFadeBmp(80));
    EXPECT_FALSE(cache.getFadeBmp(-1));
}

TEST(BitmapCache, TakesTheLibrarysBitmaps) {
    tests::TempAssets assets;
    assets.write("key.svg",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10" height="10">)"
                 R"(<rect width="10" height="10" fill="#ff0000"/></svg>)");
    // The symbol file ties the name to the drawing, and the cache only ever asks for the name.
    assets.write("symbols/keys.sym", "bitmap kagi_1 svg=key.svg\n");
    auto library = std::make_shared<platform::Library>(assets.dir());
    BitmapDataMaster cache(library);
    auto key = cache.getKagi(1);
    ASSERT_TRUE(key);
    // The cache keeps the library's own bitmap rather than a copy.
    EXPECT_EQ(key, library->bitmap("kagi_1"));
    EXPECT_EQ(key->getPixel32(5, 5), 0xFFFF0000u);
    EXPECT_FALSE(cache.getKagi(2));
}

}  // namespace

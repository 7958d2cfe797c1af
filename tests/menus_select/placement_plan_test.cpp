// The placement clip's plan is the house view's house: every stage's marker iti_<w>_<s> stands
// where the house view's marker mc_<w>_<s> stands, on the storey the clip shows for that room.
#include <gtest/gtest.h>

#include <string>

#include "platform/library/Library.h"

namespace {

TEST(PlacementPlan, EveryMarkerStandsWhereTheHouseViewsMarkerStands) {
    platform::Library lib;
    auto naiso = lib.createClip("HaitiNaiso");
    auto ground = lib.createClip("HouseFloor1"), upstairs = lib.createClip("HouseFloor2");
    ASSERT_TRUE(naiso && ground && upstairs);
    for (int w = 1; w <= 12; ++w) {
        // Rooms 8 to 11 are upstairs (the clip shows f_2 for them, f_1 for the others).
        auto& floor = w >= 8 && w <= 11 ? upstairs : ground;
        for (int s = 1; s <= 5; ++s) {
            const std::string key = std::to_string(w) + "_" + std::to_string(s);
            SCOPED_TRACE(key);
            auto iti = naiso->getChildByName("iti_" + key);
            auto mc = floor->getChildByName("mc_" + key);
            ASSERT_TRUE(iti && mc);
            EXPECT_EQ(iti->x, mc->x);
            EXPECT_EQ(iti->y, mc->y);
        }
    }
}

}  // namespace

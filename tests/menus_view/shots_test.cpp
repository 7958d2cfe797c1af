// The house view as a player sees it, with every stage cleared (the save record written by the
// test) and with the three stage states mixed: the house opening, pinched to 2, a tapped object
// gliding to the centre and playing its animation, and each room at the tap zoom. With
// TH_SHOTS=<folder> each step is also written there as a PNG for looking at the artwork.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ViewFixture.h"
#include "platform/render/Renderer.h"

namespace view {
namespace {

class ViewShots : public ViewFixture {
  protected:
    void shot(const std::string& name) {
        const char* dir = std::getenv("TH_SHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        auto picture = rt->renderer().renderStage(rt->stage(), 640, 1120, 0);
        ASSERT_TRUE(platform::Renderer::savePng(*picture, std::string(dir) + "/view_" + name + ".png"));
    }
    // Places the open house at the tap zoom with the point (x, y) of the house at the screen centre.
    void lookAt(platform::Point housePoint, double scale = 2) {
        auto& w = widget();
        w.scaleX = w.scaleY = scale;
        const auto p = scene()->zoomMc->localToGlobal(housePoint);
        w.x += 320 - p.x;
        w.y += 560 - p.y;
        step(1);
    }
    // Two fingers about (cx, cy) moving apart by 10 px per move until the widget reaches `scale`;
    // returns the scale reached before the fingers lift.
    double pinchTo(double cx, double cy, double scale) {
        touch2(platform::TouchInput::Phase::Begin, cx + 50, cy);
        down(cx - 50, cy);
        step(1);
        double d = 100;
        for (int i = 0; i < 200 && widget().scaleX < scale; ++i) {
            d += 10;
            touch2(platform::TouchInput::Phase::Move, cx - 50 + d, cy);
            step(1);
        }
        const double reached = widget().scaleX;
        up(cx - 50, cy);
        touch2(platform::TouchInput::Phase::End, cx - 50 + d, cy);
        step(1);
        return reached;
    }
};

// Rooms 1 to 4 as a new player's house (locked), 5 to 8 started, 9 to 12 cleared, and room 1 with
// one stage of each.
int mixed(int w, int s) {
    if (w == 1) return s == 1 ? 100 : (s == 5 ? 3 : s - 2);
    return w <= 4 ? 100 : (w <= 8 ? 0 : 3);
}

TEST_F(ViewShots, MixedStagesInTheOpenHouse) {
    openHouse(mixed);
    while (scene()->fade_pop->_is_stat() == 1) step(1);
    step(24);
    shot("closed");
    while (house().currentFrame() < 14) step(1);
    shot("opening");
    untilOpen();
    shot("states");
    lookAt(scene()->zoomMc->globalToLocal(scene()->marker(1, 3)->localToGlobal({0, -60})), 1.2);
    shot("states_room1");
}

TEST_F(ViewShots, EveryStageClearedPinchedTappedAndEachRoomUpClose) {
    openHouse(allCleared);
    untilOpen();
    shot("open");
    EXPECT_GE(pinchTo(320, 560, 2.5), 2.5);
    step(10);
    EXPECT_NEAR(widget().scaleX, 2, 1e-9) << "settled to the zoom limit";
    shot("zoom2");
    // Tap the object nearest the screen centre.
    int bw = 0, bs = 0;
    double best = 1e9;
    for (int w = 1; w <= 12; ++w) {
        for (int s = 1; s <= 5; ++s) {
            const auto p = markerPoint(w, s);
            const double d = std::hypot(p.x - 320, p.y - 560);
            if (d < best) {
                best = d;
                bw = w;
                bs = s;
            }
        }
    }
    ASSERT_GT(bw, 0);
    const auto at = markerPoint(bw, bs);
    tapAt(at.x, at.y);
    for (int i = 0; i < 20 && scene()->moveAssistFlg != 0; ++i) step(1);
    auto mc = scene()->marker(bw, bs);
    ASSERT_NE(mc->anim_mc, nullptr) << "the finish clip plays";
    step(8);
    shot("tap_anim");
    for (int i = 0; i < 100 && mc->anim_mc; ++i) step(1);
    EXPECT_EQ(mc->anim_mc, nullptr);
    // Each room at the tap zoom, centred on its five objects.
    for (int w = 1; w <= 12; ++w) {
        platform::Rectangle r = scene()->marker(w, 1)->getBounds(scene()->zoomMc.get());
        for (int s = 2; s <= 5; ++s) {
            const auto b = scene()->marker(w, s)->getBounds(scene()->zoomMc.get());
            const double x0 = std::min(r.x, b.x), y0 = std::min(r.y, b.y);
            r = {x0, y0, std::max(r.right(), b.right()) - x0, std::max(r.bottom(), b.bottom()) - y0};
        }
        lookAt({r.x + r.width / 2, r.y + r.height / 2}, std::min(2.0, 600 / r.width));
        shot("room_" + std::to_string(w));
    }
}

}  // namespace
}  // namespace view

#pragma once
// A house-view-like set-up: a scene on the stage holding [below, picture, above]; the picture is a
// 1000 x 1600 rectangle drawn about its origin, placed at (320, 560), so that in the widget's space
// it spans (-180, -240) to (820, 1360). The widget takes the picture's place with the house view's
// scale limits (settle to 0.303..2, pinch within 0.303..3) and the default view bounds
// -120..760 x -100..1220, and is started.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "menus/MyMultiDraggable.h"
#include "platform/app/Runtime.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace zoom {

inline std::shared_ptr<platform::Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<platform::Sprite>();
    s->graphics.beginFill(0xC08040);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

inline constexpr platform::Rectangle kPictureRect{-180, -240, 1000, 1600};

class ZoomFixture : public ::testing::Test {
  protected:
    ZoomFixture() {
        rt.stage().multitouchInputMode = platform::Stage::MultitouchMode::TouchPoint;
        rt.stage().addChild(scene);
        picture->x = 320;
        picture->y = 560;
        for (const auto& o : {below, picture, above}) scene->addChild(o);
        widget->_initialize(picture, picture->getBounds(widget.get()));
        widget->SCALE_MAX = 2;
        widget->SCALE_MAX_OVER = 3;
        widget->SCALE_MIN = 0.303;
        widget->SCALE_MIN_OVER = 0.303;
        widget->_start();
    }

    void begin(int id, double x, double y) { rt.input().touchBegin(id, x, y, id == 0); }
    void move(int id, double x, double y) { rt.input().touchMove(id, x, y, id == 0); }
    void end(int id, double x, double y) { rt.input().touchEnd(id, x, y, id == 0); }

    // Two fingers on a horizontal line through (cx, cy), d apart.
    void pinchBegin(double cx, double cy, double d) {
        begin(1, cx - d / 2, cy);
        begin(2, cx + d / 2, cy);
        pinchCx_ = cx;
        pinchCy_ = cy;
        first_ = d / 2;
    }
    // Finger 2 moves along the line so that the fingers are d apart (finger 1 stays).
    void pinchTo(double d) { move(2, pinchCx_ - first_ + d, pinchCy_); }
    // Begins d[0] apart, then one move event per distance (the first takes the reference).
    void pinchSequence(double cx, double cy, const std::vector<double>& distances) {
        pinchBegin(cx, cy, distances.front());
        for (double d : distances) pinchTo(d);
    }

    // One frame of the owner: the settling step, marks read, then reset.
    struct Marks {
        bool zoom, move;
    };
    Marks frame() {
        widget->play_loop();
        Marks m{widget->isZoom(), widget->isMove()};
        widget->flgReset();
        return m;
    }

    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    std::shared_ptr<platform::Sprite> scene = std::make_shared<platform::Sprite>();
    std::shared_ptr<platform::Sprite> below = box(0, 0, 10, 10);
    std::shared_ptr<platform::Sprite> picture = box(-500, -800, 1000, 1600);
    std::shared_ptr<platform::Sprite> above = box(0, 0, 10, 10);
    std::shared_ptr<MyMultiDraggable> widget = std::make_shared<MyMultiDraggable>();

  private:
    double pinchCx_ = 0, pinchCy_ = 0, first_ = 0;
};

}  // namespace zoom

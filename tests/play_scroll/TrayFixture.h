#pragma once
// A play-scene-like tray without Main: a scene on the stage with a background that takes
// releases, the tray container at (320, 1000) taking touches through its hidden `_area`
// (-320..320 x -100..100), the hidden mask with an `_area` of the same size, the meter (`_bar`
// track 100..540 at y 1100, `_sign` marker 40 wide, the `_left` and `_right` arrows) and a strip
// of ten 160 x 120 parts 200 px apart, entered at x -320, y 11 as the scene does.
//
// After build(): the view is 0..640, the tray limits are MIN_X -1020 and MAX_X 320 (travel 1340),
// the tray shows its left end (x 320), and the marker runs from 120 (fraction 1) to 520.
#include <memory>
#include <string>

#include "app/IFScene.h"
#include "app/MyClickManager.h"
#include "platform/app/Runtime.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "play/MyScrollHorizontal.h"

namespace tray {

class TestScene : public platform::MovieClip, public IFScene {
  public:
    void _start() override {}
    void play_loop(platform::Event&) override {}
    void _remove() override {}
    void _delete() override {}
    void _taiki() override {}
    void _fukki() override {}
    void _chudan() override {}
    void _active() override {}
};

template <class T = platform::MovieClip>
std::shared_ptr<T> rect(double x, double y, double w, double h, const std::string& name = {}) {
    auto s = std::make_shared<T>();
    s->graphics.beginFill(0xC08040);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    s->name = name;
    return s;
}

inline constexpr double kMinX = -1020, kMaxX = 320, kTravel = 1340;
inline constexpr double kTrayY = 1000;

class TrayFixture {
  public:
    TrayFixture() {
        rt.stage().addChild(scene);
        scene->addChild(rect<platform::Sprite>(0, 0, 640, 1120, "background"));
        container->x = 320;
        container->y = kTrayY;
        container->addChild(area);
        mask->x = 320;
        mask->y = kTrayY;
        mask->addChild(maskArea);
        bar->x = 100;
        bar->y = 1100;
        sign->x = 300;
        sign->y = 1105;
        left->x = 40;
        left->y = 1100;
        right->x = 580;
        right->y = 1100;
        for (const auto& o : {container, mask, bar, sign, left, right}) scene->addChild(o);
        for (int k = 1; k <= 10; ++k) {
            auto part = rect(-80, -60, 160, 120, "parts_" + std::to_string(k));
            part->x = 100 + 200.0 * (k - 1);
            strip->addChild(part);
        }
    }

    // The scene's tray set-up: hit area and mask first, then the scroller, the meter and the strip.
    void build() {
        area->mouseEnabled = false;
        maskArea->mouseEnabled = false;
        mask->mouseEnabled = false;
        container->hitArea = area;
        area->visible = false;
        mask->visible = false;
        container->mask = mask;
        scroll = std::make_unique<MyScrollHorizontal>(container, clicks);
        for (auto& o : {sign, bar, left, right}) o->mouseEnabled = false;
        scroll->toUseDepthMeter(sign, bar, left, right);
        scroll->_start();
        scroll->checkMySize();
        scroll->OrderDepth(1);
        entered = scroll->_entry_free(strip, strip->height(), -320, 11);
        scroll->OrderDepth(1);
        scroll->play_loop();
    }

    void down(double x, double y = kTrayY) { rt.input().pointerDown(x, y); }
    void move(double x, double y = kTrayY) { rt.input().pointerMove(x, y); }
    void up(double x, double y = kTrayY) { rt.input().pointerUp(x, y); }
    double trayX() const { return container->x; }

    platform::Runtime rt{std::make_unique<platform::VirtualClock>()};
    std::shared_ptr<MyClickManager> clicks = std::make_shared<MyClickManager>();
    std::shared_ptr<TestScene> scene = std::make_shared<TestScene>();
    std::shared_ptr<platform::MovieClip> container = std::make_shared<platform::MovieClip>();
    std::shared_ptr<platform::MovieClip> area = rect(-320, -100, 640, 200, "_area");
    std::shared_ptr<platform::MovieClip> mask = std::make_shared<platform::MovieClip>();
    std::shared_ptr<platform::MovieClip> maskArea = rect(-320, -100, 640, 200, "_area");
    std::shared_ptr<platform::MovieClip> bar = rect(0, 0, 440, 10, "_bar");
    std::shared_ptr<platform::MovieClip> sign = rect(-20, -5, 40, 10, "_sign");
    std::shared_ptr<platform::MovieClip> left = rect(-20, -20, 40, 40, "_left");
    std::shared_ptr<platform::MovieClip> right = rect(-20, -20, 40, 40, "_right");
    std::shared_ptr<platform::MovieClip> strip = std::make_shared<platform::MovieClip>();
    std::unique_ptr<MyScrollHorizontal> scroll;
    bool entered = false;
};

}  // namespace tray

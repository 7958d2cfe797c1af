// Minimal version: completed by its own issue.
#include "menus/ViewScene.h"

#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Shape.h"

ViewScene::ViewScene() : loopKey_{this, 1} {
    // A plain page covering the display of every screen ratio.
    auto page = std::make_shared<platform::Shape>();
    page->graphics.beginFill(0xFFF4E0);
    page->graphics.drawRect(-400, -400, 1440, 1920);
    page->graphics.endFill();
    addChild(page);
}

void ViewScene::_start() {
    addEventListener(
        platform::events::ENTER_FRAME, [this](platform::Event& e) { play_loop(e); }, loopKey_);
}

void ViewScene::play_loop(platform::Event&) {}

void ViewScene::_remove() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void ViewScene::_delete() {
    removeChildren();
}
void ViewScene::_taiki() {}
void ViewScene::_fukki() {
    _start();
}
void ViewScene::_chudan() {}
void ViewScene::_active() {}
void ViewScene::_keyDown() {
    platform::log("ViewScene: back key");
}

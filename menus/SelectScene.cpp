// Minimal version: completed by its own issue.
#include "menus/SelectScene.h"

#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Shape.h"

SelectScene::SelectScene() : loopKey_{this, 1} {
    // A plain page covering the display of every screen ratio.
    auto page = std::make_shared<platform::Shape>();
    page->graphics.beginFill(0xFFF4E0);
    page->graphics.drawRect(-400, -400, 1440, 1920);
    page->graphics.endFill();
    addChild(page);
}

void SelectScene::_start() {
    addEventListener(
        platform::events::ENTER_FRAME, [this](platform::Event& e) { play_loop(e); }, loopKey_);
}

void SelectScene::play_loop(platform::Event&) {}

void SelectScene::_remove() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void SelectScene::_delete() {
    removeChildren();
}
void SelectScene::_taiki() {}
void SelectScene::_fukki() {
    _start();
}
void SelectScene::_chudan() {}
void SelectScene::_active() {}
void SelectScene::_keyDown() {
    platform::log("SelectScene: back key");
}

// Minimal version: completed by its own issue.
#include "play/GameScene.h"

#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Shape.h"

GameScene::GameScene() : loopKey_{this, 1} {
    // A plain page covering the display of every screen ratio.
    auto page = std::make_shared<platform::Shape>();
    page->graphics.beginFill(0xFFF4E0);
    page->graphics.drawRect(-400, -400, 1440, 1920);
    page->graphics.endFill();
    addChild(page);
}

void GameScene::_start() {
    addEventListener(
        platform::events::ENTER_FRAME, [this](platform::Event& e) { play_loop(e); }, loopKey_);
}

void GameScene::play_loop(platform::Event&) {}

void GameScene::_remove() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void GameScene::_delete() {
    removeChildren();
}
void GameScene::_taiki() {}
void GameScene::_fukki() {
    _start();
}
void GameScene::_chudan() {}
void GameScene::_active() {}
void GameScene::_keyDown() {
    platform::log("GameScene: back key");
}

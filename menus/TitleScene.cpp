// Minimal version: completed by its own issue.
#include "menus/TitleScene.h"

#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

TitleScene::TitleScene() : loopKey_{this, 1} {
    // A plain page covering the display of every screen ratio.
    auto page = std::make_shared<platform::Shape>();
    page->graphics.beginFill(0xFFF4E0);
    page->graphics.drawRect(-400, -400, 1440, 1920);
    page->graphics.endFill();
    addChild(page);
    auto title = std::make_shared<platform::TextField>();
    title->name = "title";
    title->defaultTextFormat.size = 76;
    title->defaultTextFormat.bold = true;
    title->defaultTextFormat.color = 0x4A3424;
    title->defaultTextFormat.align = platform::TextFormat::Align::Center;
    title->boxWidth = 640;
    title->boxHeight = 120;
    title->y = 420;
    title->mouseEnabled = false;
    title->setText("Tinkerhaus");
    addChild(title);
}

void TitleScene::_start() {
    addEventListener(
        platform::events::ENTER_FRAME, [this](platform::Event& e) { play_loop(e); }, loopKey_);
}

void TitleScene::play_loop(platform::Event&) {}

void TitleScene::_remove() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void TitleScene::_delete() {
    removeChildren();
}
void TitleScene::_taiki() {}
void TitleScene::_fukki() {
    _start();
}
void TitleScene::_chudan() {}
void TitleScene::_active() {}
void TitleScene::_keyDown() {
    platform::log("TitleScene: back key");
}

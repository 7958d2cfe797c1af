#include "app/StartScene.h"

#include "app/Main.h"
#include "app/SoundMaster.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"

StartScene::StartScene() : loopKey_{this, 1} {
    Main* main = Main::getInstance();
    if (main) {
        if (main->soundMaster) main->soundMaster->stopBGM();
        fps = main->fps;
    }
}

StartScene::~StartScene() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void StartScene::_start() {
    addEventListener(
        platform::events::ENTER_FRAME, [this](platform::Event& e) { play_loop(e); }, loopKey_);
}

void StartScene::play_loop(platform::Event&) {
    ++frameCnt;
}

void StartScene::_remove() {
    removeEventListener(platform::events::ENTER_FRAME, loopKey_);
}

void StartScene::_delete() {
    platform::log("StartScene: _delete");
}
void StartScene::_taiki() {
    platform::log("StartScene: _taiki");
}
void StartScene::_fukki() {
    platform::log("StartScene: _fukki");
}
void StartScene::_chudan() {
    platform::log("StartScene: _chudan");
}
void StartScene::_active() {
    platform::log("StartScene: _active");
}

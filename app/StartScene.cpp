/*
 * Creating this scene stops the background music and copies the frame rate, so Main must already
 * exist. Between _start and _remove, loop_ drives play_loop, which adds one to frameCnt per call;
 * the remaining state hooks only log.
 */
#include "app/StartScene.h"

#include "app/Main.h"
#include "app/SoundMaster.h"
#include "platform/core/Log.h"

StartScene::StartScene() {
    Main::hub().soundMaster.stopBGM();
    fps = Main::getInstance()->fps;
}

StartScene::~StartScene() = default;

void StartScene::_start() {
    loop_.start(*this);
}

void StartScene::play_loop(platform::Event&) {
    ++frameCnt;
}

void StartScene::_remove() {
    loop_.stop();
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

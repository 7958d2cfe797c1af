// Minimal version: completed by its own issue.
#pragma once
// The play scene: one stage from the parts tray to the finished object.
#include <string>

#include "app/IFScene.h"
#include "platform/display/MovieClip.h"

class GameScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "GameScene";

    GameScene();
    std::string className() const override { return kClassName; }

    void _start() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;
    // The back key.
    void _keyDown();

  private:
    platform::ListenerKey loopKey_;
};

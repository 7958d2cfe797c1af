// Minimal version: completed by its own issue.
#pragma once
// The title screen.
#include <string>

#include "app/IFScene.h"
#include "platform/display/MovieClip.h"

class TitleScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "TitleScene";

    TitleScene();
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

// Minimal version: completed by its own issue.
#pragma once
// The house view.
#include <string>

#include "app/IFScene.h"
#include "platform/display/MovieClip.h"

class ViewScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "ViewScene";

    ViewScene();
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

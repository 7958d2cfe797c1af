/*
 * Declares a movie clip that is also an IFScene, so one object serves as display object and scene.
 */
#pragma once
// A registered scene that nothing changes to: it counts its frames while started.
#include <string>

#include "app/IFScene.h"
#include "app/SceneLoop.h"
#include "platform/display/MovieClip.h"

class StartScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "StartScene";

    StartScene();
    ~StartScene() override;
    std::string className() const override { return kClassName; }

    void _start() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;

    int fps = 0;
    // Set to 0 at construction only; _start does not reset it, so a restarted scene counts on.
    int frameCnt = 0;

  private:
    SceneLoop loop_;
};

#pragma once
// The maker's splash (library symbol "zw_splash"), shown over everything at launch. It answers the
// scene interface without being registered with the scene controller: _start waits 1500 ms, then
// the splash takes itself off the display and asks the controller for the title scene.
#include <memory>
#include <string>

#include "app/IFScene.h"
#include "platform/display/MovieClip.h"

class Main;
class Pro;
class SoundMaster;
class MyClickManager;
class SceneController;

class zw_splash : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "zw_splash";
    static constexpr int kShowMs = 1500;

    zw_splash();
    std::string className() const override { return kClassName; }

    void _start() override;
    void play_loop(platform::Event&) override {}
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;
    void showMessagePop(const std::string&) {}
    void _reload() {}

    Main* main = nullptr;
    std::shared_ptr<Pro> pro;
    std::shared_ptr<SoundMaster> soundMaster;
    std::shared_ptr<MyClickManager> myClickManager;
    std::shared_ptr<SceneController> sceneController;
};

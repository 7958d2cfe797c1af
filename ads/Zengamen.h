#pragma once
// The full-screen in-house ad: a dimmed background, a frame `ad_waku` (with `close_btn`) around the
// page view's area, a loading animation, built in code. Made once at start-up and never started in
// this game, so it stays idle and off the display. Reports to Main: call_zengamen_ok/ng/stop.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class Main;
class AdZengamen;
namespace platform {
class Sprite;
class Stage;
class Timer;
}  // namespace platform

class Zengamen : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "Zengamen";
    static constexpr int stageWidth = 640;
    static constexpr int stageHeight = 1120;

    Zengamen(Main* parent, std::shared_ptr<platform::Stage> stage, std::string host, int appId,
             std::string vNo, int kind);
    ~Zengamen() override;
    std::string className() const override { return kClassName; }

    void _start();
    void _complete();
    void _error();
    void set_alpha(double a = 0.6);
    void _close_btn(platform::Event& event);
    void call_zengamen_stop(int n);
    void _chudan();
    void _onActive();
    void _remove();

    // The display size for a screen of w × h pixels on an OS: the stage stretched to the screen's ratio
    // (640 × 1120 on Windows).
    static std::pair<int, int> displaySize(int screenW, int screenH, const std::string& os);

    std::unique_ptr<AdZengamen> adZengamen;
    Main* oya;
    int stat = 0;  // 0 idle, 2 on show, 9 failed
    std::shared_ptr<platform::Timer> timer;
    bool timerFlg = false;
    int displayWidth = 640;
    int displaynHeight = 1120;
    std::weak_ptr<platform::Stage> target_stage;
    std::string domain;
    int appID = 0;
    std::string vNo;
    int wakuFrame = 1;  // the frame ad_waku rests on

    std::shared_ptr<platform::MovieClip> ad_waku, loading;
    std::shared_ptr<platform::Sprite> close_btn, haikei, dummy;

  private:
    void park();
    void dropTimer();
    void onTimeout(platform::Event& event);
    void bindCloseButton();
    bool closeBound_ = false;
};

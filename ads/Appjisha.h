#pragma once
// The app wall: the maker's page of its other apps over the whole display, with a background, a
// close button and a title from three bitmaps, and a loading animation; built in code. Never made in
// this game. Reports its close to Main (call_appJisha_stop).
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class Main;
class AdAppJisha;
namespace platform {
class BitmapData;
class Sprite;
class Stage;
}  // namespace platform

class Appjisha : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "Appjisha";

    // Makes the wall, binds its close button and adds it (parked) to parent.
    static std::shared_ptr<Appjisha> create(Main* parent, std::shared_ptr<platform::Stage> stage,
                                            const std::string& host, int appId, const std::string& vNo,
                                            int kind, std::shared_ptr<platform::BitmapData> background,
                                            std::shared_ptr<platform::BitmapData> closeButton,
                                            std::shared_ptr<platform::BitmapData> title);
    Appjisha(Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host, int appId,
             const std::string& vNo, int kind, std::shared_ptr<platform::BitmapData> background,
             std::shared_ptr<platform::BitmapData> closeButton, std::shared_ptr<platform::BitmapData> title);
    ~Appjisha() override;
    std::string className() const override { return kClassName; }

    void _start();
    void _complete();
    void _error();
    void _close_btn(platform::Event& event);
    void call_stop(int n);
    void _chudan();
    void _onActive();
    void _remove();

    std::unique_ptr<AdAppJisha> adZengamen;
    Main* oya;
    int stat = 0;  // 0 idle, 2 on show, 9 failed
    std::string adUrl;
    int displayWidth = 640;
    int displaynHeight = 1120;

    std::shared_ptr<platform::Sprite> _in, close_btn, haikei, moji;
    std::shared_ptr<platform::MovieClip> loading;

  private:
    void park();
};

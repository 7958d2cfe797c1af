#pragma once
// The app wall's page view: the maker server's wall page in a web view that stays on the stage and
// is moved out of sight (y −2000) when not shown. Reports page on show and failure to its Appjisha.
// A tap that leads away from the page opens the target in the system browser; pages of the outside
// ad network stay in the view.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

class Main;
class Appjisha;
namespace platform {
class Stage;
namespace ext {
class WebView;
}
}  // namespace platform

class AdAppJisha {
  public:
    AdAppJisha(Appjisha* owner, Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host,
               int appId, const std::string& vNo, int displayWidth, int displayHeight, std::string address);
    ~AdAppJisha();
    AdAppJisha(const AdAppJisha&) = delete;
    AdAppJisha& operator=(const AdAppJisha&) = delete;

    void _createWebView();
    // Detaches the handlers, takes the view off the stage and disposes of it.
    void _deleteWebView();
    // The page area's place and size.
    void _set(double x, double y, double w, double h);
    void _start();
    // Not started; the view goes out of sight.
    void _stop();
    void _chudan();
    void _onActive();
    bool complete() const { return compFlg == 1; }

    std::shared_ptr<platform::ext::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int ngFlg = 99;
    int StartFlg = 0;
    int setFlg = 0;
    int adX = 0, adY = 0, adW = 0, adH = 0;
    int reload_sec = 0;
    int displayWidth = 640;
    int displaynHeight = 1120;
    Appjisha* oya2;
    Main* oya;

  private:
    void onComplete(platform::Event& e);
    void onError(platform::Event& e);
    void onLocationChanging(platform::Event& e);
    void outOfSight();
    void show();
    bool loadFresh();

    int compFlg = 0;
    std::weak_ptr<platform::Stage> stage_;
    // The web view's handlers, detached with the view or this slot.
    std::vector<platform::Subscription> viewSubs_;
};

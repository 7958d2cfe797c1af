#pragma once
// The full-screen ad's page view: the maker server's full-screen page in a web view, 480 × 400 at
// its place, made when first started. It reports page on show and failure to its Zengamen. A tap
// that leads away from the page opens the target in the system browser; pages of the outside ad
// network stay in the view.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

class Main;
class Zengamen;
namespace platform {
class Stage;
namespace ext {
class WebView;
}
}  // namespace platform

class AdZengamen {
  public:
    // The outside ad network's host-name fragment whose pages load inside the view.
    static constexpr const char* kInViewFragment = "adnetwork.example";

    AdZengamen(Zengamen* owner, Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host,
               int appId, const std::string& vNo, int displayHeight, int displayWidth);
    ~AdZengamen();
    AdZengamen(const AdZengamen&) = delete;
    AdZengamen& operator=(const AdZengamen&) = delete;

    void _createWebView();
    // Places the page area (480 × 400 at x, y) and makes the view out of sight.
    void _set(double x, double y);
    void _start();
    // Not started; the web view is dropped.
    void _stop();
    void _chudan();
    void _onActive();

    // True for a title that marks an error page: empty, or "404", "Not" or "ページが" after its first
    // character.
    static bool isErrorTitle(const std::string& title);

    std::shared_ptr<platform::ext::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int ngFlg = 99;
    int compFlg = 0;
    int StartFlg = 0;
    int setFlg = 0;
    int adX = 0, adY = 0, adW = 0, adH = 0;
    int reload_sec = 0;
    Zengamen* oya2;
    Main* oya;

  private:
    void onComplete(platform::Event& e);
    void onError(platform::Event& e);
    void onLocationChanging(platform::Event& e);
    void outOfSight();
    void show();
    bool loadFresh();
    void dropView();

    std::weak_ptr<platform::Stage> stage_;
    // The web view's handlers, detached with the view or this slot.
    std::vector<platform::Subscription> viewSubs_;
};

#pragma once
// One in-house ad slot: a page of the maker's server in an embedded web view over the game. In this
// game no slot is ever started, so no page loads and the view stays off screen; the slot answers the
// switches the ad manager, the scenes and the lifecycle call at fixed points. Events go through an
// inner dispatcher.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

class Main;
class AdManager;
namespace platform {
class DisplayObject;
class Stage;
namespace ext {
class WebView;
}
}  // namespace platform

class Ad {
  public:
    static inline const std::string DISPLAY_OK = "DISPLAY_OK";  // the page is on show
    static inline const std::string DISPLAY_NG = "DISPLAY_NG";  // the view failed or was deleted
    static inline const std::string CLICK = "CLICK";            // a tap left the page

    // Throws std::invalid_argument for reload periods below 30 s.
    Ad(Main* main, std::shared_ptr<platform::Stage> stage, AdManager* adManager, std::string url,
       int reloadSeconds, int width, int height);
    // The same on Main's stage.
    Ad(Main* main, AdManager* adManager, std::string url, int reloadSeconds, int width, int height);
    ~Ad();
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    // Event dispatching, passed on to the inner dispatcher.
    platform::ListenerKey addEventListener(const std::string& type, platform::Listener fn,
                                           platform::ListenerKey key = {}, int priority = 0);
    void removeEventListener(const std::string& type, platform::ListenerKey key);
    bool dispatchEvent(platform::Event& event);
    bool hasEventListener(const std::string& type) const;
    bool willTrigger(const std::string& type) const;

    // Places: the stage's or the real screen's top or bottom edge, Main's display width × 100.
    void _setOnlyStageHeader();
    void _setOnlyStageFotter();
    void _setOnlyDisplayHeader();
    void _setOnlyDisplayFotter();
    void _setOnlyDisplayBanner(double x);
    // The same places, then the reload test.
    void _setStageHeader();
    void _setStageFotter();
    void _setDisplayHeader();
    void _setDisplayFotter();
    void _setDisplayBanner(double x);
    // Takes obj's stage position and size as the place, remembering its name.
    void _set_position(const platform::DisplayObject& obj);
    void _set_position_old(double x, double y, double w, double h);

    void _reload_sec_over();
    // Loading is left out in this game: no page is ever requested.
    void _reload() {}
    bool is_conmplete() const { return ngFlg == 0 && compFlg == 1; }
    bool is_start() const { return StartFlg == 1 && compFlg == 1 && ngFlg == 0; }
    // Slot switches; none of them loads or shows a page in this game.
    void _start(const platform::DisplayObject* obj = nullptr) { (void)obj; }
    void _start_no_reload(const platform::DisplayObject* obj);
    void _stop() {}
    void _chudan() {}
    void _onActive() {}

    std::shared_ptr<platform::ext::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int ngFlg = 99;
    int compFlg = 0;
    int StartFlg = 0;
    int chudanFlg = 0;
    int load_chu_flg = 0;
    int adX = -1000, adY = -1000, adW = 0, adH = 0;
    int url_width = 0, url_height = 0;
    int reload_sec = 0;
    int timerCnt = 0;
    int start_reload_flg = 1;
    int shurui = 0;
    std::string taraget_name;
    int reload_sec_ng = 1;
    double timeStamp = 0;
    int load_time = 0;

    Main* main;
    AdManager* adManager;

  private:
    void _createWebView();
    void _deleteWebView();
    void detachView();
    void dispatchType(const std::string& type);
    void onComplete(platform::Event& e);
    void onError(platform::Event& e);
    void onLocationChanging(platform::Event& e);
    double displayWidth() const;
    double displaynHeight() const;

    std::weak_ptr<platform::Stage> stage_;
    std::unique_ptr<platform::EventDispatcher> dispatcher_;
    // The web view's handlers, detached with the view or this slot.
    std::vector<platform::Subscription> viewSubs_;
};

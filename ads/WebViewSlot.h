#pragma once
// The page view of an in-house ad: one maker-server page in a web view at a place on the stage,
// moved out of sight when not shown, with the life line both full-screen pieces share: made on first
// use, loaded afresh (with a random cache-buster) when started without a good page or resumed after a
// failure, judged by its title when complete, and handed back to its owner as shown or failed. A tap
// that leads away from the page opens the target in the system browser; pages of the outside ad
// network stay in the view. Where the two pieces differ is their Policy.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Event.h"

namespace platform {
class Stage;
namespace ext {
class WebView;
}
}  // namespace platform

class WebViewSlot {
  public:
    // The outside ad network's host-name fragment whose pages load inside the view.
    static constexpr const char* kInViewFragment = "adnetwork.example";

    struct Policy {
        const char* name;  // for log lines
        double parkedY;    // the view's y while out of sight
        // The view goes on the stage when made and stays there; otherwise it goes on only to be
        // shown and leaves on a failure and a suspension.
        bool keepsStage;
        // _stop drops the view (otherwise it only goes out of sight).
        bool dropsOnStop;
        // A page completed after a failure is not judged (the failure stands until a fresh load).
        bool failureStands;
    };

    WebViewSlot(Policy policy, std::shared_ptr<platform::Stage> stage);
    virtual ~WebViewSlot();
    WebViewSlot(const WebViewSlot&) = delete;
    WebViewSlot& operator=(const WebViewSlot&) = delete;

    // True for a title that marks an error page: empty, or "404", "Not" or "ページが" after its first
    // character.
    static bool isErrorTitle(const std::string& title);

    void _createWebView();
    // Detaches the handlers, takes the view off the stage and disposes of it.
    void _deleteWebView();
    void _start();
    // Not started; the view goes out of sight (or is dropped, by the policy).
    void _stop();
    void _chudan();
    void _onActive();

    std::shared_ptr<platform::ext::WebView> webView;
    std::string adUrl;
    std::string adUrl_ram;
    int ngFlg = 99;
    int compFlg = 0;
    int StartFlg = 0;
    int setFlg = 0;
    int adX = 0, adY = 0, adW = 0, adH = 0;
    int reload_sec = 0;

  protected:
    // The page area's place and size; the view is made, out of sight.
    void place(double x, double y, double w, double h);
    // The owner hears of the page on show and of a failure.
    virtual void pageShown() = 0;
    virtual void pageFailed() = 0;

  private:
    void onComplete(platform::Event& e);
    void onError(platform::Event& e);
    void onLocationChanging(platform::Event& e);
    void outOfSight();
    void show();
    bool loadFresh();
    // The view leaves the stage unless the policy keeps it there.
    void leaveStage();

    Policy policy_;
    std::weak_ptr<platform::Stage> stage_;
    // The web view's handlers, detached with the view or this slot.
    std::vector<platform::Subscription> viewSubs_;
};

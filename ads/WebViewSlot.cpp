/*
 * Runs one web view from creation to disposal and reports to the deriving class through pageShown
 * and pageFailed. Three flags carry the state: compFlg is 1 once a page has passed the title test,
 * ngFlg is 1 after a failure, and StartFlg is 1 while the page is wanted on show. place fixes the
 * rectangle and makes the view; _start shows a good page or loads it afresh, and in the latter
 * case onComplete or onError settles the outcome later.
 */
#include "ads/WebViewSlot.h"

#include "ads/PageTap.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"
#include "platform/ext/SdkRecord.h"
#include "platform/ext/WebView.h"

namespace {

// A match at the very start does not count. "Error 404" is caught at position 6; "404 Not Found"
// fails the "404" test at position 0 but is caught by "Not" at position 4.
bool afterFirst(const std::string& text, const std::string& part) {
    auto at = text.find(part);
    return at != std::string::npos && at > 0;
}

}  // namespace

WebViewSlot::WebViewSlot(Policy policy, std::shared_ptr<platform::Stage> stage)
    : policy_(policy), stage_(stage) {}

WebViewSlot::~WebViewSlot() {
    // The handlers capture a bare this, so they have to be detached before the slot's fields go.
    _deleteWebView();
}

bool WebViewSlot::isErrorTitle(const std::string& title) {
    return title.empty() || afterFirst(title, "404") || afterFirst(title, "Not") ||
           afterFirst(title, "ページが");
}

void WebViewSlot::_createWebView() {
    if (webView) return;
    webView = platform::ext::WebView::create(Main::runtime().sdkRecord());
    // Held by this slot: the handlers go with it.
    auto bind = [this](void (WebViewSlot::*handler)(platform::Event&)) {
        return [this, handler](platform::Event& e) { (this->*handler)(e); };
    };
    viewSubs_.push_back(webView->subscribe(platform::events::COMPLETE, bind(&WebViewSlot::onComplete)));
    viewSubs_.push_back(webView->subscribe(platform::ext::WebView::ERROR, bind(&WebViewSlot::onError)));
    viewSubs_.push_back(webView->subscribe(platform::ext::WebView::LOCATION_CHANGING,
                                           bind(&WebViewSlot::onLocationChanging)));
    if (policy_.keepsStage) webView->setStage(stage_.lock());
    outOfSight();
}

void WebViewSlot::_deleteWebView() {
    if (!webView) return;
    // Handlers go first, so nothing that closing the view sets off can reach this slot.
    viewSubs_.clear();
    webView->close();
    webView.reset();
}

void WebViewSlot::place(double x, double y, double w, double h) {
    // The casts cut off fractions: 80.9 becomes 80.
    adX = static_cast<int>(x);
    adY = static_cast<int>(y);
    adW = static_cast<int>(w);
    adH = static_cast<int>(h);
    // Marks the place as known; _onActive retries a failed page only with this set.
    setFlg = 1;
    reload_sec = 60;
    _createWebView();
    outOfSight();
}

void WebViewSlot::outOfSight() {
    if (webView)
        webView->setViewPort(
            {static_cast<double>(adX), policy_.parkedY, static_cast<double>(adW), static_cast<double>(adH)});
}

void WebViewSlot::show() {
    if (!webView) return;
    // Set at every show, since leaveStage may have taken the view off in the meantime.
    webView->setStage(stage_.lock());
    webView->setViewPort({static_cast<double>(adX), static_cast<double>(adY), static_cast<double>(adW),
                          static_cast<double>(adH)});
}

void WebViewSlot::leaveStage() {
    if (webView && !policy_.keepsStage) webView->setStage(nullptr);
}

bool WebViewSlot::loadFresh() {
    // The parameter is joined with "&", so adUrl must already carry a query. The full address is
    // kept for onLocationChanging, which has to recognise the page's own load.
    adUrl_ram = adUrl + "&xram=" + std::to_string(MyUtil::xGetRandom(1, 1000));
    // Until the new page completes, neither _start nor _onActive may show the view.
    compFlg = 0;
    if (platform::guarded(std::string(policy_.name) + ": load", [this] { webView->loadURL(adUrl_ram); }))
        return true;
    // A load that fails at once is only recorded here; the caller has to call pageFailed itself.
    leaveStage();
    outOfSight();
    ngFlg = 1;
    return false;
}

void WebViewSlot::_start() {
    _createWebView();
    StartFlg = 1;
    // ngFlg starts at 99 and compFlg at 0, so a first start goes on to load, unless a page has
    // completed beforehand.
    const bool good = compFlg == 1 && (policy_.failureStands || ngFlg == 0);
    if (good) {
        show();
        pageShown();
        return;
    }
    if (!loadFresh()) pageFailed();
}

void WebViewSlot::_stop() {
    if (!webView) return;
    StartFlg = 0;
    if (policy_.dropsOnStop)
        _deleteWebView();
    else
        outOfSight();
}

// StartFlg stays as it is, which lets _onActive bring a completed page back.
void WebViewSlot::_chudan() {
    if (!webView) return;
    leaveStage();
    webView->stop();
    outOfSight();
}

void WebViewSlot::_onActive() {
    if (!webView) return;
    // The initial 99 is no failure and starts no load. After a successful loadFresh compFlg is 0,
    // so the test below shows nothing and onComplete does it instead.
    if (ngFlg == 1 && setFlg == 1) {
        if (!loadFresh()) {
            pageFailed();
            return;
        }
    }
    if (StartFlg == 1 && compFlg == 1) show();
}

void WebViewSlot::onComplete(platform::Event&) {
    if (policy_.failureStands && ngFlg == 1) {
        outOfSight();
        return;
    }
    if (isErrorTitle(webView->title())) {
        ngFlg = 1;
        leaveStage();
        outOfSight();
        pageFailed();
        return;
    }
    ngFlg = 0;
    compFlg = 1;
    // A page that completes before _start stays parked; compFlg lets _start show it without
    // another load.
    if (StartFlg == 1) {
        show();
        pageShown();
    }
}

void WebViewSlot::onError(platform::Event& e) {
    platform::log(std::string(policy_.name) + ": page error: " + e.text);
    ngFlg = 1;
    leaveStage();
    outOfSight();
    // Comes last because the owner may answer with _stop, which can dispose of the view.
    pageFailed();
}

void WebViewSlot::onLocationChanging(platform::Event& e) {
    if (!webView) return;
    const std::string& target = e.text;
    if (target.find(kInViewFragment) != std::string::npos) return;
    const std::string location = webView->location();
    if (PageTap::leavesPage(location, target, adUrl, adUrl_ram, compFlg == 1)) {
        // Keeps the view on its own page while the target opens in the browser.
        e.preventDefault();
        PageTap::openInBrowser(target);
    }
}

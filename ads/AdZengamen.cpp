#include "ads/AdZengamen.h"

#include "ads/AdManager.h"
#include "ads/PageTap.h"
#include "ads/Zengamen.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"
#include "platform/ext/WebView.h"

namespace {

bool afterFirst(const std::string& text, const std::string& part) {
    auto at = text.find(part);
    return at != std::string::npos && at > 0;
}

}  // namespace

AdZengamen::AdZengamen(Zengamen* owner, Main* parent, std::shared_ptr<platform::Stage> stage,
                       const std::string& host, int appId, const std::string& vNo, int displayHeight,
                       int displayWidth)
    : oya2(owner), oya(parent), stage_(stage) {
    const int airVer = parent && parent->adManager ? parent->adManager->airVer : 0;
    adUrl = "http://" + host + "/app_cm/300x250_disp_ver2.php?app_id=" + std::to_string(appId) +
            "&d_h=" + std::to_string(displayHeight) + "&d_w=" + std::to_string(displayWidth) +
            "&v_no=" + vNo + "&airVer=" + std::to_string(airVer);
}

AdZengamen::~AdZengamen() {
    dropView();
}

bool AdZengamen::isErrorTitle(const std::string& title) {
    return title.empty() || afterFirst(title, "404") || afterFirst(title, "Not") ||
           afterFirst(title, "ページが");
}

void AdZengamen::_createWebView() {
    if (webView) return;
    webView = platform::ext::WebView::create();
    // Held by this slot: the handlers go with it.
    auto bind = [this](void (AdZengamen::*handler)(platform::Event&)) {
        return [this, handler](platform::Event& e) { (this->*handler)(e); };
    };
    viewSubs_.push_back(webView->subscribe(platform::events::COMPLETE, bind(&AdZengamen::onComplete)));
    viewSubs_.push_back(webView->subscribe(platform::ext::WebView::ERROR, bind(&AdZengamen::onError)));
    viewSubs_.push_back(
        webView->subscribe(platform::ext::WebView::LOCATION_CHANGING, bind(&AdZengamen::onLocationChanging)));
    outOfSight();
}

void AdZengamen::_set(double x, double y) {
    adX = static_cast<int>(x);
    adY = static_cast<int>(y);
    adW = 480;
    adH = 400;
    setFlg = 1;
    reload_sec = 60;
    _createWebView();
    outOfSight();
}

void AdZengamen::outOfSight() {
    if (webView)
        webView->setViewPort(
            {static_cast<double>(adX), -1000, static_cast<double>(adW), static_cast<double>(adH)});
}

void AdZengamen::show() {
    if (!webView) return;
    webView->setStage(stage_.lock());
    webView->setViewPort({static_cast<double>(adX), static_cast<double>(adY), static_cast<double>(adW),
                          static_cast<double>(adH)});
}

bool AdZengamen::loadFresh() {
    adUrl_ram = adUrl + "&xram=" + std::to_string(MyUtil::xGetRandom(1, 1000));
    compFlg = 0;
    try {
        webView->loadURL(adUrl_ram);
        return true;
    } catch (const std::exception& e) {
        platform::log(std::string("AdZengamen: load failed: ") + e.what());
        webView->setStage(nullptr);
        outOfSight();
        ngFlg = 1;
        return false;
    }
}

void AdZengamen::_start() {
    _createWebView();
    StartFlg = 1;
    if (compFlg == 1) {
        show();
        if (oya2) oya2->_complete();
        return;
    }
    if (!loadFresh() && oya2) oya2->_error();
}

void AdZengamen::dropView() {
    if (!webView) return;
    viewSubs_.clear();
    webView->stop();
    webView->setStage(nullptr);
    webView->dispose();
    webView.reset();
}

void AdZengamen::_stop() {
    if (!webView) return;
    StartFlg = 0;
    dropView();
}

void AdZengamen::_chudan() {
    if (!webView) return;
    webView->setStage(nullptr);
    webView->stop();
    outOfSight();
}

void AdZengamen::_onActive() {
    if (!webView) return;
    if (ngFlg == 1 && setFlg == 1) {
        if (!loadFresh()) {
            if (oya2) oya2->_error();
            return;
        }
    }
    if (StartFlg == 1 && compFlg == 1) show();
}

void AdZengamen::onComplete(platform::Event&) {
    if (ngFlg == 1) {
        outOfSight();
        return;
    }
    if (isErrorTitle(webView->title())) {
        ngFlg = 1;
        webView->setStage(nullptr);
        outOfSight();
        if (oya2) oya2->_error();
        return;
    }
    ngFlg = 0;
    compFlg = 1;
    if (StartFlg == 1) {
        show();
        if (oya2) oya2->_complete();
    }
}

void AdZengamen::onError(platform::Event& e) {
    platform::log("AdZengamen: page error: " + e.text);
    ngFlg = 1;
    if (webView) webView->setStage(nullptr);
    outOfSight();
    if (oya2) oya2->_error();
}

void AdZengamen::onLocationChanging(platform::Event& e) {
    if (!webView) return;
    const std::string& target = e.text;
    if (target.find(kInViewFragment) != std::string::npos) return;
    const std::string location = webView->location();
    if (PageTap::leavesPage(location, target, adUrl, adUrl_ram, compFlg == 1)) {
        e.preventDefault();
        PageTap::openInBrowser(target);
    }
}

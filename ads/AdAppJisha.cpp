#include "ads/AdAppJisha.h"

#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/PageTap.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"
#include "platform/ext/WebView.h"

AdAppJisha::AdAppJisha(Appjisha* owner, Main* parent, std::shared_ptr<platform::Stage> stage,
                       const std::string&, int, const std::string&, int displayWidth_, int displayHeight,
                       std::string address)
    : adUrl(std::move(address)),
      displayWidth(displayWidth_),
      displaynHeight(displayHeight),
      oya2(owner),
      oya(parent),
      stage_(stage) {
    displayWidth = 640;
}

AdAppJisha::~AdAppJisha() {
    _deleteWebView();
}

void AdAppJisha::_createWebView() {
    if (webView) return;
    webView = platform::ext::WebView::create();
    // Held by this slot: the handlers go with it.
    auto bind = [this](void (AdAppJisha::*handler)(platform::Event&)) {
        return [this, handler](platform::Event& e) { (this->*handler)(e); };
    };
    viewSubs_.push_back(webView->subscribe(platform::events::COMPLETE, bind(&AdAppJisha::onComplete)));
    viewSubs_.push_back(webView->subscribe(platform::ext::WebView::ERROR, bind(&AdAppJisha::onError)));
    viewSubs_.push_back(
        webView->subscribe(platform::ext::WebView::LOCATION_CHANGING, bind(&AdAppJisha::onLocationChanging)));
    webView->setStage(stage_.lock());
    outOfSight();
}

void AdAppJisha::_deleteWebView() {
    if (!webView) return;
    viewSubs_.clear();
    webView->stop();
    webView->setStage(nullptr);
    webView->dispose();
    webView.reset();
}

void AdAppJisha::_set(double x, double y, double w, double h) {
    adX = static_cast<int>(x);
    adY = static_cast<int>(y);
    adW = static_cast<int>(w);
    adH = static_cast<int>(h);
    setFlg = 1;
    reload_sec = 60;
    _createWebView();
    outOfSight();
}

void AdAppJisha::outOfSight() {
    if (webView)
        webView->setViewPort(
            {static_cast<double>(adX), -2000, static_cast<double>(adW), static_cast<double>(adH)});
}

void AdAppJisha::show() {
    if (!webView) return;
    webView->setStage(stage_.lock());
    webView->setViewPort({static_cast<double>(adX), static_cast<double>(adY), static_cast<double>(adW),
                          static_cast<double>(adH)});
}

bool AdAppJisha::loadFresh() {
    adUrl_ram = adUrl + "&xram=" + std::to_string(MyUtil::xGetRandom(1, 1000));
    compFlg = 0;
    try {
        webView->loadURL(adUrl_ram);
        return true;
    } catch (const std::exception& e) {
        platform::log(std::string("AdAppJisha: load failed: ") + e.what());
        outOfSight();
        ngFlg = 1;
        return false;
    }
}

void AdAppJisha::_start() {
    _createWebView();
    StartFlg = 1;
    if (compFlg == 1 && ngFlg == 0) {
        show();
        if (oya2) oya2->_complete();
        return;
    }
    if (!loadFresh() && oya2) oya2->_error();
}

void AdAppJisha::_stop() {
    if (!webView) return;
    StartFlg = 0;
    outOfSight();
}

void AdAppJisha::_chudan() {
    if (!webView) return;
    webView->stop();
    outOfSight();
}

void AdAppJisha::_onActive() {
    if (!webView) return;
    if (ngFlg == 1 && setFlg == 1) {
        if (!loadFresh()) {
            if (oya2) oya2->_error();
            return;
        }
    }
    if (StartFlg == 1 && compFlg == 1) show();
}

void AdAppJisha::onComplete(platform::Event&) {
    if (AdZengamen::isErrorTitle(webView->title())) {
        ngFlg = 1;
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

void AdAppJisha::onError(platform::Event& e) {
    platform::log("AdAppJisha: page error: " + e.text);
    ngFlg = 1;
    outOfSight();
    if (oya2) oya2->_error();
}

void AdAppJisha::onLocationChanging(platform::Event& e) {
    if (!webView) return;
    const std::string& target = e.text;
    if (target.find(AdZengamen::kInViewFragment) != std::string::npos) return;
    const std::string location = webView->location();
    if (PageTap::leavesPage(location, target, adUrl, adUrl_ram, compFlg == 1)) {
        e.preventDefault();
        PageTap::openInBrowser(target);
    }
}

/*
 * Keeps one web view and moves it between its place in adX, adY, adW, adH and parking spots off
 * screen, as StartFlg, compFlg, ngFlg and chudanFlg allow. The placing methods go through
 * _set_position_old, which hands a slot that may show to _createWebView; that method makes the
 * view or, once there is one, positions it. View events come back through onError and
 * onLocationChanging, and the outcome goes to listeners by dispatchType. detachView ends the view,
 * on deletion or with the slot.
 */
#include "ads/Ad.h"

#include <stdexcept>

#include "ads/AD_NG.h"
#include "ads/AdManager.h"
#include "ads/PageTap.h"
#include "app/Main.h"
#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"
#include "platform/ext/SdkRecord.h"
#include "platform/ext/WebView.h"

Ad::Ad(Main* main_, std::shared_ptr<platform::Stage> stage, AdManager* adManager_, std::string url,
       int reloadSeconds, int width, int height)
    : adUrl(std::move(url)),
      url_width(width),
      url_height(height),
      main(main_),
      adManager(adManager_),
      stage_(stage) {
    if (reloadSeconds < 30) throw std::invalid_argument("AD ERROR:リロード秒数は30秒以上にしてください");
    // Whole tens of seconds, compared with timerCnt: 30 gives 3, and 45 gives 4 because the
    // division drops the rest.
    reload_sec = reloadSeconds / 10;
    // Runs before dispatcher_ exists; StartFlg is still 0 here, so no event is due, and
    // dispatchType returns on a null dispatcher anyway.
    _createWebView();
    dispatcher_ = std::make_unique<platform::EventDispatcher>();
}

Ad::Ad(Main* main_, AdManager* adManager_, std::string url, int reloadSeconds, int width, int height)
    : Ad(main_, main_ ? main_->stage() : nullptr, adManager_, std::move(url), reloadSeconds, width, height) {}

Ad::~Ad() {
    detachView();
}

platform::ListenerKey Ad::addEventListener(const std::string& type, platform::Listener fn,
                                           platform::ListenerKey key, int priority) {
    return dispatcher_->addEventListener(type, std::move(fn), key, priority);
}
void Ad::removeEventListener(const std::string& type, platform::ListenerKey key) {
    dispatcher_->removeEventListener(type, key);
}
bool Ad::dispatchEvent(platform::Event& event) {
    return dispatcher_->dispatchEvent(event);
}
bool Ad::hasEventListener(const std::string& type) const {
    return dispatcher_->hasEventListener(type);
}
bool Ad::willTrigger(const std::string& type) const {
    return dispatcher_->hasEventListener(type);
}

void Ad::dispatchType(const std::string& type) {
    if (!dispatcher_) return;
    platform::Event e(type);
    dispatcher_->dispatchEvent(e);
}

double Ad::displayWidth() const {
    return main ? main->displayWidth : Main::stageWidth;
}
double Ad::displaynHeight() const {
    return main ? main->displaynHeight : Main::stageHeight;
}

void Ad::_setOnlyStageHeader() {
    _set_position_old(0, 0, displayWidth(), 100);
}
void Ad::_setOnlyStageFotter() {
    _set_position_old(0, Main::stageHeight - 100, displayWidth(), 100);
}
void Ad::_setOnlyDisplayHeader() {
    _set_position_old(-(displayWidth() - Main::stageWidth) / 2, -(displaynHeight() - Main::stageHeight) / 2,
                      displayWidth(), 100);
}
void Ad::_setOnlyDisplayFotter() {
    // Stage coordinates with the stage centred on the screen: a display of 740 x 1320 gives x =
    // -(740 - 640) / 2 = -50 and y = 1120 + 100 - 100 = 1120, so the strip ends at the screen's
    // lower edge, 1220.
    _set_position_old(-(displayWidth() - 640) / 2, 1120 + (displaynHeight() - 1120) / 2 - 100, displayWidth(),
                      100);
}
void Ad::_setOnlyDisplayBanner(double x) {
    _set_position_old(x, 1120 + (displaynHeight() - 1120) / 2 - 100, displayWidth(), 100);
}
void Ad::_setStageHeader() {
    _setOnlyStageHeader();
    _reload_sec_over();
}
void Ad::_setStageFotter() {
    _setOnlyStageFotter();
    _reload_sec_over();
}
void Ad::_setDisplayHeader() {
    _setOnlyDisplayHeader();
    _reload_sec_over();
}
void Ad::_setDisplayFotter() {
    _setOnlyDisplayFotter();
    _reload_sec_over();
}
void Ad::_setDisplayBanner(double x) {
    _setOnlyDisplayBanner(x);
    _reload_sec_over();
}

void Ad::_set_position(const platform::DisplayObject& obj) {
    taraget_name = obj.name;
    auto p = MyUtil::getGlobalPoint(obj);
    _set_position_old(p.x, p.y, obj.width(), obj.height());
}

void Ad::_set_position_old(double x, double y, double w, double h) {
    adX = static_cast<int>(x);
    adY = static_cast<int>(y);
    adW = static_cast<int>(w);
    adH = static_cast<int>(h);
    if (adW != url_width || adH != url_height)
        platform::log("Ad: size warning: " + taraget_name + " is " + std::to_string(adW) + "x" +
                      std::to_string(adH) + ", page " + std::to_string(url_width) + "x" +
                      std::to_string(url_height));
    // With a view present, a slot entitled to show is put at adX, adY by _createWebView, which
    // also sends DISPLAY_OK; otherwise the view is held at y = -2000 while the fields remember the
    // place.
    if (StartFlg == 1 && compFlg == 1 && ngFlg == 0 && chudanFlg == 0) {
        _createWebView();
    } else if (webView) {
        webView->setViewPort(
            {static_cast<double>(adX), -2000, static_cast<double>(adW), static_cast<double>(adH)});
    }
}

void Ad::_reload_sec_over() {
    // ngFlg is 99 for a fresh or deleted view and 1 after a failure; both count as due at once,
    // whatever timerCnt says.
    if (ngFlg == 1 || ngFlg == 99 || timerCnt >= reload_sec) _reload();
}

void Ad::_start_no_reload(const platform::DisplayObject* obj) {
    _start(obj);
    start_reload_flg = 0;
}

void Ad::_createWebView() {
    const platform::Rectangle parked{-1000, -1000, static_cast<double>(url_width),
                                     static_cast<double>(url_height)};
    if (webView) {
        if (StartFlg == 1 && compFlg == 1 && ngFlg == 0) {
            webView->setViewPort({static_cast<double>(adX), static_cast<double>(adY),
                                  static_cast<double>(adW), static_cast<double>(adH)});
            dispatchType(DISPLAY_OK);
        } else if (StartFlg == 1) {
            webView->setViewPort(parked);
            _reload();
        } else {
            webView->setViewPort(parked);
        }
        return;
    }
    // A new view has loaded nothing, so the flags of an earlier one must not carry over.
    ngFlg = 99;
    compFlg = 0;
    load_chu_flg = 0;
    webView = platform::ext::WebView::create(Main::runtime().sdkRecord());
    webView->setStage(stage_.lock());
    webView->setViewPort(parked);
    // Held by this slot: the handlers go with it.
    auto bind = [this](void (Ad::*handler)(platform::Event&)) {
        return [this, handler](platform::Event& e) { (this->*handler)(e); };
    };
    viewSubs_.push_back(webView->subscribe(platform::ext::WebView::ERROR, bind(&Ad::onError)));
    viewSubs_.push_back(webView->subscribe(platform::events::COMPLETE, bind(&Ad::onComplete)));
    viewSubs_.push_back(
        webView->subscribe(platform::ext::WebView::LOCATION_CHANGING, bind(&Ad::onLocationChanging)));
    if (StartFlg == 1) {
        _reload();
        dispatchType(DISPLAY_OK);
    }
}

void Ad::onComplete(platform::Event&) {}

void Ad::onError(platform::Event& e) {
    platform::log("Ad: page error: " + e.text);
    load_chu_flg = 0;
    // A page that is already complete stays up; a later error changes only load_chu_flg.
    if (ngFlg == 0 && compFlg == 1) return;
    ngFlg = 1;
    if (webView)
        webView->setViewPort(
            {static_cast<double>(adX), -2000, static_cast<double>(adW), static_cast<double>(adH)});
    dispatchType(DISPLAY_NG);
}

void Ad::onLocationChanging(platform::Event& e) {
    if (!webView) return;
    const std::string& target = e.text;
    const std::string location = webView->location();
    std::vector<std::string> list;
    if (adManager && adManager->adNG) list = adManager->adNG->get_ng_list();
    // Without a list nothing is held back: the page may go anywhere.
    if (list.empty()) return;
    for (const auto& raw : list) {
        auto entry = MyUtil::trim(raw);
        // An empty string is found in every address, so a blank entry would let each target
        // through.
        if (entry.empty()) continue;
        if (target.find(entry) != std::string::npos) return;
    }
    if (PageTap::leavesPage(location, target, adUrl, adUrl_ram, compFlg == 1)) {
        // The view is held on its page first, then the tap is announced and the target opens in
        // the browser instead.
        e.preventDefault();
        dispatchType(CLICK);
        PageTap::openInBrowser(target);
    }
}

void Ad::detachView() {
    if (!webView) return;
    // Handlers go before close(), so nothing the view sends while closing reaches this slot.
    viewSubs_.clear();
    webView->close();
    webView.reset();
}

void Ad::_deleteWebView() {
    // The flags drop first, so a DISPLAY_NG listener sees a slot that is neither complete nor on
    // show; the event goes out even when there was no view.
    ngFlg = 99;
    compFlg = 0;
    load_chu_flg = 0;
    detachView();
    dispatchType(DISPLAY_NG);
}

/*
 * Puts an in-house ad over the whole stage, waits for its page and tells Main the outcome. _start
 * adds the clip to Main, starts the page view and sets a timer; _complete reveals the frame,
 * _error parks the clip off the stage, and onTimeout closes an ad that got no answer. stat decides
 * between them: at 2 or 9 the timeout does nothing, and at 9 _start goes no further than adding
 * the clip. Closing by button or timeout runs through call_zengamen_stop.
 */
#include "ads/Zengamen.h"

#include "ads/AdZengamen.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "platform/app/Runtime.h"
#include "platform/app/Timer.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"

namespace {

std::shared_ptr<platform::Sprite> box(const std::string& name, std::uint32_t color, double x, double y,
                                      double w, double h) {
    auto s = std::make_shared<platform::Sprite>();
    s->name = name;
    s->graphics.beginFill(color);
    s->graphics.drawRect(x, y, w, h);
    s->graphics.endFill();
    return s;
}

}  // namespace

std::pair<int, int> Zengamen::displaySize(int screenW, int screenH, const std::string& os) {
    int w = stageWidth, h = stageHeight;
    // Sizes of zero or less also get the plain stage size, which keeps zero out of the divisions
    // below.
    if (os.find("Windows") != std::string::npos || screenW <= 0 || screenH <= 0) return {w, h};
    const double ratio = static_cast<double>(screenH) / screenW;
    const double stageRatio = static_cast<double>(stageHeight) / stageWidth;
    // Only one side grows; the stage ratio is 1120 / 640 = 1.75. A 768 × 1024 screen has 1.33, so
    // the width becomes 0.75 * 1120 = 840; a 1080 × 2160 screen has 2, so the height becomes 2 *
    // 640 = 1280.
    if (ratio < stageRatio)
        w = static_cast<int>(static_cast<double>(screenW) / screenH * stageHeight);
    else if (ratio > stageRatio)
        h = static_cast<int>(static_cast<double>(screenH) / screenW * stageWidth);
    return {w, h};
}

Zengamen::Zengamen(Main* parent, std::shared_ptr<platform::Stage> stage, std::string host, int appId,
                   std::string vNo_, int kind)
    : oya(parent), target_stage(stage), domain(std::move(host)), appID(appId), vNo(std::move(vNo_)) {
    // Without a running Runtime the size stays at the header's 640 × 1120.
    if (auto* rt = platform::Runtime::current()) {
        auto& d = rt->device();
        auto size = displaySize(d.screenResolutionX, d.screenResolutionY, d.os);
        displayWidth = size.first;
        displaynHeight = size.second;
    }
    // Reaches 400 beyond each edge of the 640 × 1120 stage, so that displays wider or taller than
    // the stage are covered up to that margin.
    haikei = box("haikei", 0x000000, -400, -400, 1440, 1920);
    ad_waku = std::make_shared<platform::MovieClip>();
    ad_waku->name = "ad_waku";
    auto frame = box("frame", 0x333333, 70, 421, 500, 420);
    ad_waku->addChild(frame);
    close_btn = box("close_btn", 0x000000, 0, 0, 48, 48);
    // With its side of 48 the button spans x 530 to 578 and y 381 to 429, over the frame's top
    // right corner at (570, 421).
    close_btn->x = 530;
    close_btn->y = 381;
    ad_waku->addChild(close_btn);
    loading = std::make_shared<platform::MovieClip>();
    loading->name = "loading";
    // Drawn around its own origin, so the position below is its centre, which is also the frame's:
    // 70 + 500 / 2 = 320 and 421 + 420 / 2 = 631.
    loading->addChild(box("spinner", 0xCCCCCC, -20, -20, 40, 40));
    loading->x = 320;
    loading->y = 631;
    dummy = box("dummy", 0x000000, 0, 0, 0, 0);
    addChild(haikei);
    addChild(ad_waku);
    addChild(loading);
    addChild(dummy);

    wakuFrame = (kind == 0 || kind == 1) ? 1 : 2;
    ad_waku->visible = false;
    park();
    // Made after displaySize has run, since it takes the results, height before width. It gets a
    // bare pointer to this clip, which owns it.
    adZengamen =
        std::make_unique<AdZengamen>(this, oya, stage, domain, appID, vNo, displaynHeight, displayWidth);
    loading->stop();
}

// Main may be mid-destruction here: the close handler is weak-bound and the click manager holds the
// button weakly and drops the entry itself.
Zengamen::~Zengamen() {
    dropTimer();
}

void Zengamen::bindCloseButton() {
    // Once, when first started: the button is off the display list until then, and a closed ad
    // (_remove) does not take it back.
    if (closeBound_) return;
    closeBound_ = true;
    if (oya && oya->myClickManager)
        oya->myClickManager->addEventListenerDown(
            close_btn, platform::bindWeak(sharedAs<Zengamen>(), &Zengamen::_close_btn));
}

void Zengamen::park() {
    // Far outside the stage and the background's margin, so the clip is out of sight even while it
    // is on the display list.
    x = -3000;
    y = -3000;
}

void Zengamen::dropTimer() {
    if (timer) timer->stop();
    timer.reset();
    timerFlg = false;
}

void Zengamen::_start() {
    bindCloseButton();
    // Ten units inside the frame's corner at (70, 421), which leaves a border around the page.
    adZengamen->_set(80, 431);
    visible = true;
    ad_waku->visible = false;
    loading->visible = true;
    loading->play();
    if (oya) oya->addChild(sharedAs<Zengamen>());
    // An ad marked failed is not moved into view and starts neither page nor timer.
    if (stat == 9) return;
    x = 0;
    y = 0;
    adZengamen->_start();
    // An answer given inside the call has already dropped the timer; a new one would have nothing
    // to wait for.
    if (stat == 9 || stat == 2) return;  // the page view answered at once
    dropTimer();
    timer = std::make_shared<platform::Timer>(3000, 1);
    timer->addEventListener(platform::events::TIMER,
                            platform::bindWeak(sharedAs<Zengamen>(), &Zengamen::onTimeout));
    timer->start();
    timerFlg = true;
}

void Zengamen::_complete() {
    ad_waku->visible = true;
    dropTimer();
    loading->visible = false;
    loading->stop();
    stat = 2;
    // Brings the clip back into view if it was parked after _start.
    x = 0;
    y = 0;
    if (oya) oya->call_zengamen_ok();
}

void Zengamen::_error() {
    // Set before the calls below, so whatever they reach finds the failure recorded, and _start
    // sees it when the page fails inside its call.
    stat = 9;
    dropTimer();
    park();
    adZengamen->_stop();
    if (oya) oya->call_zengamen_ng();
}

void Zengamen::onTimeout(platform::Event&) {
    if (stat == 2 || stat == 9) return;
    dropTimer();
    // Main hears of a timeout as a close with 0, just as for the button, not as call_zengamen_ng.
    // If that close throws, the ad is marked failed and taken down here.
    if (!platform::guarded("Zengamen: close", [this] { call_zengamen_stop(0); })) {
        stat = 9;
        _remove();
    }
}

// Affects the background alone; the frame and the page keep their own opacity.
void Zengamen::set_alpha(double a) {
    haikei->alpha = a;
}

void Zengamen::_close_btn(platform::Event&) {
    call_zengamen_stop(0);
}

void Zengamen::call_zengamen_stop(int n) {
    removeFromParent();
    visible = false;
    park();
    loading->stop();
    adZengamen->_stop();
    adZengamen->compFlg = 0;
    // Main is told last, when the clip is already hidden and the page stopped.
    if (oya) oya->call_zengamen_stop(n);
}

void Zengamen::_chudan() {
    adZengamen->_chudan();
}

void Zengamen::_onActive() {
    adZengamen->_onActive();
}

// Takes the ad down without a word to Main, unlike call_zengamen_stop, and also gives up the
// button's click entry.
void Zengamen::_remove() {
    if (oya && oya->myClickManager) oya->myClickManager->removeEventListener(close_btn);
    dropTimer();
    removeFromParent();
    adZengamen->_stop();
}

/*
 * Lays out the wall around a page area, stretches it to the display and moves it between a parked
 * place off the screen and the origin. The constructor builds the sprites, the page address and
 * the page view; create() then binds the close button and adds the wall to its parent, which needs
 * the finished shared pointer. _start brings the wall in and starts the page, and call_stop parks
 * it again, stops the page and tells Main. stat outlives a close, so it decides whether the next
 * start shows the loading animation.
 */
#include "ads/Appjisha.h"

#include <algorithm>

#include "ads/AdAppJisha.h"
#include "ads/AdManager.h"
#include "ads/Zengamen.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "platform/app/Runtime.h"
#include "platform/core/WeakBind.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"

namespace {

// A zero width or height draws nothing and gives an empty sprite, which the title and the close
// button use as a holder for their bitmaps.
std::shared_ptr<platform::Sprite> box(const std::string& name, std::uint32_t color, double x, double y,
                                      double w, double h) {
    auto s = std::make_shared<platform::Sprite>();
    s->name = name;
    if (w > 0 && h > 0) {
        s->graphics.beginFill(color);
        s->graphics.drawRect(x, y, w, h);
        s->graphics.endFill();
    }
    return s;
}

}  // namespace

std::shared_ptr<Appjisha> Appjisha::create(Main* parent, std::shared_ptr<platform::Stage> stage,
                                           const std::string& host, int appId, const std::string& vNo,
                                           int kind, std::shared_ptr<platform::BitmapData> background,
                                           std::shared_ptr<platform::BitmapData> closeButton,
                                           std::shared_ptr<platform::BitmapData> title) {
    auto wall = std::make_shared<Appjisha>(parent, std::move(stage), host, appId, vNo, kind,
                                           std::move(background), std::move(closeButton), std::move(title));
    // Bound weakly, so the click manager's handler does not keep the wall alive.
    if (parent && parent->myClickManager)
        parent->myClickManager->addEventListenerDown(wall->close_btn,
                                                     platform::bindWeak(wall, &Appjisha::_close_btn));
    if (parent) {
        // The constructor has parked the wall at -3000, so its own position is left out of the
        // page's place; the sum holds for a wall shown at 0, 0.
        parent->addChild(wall);
        // The page area's place and size, its y on the parent's.
        wall->adZengamen->_set(wall->_in->x, wall->_in->y + parent->y, wall->_in->width(),
                               wall->_in->height());
    }
    return wall;
}

Appjisha::Appjisha(Main* parent, std::shared_ptr<platform::Stage> stage, const std::string& host, int appId,
                   const std::string& vNo, int, std::shared_ptr<platform::BitmapData> background,
                   std::shared_ptr<platform::BitmapData> closeButton,
                   std::shared_ptr<platform::BitmapData> title)
    : oya(parent) {
    haikei = box("haikei", 0x000000, -400, -400, 1440, 1920);
    moji = box("moji", 0, 0, 0, 0, 0);
    moji->x = 20;
    moji->y = 24;
    close_btn = box("close_btn", 0, 0, 0, 0, 0);
    close_btn->x = 566;
    close_btn->y = 20;
    _in = box("_in", 0xFFFFFF, 0, 0, 620, 1000);
    _in->x = 10;
    _in->y = 110;
    loading = std::make_shared<platform::MovieClip>();
    loading->name = "loading";
    loading->x = 320;
    loading->y = 560;
    loading->visible = false;
    if (background) haikei->addChild(std::make_shared<platform::Bitmap>(background));
    if (closeButton) close_btn->addChild(std::make_shared<platform::Bitmap>(closeButton));
    if (title) moji->addChild(std::make_shared<platform::Bitmap>(title));
    addChild(haikei);
    addChild(_in);
    addChild(moji);
    addChild(close_btn);
    addChild(loading);

    // Without a runtime the default 640 × 1120 stands and both margins below come out as 0.
    if (auto* rt = platform::Runtime::current()) {
        auto& d = rt->device();
        auto size = Zengamen::displaySize(d.screenResolutionX, d.screenResolutionY, d.os);
        displayWidth = size.first;
        displaynHeight = std::min(size.second, 1280);
    }
    // The layout is drawn for 640 × 1120 and spread outwards by half the difference. A 720 × 1280
    // display gives margins of 40 and 80: the close button goes from 566, 20 to 606, -60, and the
    // page area from 10, 110 to -30, 30 with a size of 700 × 1160.
    const double marginY = (displaynHeight - 1120) / 2.0;
    const double marginX = (displayWidth - 640) / 2.0;
    close_btn->y -= marginY;
    close_btn->x += marginX;
    moji->x -= marginX;
    moji->y -= marginY;
    _in->x -= marginX;
    _in->y -= marginY;
    _in->setWidth(displayWidth - 20);
    _in->setHeight(displaynHeight - 120);

    const int airVer = parent && parent->adManager ? parent->adManager->airVer : 0;
    // The width sent is 620 on every display, while the height follows it: 1000 for 1120, 1160 for
    // 1280.
    adUrl = "http://" + host + "/prof/index_ver3.php?app_id=" + std::to_string(appId) + "&v_no=" + vNo +
            "&width=" + std::to_string(640 - 20) +
            "&height=" + std::to_string(std::min(displaynHeight, 1280) - 120) +
            "&airVer=" + std::to_string(airVer);
    // Made last, because it takes the display size and the address worked out above.
    adZengamen = std::make_unique<AdAppJisha>(this, parent, stage, host, appId, vNo, displayWidth,
                                              displaynHeight, adUrl);
    park();
}

// Main may be mid-destruction here: the close handler is weak-bound and needs nothing.
Appjisha::~Appjisha() = default;

void Appjisha::park() {
    x = -3000;
    y = -3000;
}

void Appjisha::_start() {
    if (oya) oya->addChild(sharedAs<Appjisha>());
    if (!adZengamen) {
        stat = 0;
        return;
    }
    x = 0;
    y = 0;
    // A page that has already completed (stat 2) comes back without the loading animation; an idle
    // or failed one shows it again.
    if (stat != 2) loading->visible = true;
    adZengamen->_start();
}

void Appjisha::_complete() {
    loading->visible = false;
    stat = 2;
    x = 0;
    y = 0;
}

void Appjisha::_error() {
    stat = 9;
}

void Appjisha::_close_btn(platform::Event&) {
    call_stop(0);
}

// Main hears of the stop last, once the wall is out of sight and the page is stopped. stat is left
// alone here.
void Appjisha::call_stop(int n) {
    park();
    if (adZengamen) adZengamen->_stop();
    if (oya) oya->call_appJisha_stop(n);
}

void Appjisha::_chudan() {
    if (adZengamen) adZengamen->_chudan();
}

void Appjisha::_onActive() {
    if (adZengamen) adZengamen->_onActive();
}

// Unlike call_stop this does not tell Main. The click binding is keyed by close_btn and goes
// first; the page view is stopped but still owned.
void Appjisha::_remove() {
    if (oya && oya->myClickManager) oya->myClickManager->removeEventListener(close_btn);
    removeFromParent();
    if (adZengamen) adZengamen->_stop();
}

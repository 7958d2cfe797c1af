/*
 * Shows and hides one in-house slot over the game, driven by counters kept in the ad manager. The
 * constructor leaves the clip hidden; _ini must follow, since it makes the slot and subscribes
 * onFrame, which counts idle frames and carries out the handler changes that setHouchiOn asks for.
 * Both start methods go through show(), and _tap closes the clip through _stop_and_ad_active().
 * dispFlg marks the clip as on show, and houtiDisp marks a start by the idle trigger.
 */
#include "ads/BaseInterAdMC.h"

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/SoundMaster.h"
#include "platform/app/Runtime.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"

BaseInterAdMC::BaseInterAdMC(Main& main_, AdManager* adManager_, std::string url_)
    : main(main_), adManager(adManager_), url(std::move(url_)) {
    stop();
    visible = false;
}

BaseInterAdMC::~BaseInterAdMC() = default;

void BaseInterAdMC::_ini(std::shared_ptr<platform::DisplayObject> adArea,
                         std::shared_ptr<platform::DisplayObject> closeButton) {
    ad_dummyddd = std::move(adArea);
    close_btn_dd = std::move(closeButton);
    const int w = ad_dummyddd ? static_cast<int>(ad_dummyddd->width()) : 0;
    const int h = ad_dummyddd ? static_cast<int>(ad_dummyddd->height()) : 0;
    ad = std::make_shared<Ad>(&main, adManager, url, 60, w, h);
    ad->_reload();
    ad->shurui = 1;
    if (ad_dummyddd) ad->_set_position(*ad_dummyddd);
    auto self = sharedAs<BaseInterAdMC>();
    if (self) main.addChild(self);
    // A second _ini keeps the first subscription, so an idle frame is not counted twice. The weak
    // binding keeps the subscription from holding the clip alive.
    if (self && !frame_.active())
        frame_ =
            subscribe(platform::events::ENTER_FRAME,
                      platform::bindWeak(self, [](BaseInterAdMC& me, platform::Event&) { me.onFrame(); }));
}

void BaseInterAdMC::setSceneChangeOn(bool on) {
    adManager->sceneChangeOn = on;
    if (!on) adManager->kirikaeCntNow = 0;
}
bool BaseInterAdMC::getSceneChangeOn() const {
    return adManager->sceneChangeOn;
}
void BaseInterAdMC::setHouchiOn(bool on) {
    first_flg = true;
    adManager->houchiOn = on;
    if (on) {
        change_flg = 1;
    } else {
        adManager->houchiFPSCntNow = 0;
        change_flg = 2;
    }
}
bool BaseInterAdMC::getHouchiOn() const {
    return adManager->houchiOn;
}
void BaseInterAdMC::setChudanFukkiOn(bool on) {
    adManager->chudanFukkiOn = on;
}
bool BaseInterAdMC::getChudanFukkiOn() const {
    return adManager->chudanFukkiOn;
}
void BaseInterAdMC::setSceneChangeDispCnt(int n) {
    adManager->kirikaeCntMax = n;
}
void BaseInterAdMC::setSceneChangeDispSec(int s) {
    adManager->dispSec = s;
}
// Stored in frames because onFrame counts frames: 20 s at 30 fps gives 600. A result of 0 turns
// the idle trigger off, see the test in onFrame.
void BaseInterAdMC::setHouchiDispSec(int s) {
    adManager->houchiFPSCntMax = s * main.fps;
}

void BaseInterAdMC::clear() {
    adManager->kirikaeCntNow = 0;
    adManager->lastCMTime = AdManager::epochSeconds();
    adManager->houchiFPSCntNow = 0;
}

void BaseInterAdMC::interAdCntAdd() {
    ++adManager->kirikaeCntNow;
}

bool BaseInterAdMC::is_ad_conmplete() const {
    return ad && ad->is_conmplete();
}

void BaseInterAdMC::installIdleReset() {
    if (!main.myClickManager) return;
    auto root = main.sharedAs<Main>();
    if (!root) return;
    auto reset = platform::bindWeak(sharedAs<BaseInterAdMC>(), [](BaseInterAdMC& me, platform::Event&) {
        me.adManager->houchiFPSCntNow = 0;
    });
    // Removed before adding, so that a repeated install does not stack handlers on Main. Any move
    // or press then restarts the idle count.
    main.myClickManager->removeEventListener(root);
    main.myClickManager->addEventListenerMove(root, reset);
    main.myClickManager->addEventListenerDown(root, reset);
}

void BaseInterAdMC::removeIdleReset() {
    if (!main.myClickManager) return;
    if (auto root = main.sharedAs<Main>()) main.myClickManager->removeEventListener(root);
}

// While main.chudanFlg is 1 nothing advances: the idle count freezes and a pending change_flg
// waits for the first frame afterwards. change_flg starts at 1, so that first frame installs the
// handlers even if setHouchiOn was never called.
void BaseInterAdMC::onFrame() {
    if (main.chudanFlg == 1) return;
    if (change_flg == 1) {
        adManager->houchiFPSCntNow = 0;
        installIdleReset();
        change_flg = 0;
    } else if (change_flg == 2) {
        adManager->houchiFPSCntNow = 0;
        removeIdleReset();
        change_flg = 0;
    }
    if (dispFlg == 1 || adManager->houchiFPSCntMax == 0 || !adManager->houchiOn || !adManager->sinsaCheck() ||
        adManager->_is_disp_jishaZengamen())
        return;
    ++adManager->houchiFPSCntNow;
    // Called through the virtual method, so a derived class's start runs. If it refuses, the count
    // stays at or above the maximum and the start is tried again on the next frame.
    if (adManager->houchiFPSCntNow >= adManager->houchiFPSCntMax && _start_houchi())
        adManager->houchiFPSCntNow = 0;
}

// A refusal leaves the counters untouched, because the check comes before clear(). When the clip
// is already on show, the other ads are still stopped, but the slot is not restarted and the close
// handler is not added again; the result is true all the same.
bool BaseInterAdMC::show(bool idle) {
    if (!adManager->sinsaCheck()) return false;
    clear();
    if (!idle) houtiDisp = 0;
    if (dispFlg == 1) {
        adManager->_stop_jishaWall();
        adManager->_stop_jishaZengamen();
        adManager->_adChudanAll();
        if (idle) houtiDisp = 1;
        return true;
    }
    if (ad) ad->_reload_sec_over();
    adManager->_stop_jishaWall();
    adManager->_stop_jishaZengamen();
    adManager->_adChudanAll();
    visible = true;
    if (ad) ad->_start(ad_dummyddd.get());
    // Added again at each show so that the clip comes above children Main gained since _ini.
    main.addChild(sharedAs<BaseInterAdMC>());
    if (main.myClickManager && close_btn_dd) {
        main.myClickManager->addEventListener(
            close_btn_dd, platform::bindWeak(sharedAs<BaseInterAdMC>(), &BaseInterAdMC::_tap));
    }
    dispFlg = 1;
    if (idle) {
        houtiDisp = 1;
        if (main.soundMaster) main.soundMaster->chudanBGM();
    }
    return true;
}

bool BaseInterAdMC::_start() {
    return show(false);
}

bool BaseInterAdMC::_start_houchi() {
    return show(true);
}

void BaseInterAdMC::_tap(platform::Event&) {
    // The music must be dealt with first: _stop() sets houtiDisp back to 0, and the test would
    // then fail.
    if (houtiDisp == 1 && main.soundMaster) main.soundMaster->rePlayBGM();
    _stop_and_ad_active();
}

// Does nothing unless the clip is on show, so a stray call cannot restart the counters. Setting
// lastCMTime here as well as in show() makes the interval run from the closing, not from the
// opening.
void BaseInterAdMC::_stop() {
    if (dispFlg != 1) return;
    visible = false;
    if (ad) ad->_stop();
    // The close handler goes with the clip, so a hidden button never closes anything.
    if (main.myClickManager && close_btn_dd) main.myClickManager->removeEventListener(close_btn_dd);
    dispFlg = 0;
    houtiDisp = 0;
    adManager->lastCMTime = AdManager::epochSeconds();
    adManager->kirikaeCntNow = 0;
    adManager->houchiFPSCntNow = 0;
}

void BaseInterAdMC::_stop_and_ad_active() {
    _stop();
    if (adManager) adManager->_adActiveAll();
}

void BaseInterAdMC::reloadSlot() {
    if (ad) ad->_reload_sec_over();
}

void BaseInterAdMC::reactivateSlot() {
    if (ad) ad->_onActive();
}

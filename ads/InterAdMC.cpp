// Minimal version: completed by its own issue.
#include "ads/InterAdMC.h"

#include <ctime>

#include "ads/Ad.h"
#include "ads/AdManager.h"
#include "app/Main.h"

InterAdMC::InterAdMC(Main* main_, AdManager* adManager_, std::string url_)
    : main(main_), adManager(adManager_), url(std::move(url_)) {
    stop();
    visible = false;
}

void InterAdMC::_ini() {
    ad = std::make_shared<Ad>(main, adManager, url, 60, 600, 500);
    ad->shurui = 1;
    if (main) main->addChild(sharedAs<InterAdMC>());
}

void InterAdMC::setSceneChangeOn(bool on) {
    adManager->sceneChangeOn = on;
    if (!on) adManager->kirikaeCntNow = 0;
}
bool InterAdMC::getSceneChangeOn() const {
    return adManager->sceneChangeOn;
}
void InterAdMC::setHouchiOn(bool on) {
    adManager->houchiOn = on;
    if (!on) adManager->houchiFPSCntNow = 0;
}
bool InterAdMC::getHouchiOn() const {
    return adManager->houchiOn;
}
void InterAdMC::setChudanFukkiOn(bool on) {
    adManager->chudanFukkiOn = on;
}
bool InterAdMC::getChudanFukkiOn() const {
    return adManager->chudanFukkiOn;
}
void InterAdMC::setSceneChangeDispCnt(int n) {
    adManager->kirikaeCntMax = n;
}
void InterAdMC::setSceneChangeDispSec(int s) {
    adManager->dispSec = s;
}
void InterAdMC::setHouchiDispSec(int s) {
    adManager->houchiFPSCntMax = s * (main ? main->fps : 0);
}

void InterAdMC::clear() {
    adManager->kirikaeCntNow = 0;
    adManager->lastCMTime = static_cast<double>(std::time(nullptr));
    adManager->houchiFPSCntNow = 0;
}

void InterAdMC::interAdCntAdd() {
    ++adManager->kirikaeCntNow;
}

void InterAdMC::_stop() {
    dispFlg = 0;
    visible = false;
}

void InterAdMC::reloadSlot() {
    if (ad) ad->_reload_sec_over();
}

void InterAdMC::reactivateSlot() {
    if (ad) ad->_onActive();
}

/*
 * Pauses the game when the application goes to the background and brings it back. _constract()
 * first fits the design to the screen and sets the stage up. _chudan() pauses ads, sound and
 * scene, saves the time of leaving and changes the frame rate; on Android it also starts a check
 * that quits the application after too long an absence. _active() undoes the pause and compares
 * the saved time with its limit to choose between going on and returning to the title. Main's
 * chudanFlg ties the two together, so each pause is undone once.
 */
#include "app/MainShori.h"

#include <climits>
#include <cmath>
#include <string>

#include "ads/AD_NG.h"
#include "ads/AdManager.h"
#include "ads/InterAdMC.h"
#include "ads/VideoRewardID.h"
#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/SceneController.h"
#include "app/SoundMaster.h"
#include "menus/TitleScene.h"
#include "platform/app/Runtime.h"
#include "platform/app/Timer.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/library/Library.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "save/MyFileObject.h"

std::shared_ptr<platform::Timer> MainShori::timer;
std::shared_ptr<platform::Sound> MainShori::dummySound;
std::shared_ptr<platform::SoundChannel> MainShori::dummyChannel;
int MainShori::chudanFPS = 0;
platform::Subscription MainShori::awayOnTimer_;
platform::Subscription MainShori::awayOnFrame_;

namespace {

platform::Runtime& runtime() {
    return *platform::Runtime::current();
}

std::int64_t wallSeconds() {
    return runtime().clock().epochMillis() / 1000;
}

bool hasText(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

bool MainShori::isIOS() {
    return hasText(runtime().device().manufacturer, "iOS");
}
bool MainShori::isAndroid() {
    return hasText(runtime().device().manufacturer, "Android");
}

void MainShori::resetForTests() {
    removeAwayCheck();
    if (timer) timer->reset();
    timer = nullptr;
    if (dummyChannel) dummyChannel->stop();
    dummyChannel = nullptr;
    dummySound = nullptr;
    chudanFPS = 0;
}

void MainShori::_constract(Main& main) {
    auto& rt = runtime();
    auto& stage = rt.stage();
    main.fps = static_cast<int>(stage.frameRate());
    stage.quality = "low";
    stage.scaleMode = "showAll";
    if (isIOS()) rt.application().systemIdleMode = "keepAwake";
    stage.multitouchInputMode = platform::Stage::MultitouchMode::TouchPoint;

    // The design grown to the screen's ratio: the extra width or height of the real screen.
    const platform::Device& device = rt.device();
    double sx = device.screenResolutionX, sy = device.screenResolutionY;
    if (sx > 0 && sy > 0) {
        double rs = sy / sx;
        // The ratios are height over width, 1.75 for the design. A 1080 by 2400 screen is taller
        // (2.22), so the height becomes 1422; a 1536 by 2048 one is wider (1.33), so the width
        // becomes 840.
        double rd = static_cast<double>(Main::stageHeight) / Main::stageWidth;
        if (rs != rd) {
            if (rs < rd)
                main.displayWidth = static_cast<int>(sx / sy * Main::stageHeight);
            else
                main.displaynHeight = static_cast<int>(sy / sx * Main::stageWidth);
        }
    }
    if (Main::stageHeight == 960 && main.displaynHeight > 1160) main.displaynHeight = 1160;
    if (hasText(device.os, "Windows")) {
        main.displayWidth = 640;
        main.displaynHeight = Main::stageHeight == 960 ? 960 : 1120;
    }
    if (isIOS()) rt.application().audioPlaybackMode = "ambient";
    if (isAndroid()) {
        if (!dummySound && main.library) dummySound = main.library->sound("DummyBGM");
        if (dummySound) dummyChannel = dummySound->play(0, INT_MAX, 0);
    }
}

void MainShori::_chudan(Main& main, bool) {
    // A second call while away would read the lowered rate of the stage into `fps` below, and
    // _active() would then restore that instead of the real one.
    if (main.chudanFlg == 1) return;
    main.chudanFlg = 1;
    auto& rt = runtime();
    Main::Services& hub = main.services();
    if (isIOS()) rt.application().systemIdleMode = "normal";
    hub.adManager._adChudanAll();
    hub.soundMaster.chudanBGM();
    hub.soundMaster.chudanSEAll();
    hub.sceneController._chudan();
    hub.so.data.set("lastAppData", static_cast<double>(wallSeconds()));
    hub.so.flush();
    if (isAndroid()) {
        if (!timer) timer = std::make_shared<platform::Timer>(kAwayCheckMs, 0);
        // The check reaches Main through its instance: the timer may outlive a document (tests).
        auto check = [](platform::Event&) {
            if (Main* m = Main::getInstance()) awayCheck(*m);
        };
        // The timer is reused between pauses, so the old subscription goes first; else the check
        // could run twice a tick.
        awayOnTimer_.reset();
        awayOnTimer_ = timer->subscribe(platform::events::TIMER, check);
        timer->start();
        awayOnFrame_.reset();
        awayOnFrame_ = main.subscribe(platform::events::ENTER_FRAME, check);
    }
    hub.myClickManager.moveTimerStopAll();
    main.fps = static_cast<int>(rt.stage().frameRate());
    rt.stage().setFrameRate(chudanFPS);
}

void MainShori::removeAwayCheck() {
    awayOnTimer_.reset();
    awayOnFrame_.reset();
}

void MainShori::awayCheck(Main& main) {
    if (main.chudanFlg == 0) return;
    Main::Services& hub = main.services();
    double lastAppData = hub.so.data["lastAppData"].toNumber();
    if (std::isnan(lastAppData)) lastAppData = 0;
    auto away = static_cast<std::int64_t>(static_cast<double>(wallSeconds()) - lastAppData);
    int limit = hub.adManager.fukki_no_ad == 1 ? kAwayLimitAfterAdSeconds : kAwayLimitSeconds;
    if (away < limit) return;
    if (timer) timer->stop();
    removeAwayCheck();
    hub.videoRewards._all_event_cancel();
    platform::log("MainShori: away " + std::to_string(away) + " s in the background; quitting");
    runtime().application().exit(0);
}

void MainShori::_active(Main& main, int limit) {
    if (main.chudanFlg == 0) return;
    Main::Services& hub = main.services();
    AdManager& ads = hub.adManager;
    // The pause stays in force, with chudanFlg left at 1, until a later call finds auto_active_ng
    // changed.
    if (ads.auto_active_ng == 1) return;
    auto& rt = runtime();
    if (isAndroid()) removeAwayCheck();
    // Read before it is cleared, because both the title decision and the interstitial below depend
    // on whether the player comes back from an ad.
    int wasAd = ads.fukki_no_ad;
    ads.fukki_no_ad = 0;
    if (ads.adNG) ads.adNG->_fukki();
    if (hub.videoRewards.videoNG) hub.videoRewards.videoNG->_fukki();
    main.chudanFlg = 0;
    if (isIOS()) rt.application().systemIdleMode = "keepAwake";
    rt.stage().setFrameRate(main.fps);
    if (isIOS()) rt.application().audioPlaybackMode = "ambient";

    double lastAppData = hub.so.data["lastAppData"].toNumber();
    if (std::isnan(lastAppData)) lastAppData = 0;
    // A return from an ad, or one without a saved time, goes on where it was. With a limit of 600,
    // 599 seconds away resumes and 600 goes to the title; the early return then skips replaying
    // the sound that was just stopped.
    if (wasAd == 0 && lastAppData != 0 && static_cast<double>(wallSeconds()) - lastAppData >= limit) {
        if (ads.interAdMC) ads.interAdMC->clear();
        hub.soundMaster.stopBGM();
        hub.soundMaster.stopSEAll();
        ads._adStopAll();
        ads.zengamenCnt = 0;
        hub.sceneController.toScene(SceneClass::of<TitleScene>());
        return;
    }
    hub.soundMaster.rePlayBGM();
    hub.soundMaster.rePlaySEAll();
    hub.sceneController._active();
    // A pending count is used up by this one return, which ends here without resuming the ads.
    if (hub.sceneController.pushCnt > 0) {
        hub.sceneController.pushCnt = 0;
        return;
    }
    ads._adActiveAll();
    auto inter = ads.interAdMC;
    // Main's start-up turns this trigger off, so the block runs only if it has been switched on
    // since.
    if (!ads._is_disp_jishaZengamen() && wasAd != 1 && inter && inter->getChudanFukkiOn()) {
        inter->reactivateSlot();
        inter->_start();
    }
}

void MainShori::_exit(Main&) {
    runtime().application().exit(0);
}

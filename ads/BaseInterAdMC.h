#pragma once
// Base of the in-house interstitial clip: one in-house slot shown in a framed ad area above
// everything, with a close button and three triggers (scene changes, idle time, resumption) whose
// counters and switches live in the ad manager. Every start is refused while the ad manager's
// review check answers false, which it always does in this game.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class Main;
class AdManager;
class Ad;

class BaseInterAdMC : public platform::MovieClip {
  public:
    // Hidden and stopped from construction.
    BaseInterAdMC(Main& main, AdManager* adManager, std::string url);
    ~BaseInterAdMC() override;

    // Makes the slot on adArea's size and place, puts the clip on top of Main and starts the
    // per-frame handler. Call once the clip is owned by a shared_ptr.
    void _ini(std::shared_ptr<platform::DisplayObject> adArea,
              std::shared_ptr<platform::DisplayObject> closeButton);

    void setSceneChangeOn(bool on);
    bool getSceneChangeOn() const;
    // On: the idle-reset handlers go on Main at the next frame; off: the idle count is zeroed and
    // they come off at the next frame. Only the last switch before that frame counts.
    void setHouchiOn(bool on);
    bool getHouchiOn() const;
    void setChudanFukkiOn(bool on);
    bool getChudanFukkiOn() const;
    void setSceneChangeDispCnt(int n);
    void setSceneChangeDispSec(int s);
    void setHouchiDispSec(int s);
    // Counters back to zero and the last in-house interstitial time to now.
    void clear();
    void _tap(platform::Event& event);
    // Scene-change or resume trigger; false when refused.
    virtual bool _start();
    // Idle trigger; false when refused.
    virtual bool _start_houchi();
    void _stop();
    void _stop_and_ad_active();
    bool is_ad_conmplete() const;
    void interAdCntAdd();

    // The slot's reload test (scene-change pre-check) and its reactivation (resumption).
    void reloadSlot();
    void reactivateSlot();

    // The document object, whose start-up makes the clip before the services it calls exist: those
    // are tested where they are used.
    Main& main;
    AdManager* adManager;
    std::string url;
    std::shared_ptr<Ad> ad;
    std::shared_ptr<platform::DisplayObject> ad_dummyddd, close_btn_dd;
    int dispFlg = 0;
    int houtiDisp = 0;
    int change_flg = 1;
    bool first_flg = false;

  private:
    void onFrame();
    bool show(bool idle);
    void installIdleReset();
    void removeIdleReset();
    platform::Subscription frame_;
};

// Minimal version: completed by its own issue.
#pragma once
// The in-house interstitial clip: one in-house slot in a framed area above everything, with its
// triggers (scene changes, idle time, resumption) and counters kept in the ad manager. In this game
// every trigger is switched off at start, so it never shows.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

class Main;
class AdManager;
class Ad;

class InterAdMC : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "InterAdMC";

    InterAdMC(Main* main, AdManager* adManager, std::string url);
    std::string className() const override { return kClassName; }

    // Makes the slot and puts the clip, hidden and stopped, on top of Main.
    void _ini();

    void setSceneChangeOn(bool on);
    bool getSceneChangeOn() const;
    void setHouchiOn(bool on);
    bool getHouchiOn() const;
    void setChudanFukkiOn(bool on);
    bool getChudanFukkiOn() const;
    void setSceneChangeDispCnt(int n);
    void setSceneChangeDispSec(int s);
    void setHouchiDispSec(int s);
    // Counters back to zero and the last in-house interstitial time to now.
    void clear();
    void interAdCntAdd();
    bool _start() { return false; }
    void _stop();

    // The slot's reload test (scene-change pre-check) and its reactivation (resumption).
    void reloadSlot();
    void reactivateSlot();

    Main* main;
    AdManager* adManager;
    std::string url;
    std::shared_ptr<Ad> ad;
    int dispFlg = 0;
    int houtiDisp = 0;
};

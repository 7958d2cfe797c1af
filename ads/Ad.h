// Minimal version: completed by its own issue.
#pragma once
// One in-house ad slot of the maker's web pages. In this game no slot is ever started, so no page
// loads; the slot only answers the switches the ad manager walks over.
#include <memory>
#include <string>

#include "platform/display/EventDispatcher.h"

class Main;
class AdManager;

class Ad : public platform::EventDispatcher {
  public:
    static inline const std::string DISPLAY_OK = "DISPLAY_OK";
    static inline const std::string DISPLAY_NG = "DISPLAY_NG";
    static inline const std::string CLICK = "CLICK";

    // Throws std::invalid_argument for reload periods below 30 s.
    Ad(Main* main, AdManager* adManager, std::string url, int reloadSeconds, int width, int height);

    void _setOnlyDisplayFotter();
    void _set_position_old(double x, double y, double w, double h);
    void _start() { StartFlg = 1; }
    void _stop() { StartFlg = 0; }
    void _chudan() {}
    void _onActive() {}
    void _reload_sec_over() {}
    bool is_start() const { return StartFlg == 1 && compFlg == 1 && ngFlg == 0; }

    Main* main;
    AdManager* adManager;
    std::string adUrl;
    int ngFlg = 99;
    int compFlg = 0;
    int StartFlg = 0;
    int chudanFlg = 0;
    int adX = -1000, adY = -1000, adW = 0, adH = 0;
    int url_width, url_height;
    int reload_sec;
    int shurui = 0;
};

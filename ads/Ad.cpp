// Minimal version: completed by its own issue.
#include "ads/Ad.h"

#include <stdexcept>

#include "app/Main.h"

Ad::Ad(Main* main_, AdManager* adManager_, std::string url, int reloadSeconds, int width, int height)
    : main(main_), adManager(adManager_), adUrl(std::move(url)), url_width(width), url_height(height) {
    if (reloadSeconds < 30) throw std::invalid_argument("AD ERROR:リロード秒数は30秒以上にしてください");
    reload_sec = reloadSeconds / 10;
}

void Ad::_setOnlyDisplayFotter() {
    if (!main) return;
    _set_position_old(-(main->displayWidth - 640) / 2.0, 1120 + (main->displaynHeight - 1120) / 2.0 - 100,
                      main->displayWidth, 100);
}

void Ad::_set_position_old(double x, double y, double w, double h) {
    adX = static_cast<int>(x);
    adY = static_cast<int>(y);
    adW = static_cast<int>(w);
    adH = static_cast<int>(h);
}

#include "play/BaseStar.h"

#include <cmath>

#include "app/Main.h"
#include "app/MyUtil.h"
#include "app/Utility.h"

BaseStar::BaseStar() : hub_(Main::hub()) {
    visible = false;
    stop();
    // A key placed in the artwork gets its placement once it is in place: hide it again then.
    addFrameScript(1, [this] { visible = false; });
}

void BaseStar::_init(platform::Point end) {
    endPoint = end;
    chukeiPoint = {0, 0};
}

void BaseStar::_start(platform::Point start, int straight) {
    stat = STAT_FLYING;
    visible = true;
    x = start.x;
    y = start.y;
    startPoint = start;
    dis = disMax = platform::Point::distance(start, endPoint);
    if (straight != 0) {
        chukeiPoint = {(start.x + endPoint.x) / 2, (start.y + endPoint.y) / 2};
        return;
    }
    const double d_x = Utility::_abs2pt(start.x, endPoint.x);
    const double d_y = Utility::_abs2pt(start.y, endPoint.y);
    switch (MyUtil::xGetRandom(1, 100) % 3) {
        case 0:
            chukeiPoint = {start.x + MyUtil::xGetRandom(200, 300), d_y - 200};
            break;
        case 1:
            chukeiPoint = {start.x - MyUtil::xGetRandom(200, 400), d_y};
            break;
        default:
            chukeiPoint = {d_x, d_y};
            break;
    }
}

void BaseStar::_loop() {
    if (stat == STAT_PARKED) return;
    dis *= kDecay;
    // A launch from the end point itself has no distance to cover: it stands on the end point.
    const double t = disMax > 0 ? dis / disMax : 0;
    const double a = t * t, b = 2 * t * (1 - t), c = (1 - t) * (1 - t);
    x = a * startPoint.x + b * chukeiPoint.x + c * endPoint.x;
    y = a * startPoint.y + b * chukeiPoint.y + c * endPoint.y;
    if (static_cast<long long>(dis) == 0) stat = STAT_ARRIVED;
}

void BaseStar::_owari() {
    stat = STAT_PARKED;
    x = 3000;
    y = 3000;
    visible = false;
}

void BaseStar::_remove() {
    startPoint = chukeiPoint = endPoint = {};
}

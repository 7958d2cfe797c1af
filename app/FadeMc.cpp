#include "app/FadeMc.h"

#include <algorithm>

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "platform/display/Bitmap.h"

FadeMc::FadeMc(int index, double x_, double y_, double, double, int delay, int mode) : hub_(Main::hub()) {
    mouseEnabled = false;
    mouseChildren = false;
    auto data = hub_.bitmapDataMaster.getFadeBmp(index);
    fade_bmp = std::make_shared<platform::Bitmap>(data, true);
    fade_bmp->mouseEnabled = false;
    // Shown for one transition, moving most of it: drawn from its pixels, not from kept copies.
    fade_bmp->cachedCopies = false;
    addChild(fade_bmp);
    x = x_;
    y = y_;
    _update(x_, y_, delay, mode);
}

void FadeMc::_update(double, double, int delay, int mode, int index) {
    if (index > 0 && fade_bmp) fade_bmp->bitmapData = hub_.bitmapDataMaster.getFadeBmp(index);
    stat = 1;
    mode_flg = mode;
    visible = true;
    end_point = {x, y};
    if (mode == 0) {
        y -= kDistance;
        alpha = 0;
        // A new fall-in records its steps afresh, so the record never runs past its slots.
        move_cnt = 0;
        move_y.fill(0);
    } else {
        alpha = 1;
        end_point.y += kDistance;
    }
    anim_step = 0;
    anim_cnt = delay;
}

void FadeMc::_loop() {
    if (stat == 0) return;
    if (anim_step == 0) {
        --anim_cnt;
        if (anim_cnt < 0) anim_step = 1;
        return;
    }
    if (mode_flg == 0) {
        if (move_cnt + 1 >= kMoveSlots) {
            // No slot left for another step: the tile is as good as there.
            finish();
            return;
        }
        ++move_cnt;
        const double step = kStepFactor * (end_point.y - y);
        move_y[move_cnt] = step;
        y += step;
        alpha += kAlphaStep;
    } else if (move_cnt < 0) {
        y = end_point.y - 1;
    } else {
        y += move_y[std::min(move_cnt, kMoveSlots - 1)];
        --move_cnt;
    }
    if (y >= end_point.y - 1) finish();
}

void FadeMc::finish() {
    alpha = 1;
    if (mode_flg == 1) visible = false;
    y = end_point.y;
    stat = 0;
}

void FadeMc::_remove() {
    if (fade_bmp) {
        fade_bmp->bitmapData = nullptr;
        removeChild(fade_bmp);
        fade_bmp.reset();
    }
    move_y.fill(0);
    move_cnt = 0;
}

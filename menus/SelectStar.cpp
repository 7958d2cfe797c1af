/*
 * Keeps one bitmap child, made when absent, and swaps its picture data in place.
 */
#include "menus/SelectStar.h"

#include "app/BitmapDataMaster.h"
#include "app/Main.h"
#include "platform/display/Bitmap.h"

SelectStar::SelectStar() {
    removeChildren();
    mouseEnabled = false;
    mouseChildren = false;
    _change_star(EMPTY);
}

void SelectStar::_change_star(int n) {
    auto data = Main::hub().bitmapDataMaster.getNanidoStar(n);
    if (!star_) {
        star_ = std::make_shared<platform::Bitmap>(nullptr, true);
        addChild(star_);
    }
    star_->bitmapData = data;
    // Measured after the swap so the offset fits the new picture: width 40 gives x = -20.
    const auto r = star_->contentBounds();
    star_->x = -r.width / 2;
    star_->y = -r.height / 2;
    shown_ = n;
}

void SelectStar::_remove() {
    if (star_) {
        removeChild(star_);
        star_.reset();
    }
    // Neither EMPTY nor FILLED; a later _change_star makes a new bitmap.
    shown_ = 0;
}

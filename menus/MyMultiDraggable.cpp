/*
 * Adds bounds and settling after release to the base gesture. While touched, update() either
 * corrects the position at once or marks work in limitCheckFlg; end() sets touchEndFlg, which lets
 * play_loop() take up those marks. shiftFlg holds the motions in progress, with the same slide and
 * zoom bits. play_loop() needs calling once per frame, and the widget ignores touches and frames
 * until _start().
 */
#include "menus/MyMultiDraggable.h"

#include "platform/core/Log.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

MyMultiDraggable::MyMultiDraggable(std::shared_ptr<platform::Stage> stage)
    : MultiDraggable(std::move(stage)) {
    if (auto s = listeningStage()) s->multitouchInputMode = platform::Stage::MultitouchMode::TouchPoint;
}

void MyMultiDraggable::_initialize(const std::shared_ptr<platform::DisplayObject>& target,
                                   const platform::Rectangle& rect) {
    // Stored before the null check, so the bounds calculations have their rectangle even without a
    // target.
    OBJECT_RECT = rect;
    if (!target) return;
    if (platform::DisplayObjectContainer* parent = target->parentRaw()) {
        // The parent takes a shared pointer, and none exists while the constructor runs, so this
        // must be called after the widget has its owner.
        auto self = weak_from_this().lock();
        if (!self) {
            platform::log("MyMultiDraggable: _initialize needs a widget held by shared_ptr");
            return;
        }
        // Inserted at the target's index first, so the target's removal leaves the widget there.
        parent->addChildAt(self, parent->getChildIndex(target));
    }
    addChild(target);
}

void MyMultiDraggable::_stop() {
    // Leaves touchEndFlg and the pending marks alone, so an interrupted settling goes on after the
    // next _start().
    startFlg = 0;
    touchReset();
}

void MyMultiDraggable::moment_clear() {
    shiftx = 0;
    shifty = 0;
    // With no bits left, the next active play_loop() call finds nothing to do and ends the
    // settling.
    shiftFlg = 0;
    limitCheckFlg = 0;
}

void MyMultiDraggable::flgReset() {
    _is_zoom = false;
    _is_move = false;
}

void MyMultiDraggable::start(platform::Event& event) {
    if (startFlg != 1) return;
    MultiDraggable::start(event);
    // The settling pauses while touched; its pending marks stay.
    touchEndFlg = 0;
}

void MyMultiDraggable::update(platform::Event& event) {
    if (startFlg != 1 || !isHeld(event.touchPointID)) return;
    const bool pinch = _downQueue.size() >= 2;
    MultiDraggable::update(event);
    if (pinch) {
        // Needed only when a pinch can go past the settling limits, as with the defaults 2.5
        // against 2 and 0.6 against 0.8.
        if (SCALE_MAX != SCALE_MAX_OVER || SCALE_MIN != SCALE_MIN_OVER) limitCheckFlg |= kZoomBit;
        _is_zoom = true;
        // Shrinking can pull an edge inside the view, so it is corrected at once.
        if (scaleHenka < 0) fixIntoBounds();
        // A dropped pinch step leaves scaleHenka untouched; without this reset an earlier shrink
        // would be counted again.
        scaleHenka = 0;
    } else {
        if (!isOverMovingBoundAnimation)
            fixIntoBounds();
        else
            limitCheckFlg |= kSlideBit;
        _is_move = true;
    }
}

void MyMultiDraggable::end(platform::Event& event) {
    // The held check has to come before the base call, which empties _touches.
    if (startFlg != 1 || !isHeld(event.touchPointID)) return;
    MultiDraggable::end(event);
    touchEndFlg = 1;
}

void MyMultiDraggable::_remove() {
    detachStage();
    _downQueue.clear();
    _touches.clear();
    _downMatrix = {};
    pts = {};
}

double MyMultiDraggable::getSlideX() const {
    double left = x + OBJECT_RECT.left() * scaleX;
    double right = x + OBJECT_RECT.right() * scaleX;
    // In the default view, 880 wide, a picture 1000 wide with its left edge at -300 ends at 700
    // and needs +60; one 400 wide at -200 needs +80.
    if (OBJECT_RECT.width * scaleX > MAX_X - MIN_X) {
        // Wider than the view: it must cover it.
        if (right < MAX_X) return MAX_X - right;
        if (left > MIN_X) return MIN_X - left;
    } else {
        if (left < MIN_X) return MIN_X - left;
        if (right > MAX_X) return MAX_X - right;
    }
    return 0;
}

double MyMultiDraggable::getSlideY() const {
    double top = y + OBJECT_RECT.top() * scaleY;
    double bottom = y + OBJECT_RECT.bottom() * scaleY;
    // The same rule for height: 1500 tall with its top at -400 ends at 1100, short of 1220, so the
    // slide is +120.
    if (OBJECT_RECT.height * scaleY > MAX_Y - MIN_Y) {
        if (bottom < MAX_Y) return MAX_Y - bottom;
        if (top > MIN_Y) return MIN_Y - top;
    } else {
        if (top < MIN_Y) return MIN_Y - top;
        if (bottom > MAX_Y) return MAX_Y - bottom;
    }
    return 0;
}

void MyMultiDraggable::fixIntoBounds() {
    double dx = getSlideX();
    double dy = getSlideY();
    x += dx;
    y += dy;
    // The position has just been corrected, so a waiting slide check has nothing left to do.
    limitCheckFlg &= ~kSlideBit;
}

void MyMultiDraggable::scaleAboutSettlePoint(double s) {
    platform::Point pivot = toParentSpace(kSettlePoint);
    // Taken with the old scale, before the fields change. With pivot x 320, x 0 and scale 2.5 the
    // local x is 128; at scale 2.25 the new x is 320 - 288 = 32.
    platform::Point local = transformMatrix().inverted().transformPoint(pivot);
    scaleX = s;
    scaleY = s;
    x = pivot.x - s * local.x;
    y = pivot.y - s * local.y;
}

void MyMultiDraggable::play_loop() {
    if (startFlg != 1 || touchEndFlg != 1) return;

    // Runs before the checks below, so a slide set up in this call makes its first step in the
    // next one.
    if (shiftFlg & kSlideBit) {
        ++shiftCnt;
        x += shiftx;
        y += shifty;
        if (shiftCnt >= kSlideFrames) {
            shiftFlg &= ~kSlideBit;
            shiftx = 0;
            shifty = 0;
        }
    }

    if (limitCheckFlg & kZoomBit) {
        // A new scale moves the edges, so each zoom frame asks for a fresh bounds check.
        limitCheckFlg |= kSlideBit;
        const double s = scale();
        const double rate = DEFAULT_SPEED * SCALE_SPEED * 2;
        if (s > SCALE_MAX) {
            _is_zoom = true;
            shiftFlg |= kZoomBit;
            // At the default rate of 0.1, a scale of 2.5 goes to 2.25, 2.025 and then 2, where the
            // limit stops it.
            double next = s * (1 - rate);
            if (next < SCALE_MAX) {
                next = SCALE_MAX;
                limitCheckFlg &= ~kZoomBit;
                shiftFlg &= ~kZoomBit;
            }
            scaleAboutSettlePoint(next);
        } else if (s < SCALE_MIN) {
            _is_zoom = true;
            shiftFlg |= kZoomBit;
            // From 0.6 the steps are 0.66, 0.726, 0.7986 and then 0.8.
            double next = s * (1 + rate);
            if (next > SCALE_MIN) {
                next = SCALE_MIN;
                limitCheckFlg &= ~kZoomBit;
                shiftFlg &= ~kZoomBit;
            }
            scaleAboutSettlePoint(next);
        } else {
            limitCheckFlg &= ~kZoomBit;
            shiftFlg &= ~kZoomBit;
        }
    }

    if (limitCheckFlg & kSlideBit) {
        limitCheckFlg &= ~kSlideBit;
        const double dx = getSlideX();
        const double dy = getSlideY();
        if (dx == 0 && dy == 0) {
            shiftFlg &= ~kSlideBit;
            shiftx = 0;
            shifty = 0;
            return;
        }
        _is_move = true;
        // Equal steps from the present position: 60 to go makes 12 per frame. While the scale
        // still settles, the steps and the count start afresh each frame.
        shiftx = dx / kSlideFrames;
        shifty = dy / kSlideFrames;
        shiftFlg |= kSlideBit;
        shiftCnt = 0;
    }

    // Settling ends only when neither a slide nor a zoom is in progress.
    if (shiftFlg == 0) touchEndFlg = 0;
}

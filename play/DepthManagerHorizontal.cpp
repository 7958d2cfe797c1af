#include "play/DepthManagerHorizontal.h"

#include <algorithm>

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "play/MyScroll.h"

DepthManagerHorizontal::DepthManagerHorizontal(MyScroll* scroller, Object bar, Object track,
                                               std::shared_ptr<MyClickManager> clicks)
    : DepthManager(scroller, std::move(bar), std::move(track), std::move(clicks)) {
    if (depthEventArea && myBar) {
        auto b = depthEventArea->getBounds(depthEventArea->parentRaw());
        double half = myBar->width() / 2;
        MIN_X = b.left() + half;
        MAX_X = b.right() - half;
        DISTANCE = MAX_X - MIN_X;
    }
}

void DepthManagerHorizontal::_barMove(platform::Event& event) {
    if (!myMonitor || !myBar || !myMonitor->startFlg) return;
    // The touch in the marker's own parent space, as the vertical meter takes it. The touch's stage
    // x unconverted would put the marker off the finger by its parent's offset; in the play scene
    // the meter's parent stands at the origin, where both agree.
    platform::Point p{event.stageX, event.stageY};
    if (auto* space = myBar->parentRaw()) p = space->globalToLocal(p);
    myBar->x = p.x;
    checkLimit();
    if (DISTANCE > 0) myMonitor->OrderDepth((MAX_X - myBar->x) / DISTANCE);
}

void DepthManagerHorizontal::synchroDepth(double f) {
    if (!myBar || !myMonitor || !myMonitor->startFlg || f == memento) return;
    memento = f;
    myBar->x = MAX_X - DISTANCE * f;
    checkLimit();
}

void DepthManagerHorizontal::checkLimit() {
    if (myBar) myBar->x = std::clamp(myBar->x, std::min(MIN_X, MAX_X), std::max(MIN_X, MAX_X));
}

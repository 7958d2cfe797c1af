/*
 * Ties a marker on a track to a scroller's position fraction, in both directions. Arrow taps and
 * track drags go out through the scroller's OrderDepth, while synchroDepth takes a fraction in and
 * places the marker. The limits worked out in the constructor are the scale for both ways.
 */
#include "play/DepthManager.h"

#include <algorithm>

#include "app/MyClickManager.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "play/MyScroll.h"

DepthManager::DepthManager(MyScroll* scroller, Object bar, Object track,
                           std::shared_ptr<MyClickManager> clicks)
    : myMonitor(scroller),
      myBar(std::move(bar)),
      depthEventArea(std::move(track)),
      clicks_(std::move(clicks)) {
    // Half a marker is kept free at each end. A track from 100 to 500 with a marker 40 high gives
    // limits 120 and 480 and a DISTANCE of 360; the fraction 0.25 then puts the marker at 480 - 90
    // = 390.
    if (depthEventArea && myBar) {
        auto b = depthEventArea->getBounds(depthEventArea->parentRaw());
        double half = myBar->height() / 2;
        MIN_Y = b.top() + half;
        MAX_Y = b.bottom() - half;
        DISTANCE = MAX_Y - MIN_Y;
    }
    if (myBar) myBar->ignoreTouches();
    if (depthEventArea && clicks_) {
        std::weak_ptr<int> life = life_;
        clicks_->addEventListenerMove(depthEventArea, [this, life](platform::Event& e) {
            if (life.lock()) _barMove(e);
        });
    }
}

DepthManager::~DepthManager() {
    _remove();
}

void DepthManager::addUpDownBtn(const Object& upButton, const Object& downButton) {
    if (!clicks_ || !life_) return;
    myUEbtn = upButton;
    mySHITAbtn = downButton;
    std::weak_ptr<int> life = life_;
    if (myUEbtn) {
        clicks_->addEventListener(myUEbtn, [this, life](platform::Event& e) {
            if (life.lock()) _scrollUp(e);
        });
        clicks_->setDownMeido(myUEbtn, 0);
    }
    if (mySHITAbtn) {
        clicks_->addEventListener(mySHITAbtn, [this, life](platform::Event& e) {
            if (life.lock()) _scrollDown(e);
        });
        clicks_->setDownMeido(mySHITAbtn, 0);
    }
}

void DepthManager::step(double delta) {
    // Contents that fit inside the view have no travel: the arrows have nothing to step.
    if (!myMonitor || myMonitor->DISTANCE == 0) return;
    // From 0.98 a step up gives 1.03, which is held at 1.
    myMonitor->OrderDepth(std::clamp(myMonitor->getNowPercent() + delta, 0.0, 1.0));
}

void DepthManager::_scrollUp(platform::Event&) {
    step(0.05);
}

void DepthManager::_scrollDown(platform::Event&) {
    step(-0.05);
}

void DepthManager::_barMove(platform::Event& event) {
    if (!myMonitor || !myBar) return;
    platform::Point p{event.stageX, event.stageY};
    if (event.target)
        if (auto* space = event.target->parentRaw()) p = space->globalToLocal(p);
    myBar->y = p.y;
    checkLimit();
    // A track no longer than the marker gives no travel to map.
    if (DISTANCE > 0) myMonitor->OrderDepth((MAX_Y - myBar->y) / DISTANCE);
}

void DepthManager::synchroDepth(double f) {
    if (!myBar || f == memento) return;
    memento = f;
    myBar->y = MAX_Y - DISTANCE * f;
    checkLimit();
}

void DepthManager::checkLimit() {
    // A track shorter than the marker makes MIN_Y the larger limit, and std::clamp is undefined
    // when its low bound exceeds its high one; hence the min and max.
    if (myBar) myBar->y = std::clamp(myBar->y, std::min(MIN_Y, MAX_Y), std::max(MIN_Y, MAX_Y));
}

void DepthManager::_remove() {
    life_.reset();
    // The destructor calls this again after an explicit _remove; clicks_ is empty by then, so the
    // handlers are dropped once.
    if (clicks_) {
        if (myUEbtn) clicks_->removeEventListener(myUEbtn);
        if (mySHITAbtn) clicks_->removeEventListener(mySHITAbtn);
        if (depthEventArea) clicks_->removeEventListener(depthEventArea);
    }
    clicks_.reset();
    myMonitor = nullptr;
    myBar.reset();
    myUEbtn.reset();
    mySHITAbtn.reset();
    depthEventArea.reset();
}

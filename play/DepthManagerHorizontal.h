#pragma once
// The meter of the horizontal scroller: the marker travels along the track on x, at the track's
// left end for the fraction 1.
#include "play/DepthManager.h"

class DepthManagerHorizontal : public DepthManager {
  public:
    DepthManagerHorizontal(MyScroll* scroller, Object bar, Object track,
                           std::shared_ptr<MyClickManager> clicks);

    void _barMove(platform::Event& event) override;
    void synchroDepth(double f) override;
    void checkLimit() override;

    double MIN_X = 0, MAX_X = 0;
};

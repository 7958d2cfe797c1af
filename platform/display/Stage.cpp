/*
 * Starts the visible area as the design area and bounds the frame rate.
 */
#include "platform/display/Stage.h"

#include <cmath>

namespace platform {

Stage::Stage(double designWidth, double designHeight)
    : width_(designWidth), height_(designHeight), visibleArea_{0, 0, designWidth, designHeight} {}

void Stage::setFrameRate(double fps) {
    // NaN needs its own test: fmin would turn it into 1000.
    if (std::isnan(fps) || fps < 0) fps = 0;
    frameRate_ = std::fmin(fps, 1000.0);
}

}  // namespace platform

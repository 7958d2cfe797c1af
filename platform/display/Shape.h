/*
 * Answers bounds and hit tests from the recorded drawing, so changing graphics changes the
 * object's extent and its hit area together.
 */
#pragma once
#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A leaf drawn from code.
class Shape : public DisplayObject {
public:
    std::string className() const override { return "Shape"; }
    Graphics graphics;
    Rectangle contentBounds() const override { return graphics.bounds(); }
    bool hitTestContent(double lx, double ly) const override { return graphics.hitTest(lx, ly); }
};

}  // namespace platform

#pragma once
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

// A container with its own code drawing beneath its children.
class Sprite : public DisplayObjectContainer {
public:
    std::string className() const override { return "Sprite"; }
    Graphics graphics;
    Rectangle contentBounds() const override { return graphics.bounds(); }
    bool hitTestContent(double lx, double ly) const override { return graphics.hitTest(lx, ly); }
};

}  // namespace platform

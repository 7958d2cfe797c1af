#pragma once
#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/display/Drawing.h"

namespace platform {

// A leaf showing a shared vector Drawing.
class DrawingView : public DisplayObject {
  public:
    explicit DrawingView(std::shared_ptr<const Drawing> d = nullptr) : drawing(std::move(d)) {}
    std::string className() const override { return "DrawingView"; }
    std::shared_ptr<const Drawing> drawing;
    // Still, opaque content of flat colours (a scene's backdrop): kept as runs of equal pixels
    // rather than as a raster, a small part of its memory (RunCache), when its drawing may be drawn
    // on several threads at once and it is shown unturned, at full alpha, without a colour transform.
    bool backdrop = false;
    Rectangle contentBounds() const override { return drawing ? drawing->bounds() : Rectangle{}; }
    bool hitTestContent(double lx, double ly) const override { return drawing && drawing->hitTest(lx, ly); }
};

}  // namespace platform

#pragma once
#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace platform {

// Shows a shared BitmapData with its top-left corner at the origin. Hit by its rectangle.
class Bitmap : public DisplayObject {
  public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing_ = false)
        : bitmapData(std::move(data)), smoothing(smoothing_) {}
    std::string className() const override { return "Bitmap"; }

    std::shared_ptr<BitmapData> bitmapData;
    bool smoothing = false;
    // Whether the renderer may keep a resampled copy of it from one render to the next (see
    // RasterCache). Off for a bitmap shown briefly and mostly moving (a transition's tiles): its
    // copies would serve a few renders while holding several times its own pixels.
    bool cachedCopies = true;

    Rectangle contentBounds() const override {
        return bitmapData && !bitmapData->disposed() ? bitmapData->rect() : Rectangle{};
    }
    bool hitTestContent(double lx, double ly) const override { return contentBounds().contains(lx, ly); }
};

}  // namespace platform

#pragma once
#include <string>

#include "platform/display/DisplayObjectContainer.h"

namespace platform {

// The root of the display list. Its coordinates are design coordinates (640 x 1120 by default);
// the backend maps them to device pixels with show-all scaling, and the part of the screen beyond
// the design area stays visible (negative coordinates and coordinates past the design size).
class Stage : public DisplayObjectContainer {
public:
    Stage(double designWidth = 640, double designHeight = 1120);
    std::string className() const override { return "Stage"; }

    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }

    // Frames per second; 0 stops the frame steps (timers and queued input go on). Negative values
    // and NaN read back as 0; rates above 1000 are clamped to 1000.
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);

    // Recorded settings (the renderer always antialiases; scale mode is always show-all).
    std::string quality = "high";
    std::string scaleMode = "showAll";
    enum class MultitouchMode { None, TouchPoint, Gesture };
    MultitouchMode multitouchInputMode = MultitouchMode::None;

    // Device rectangle (in design coordinates) that the screen shows: the design area grown to the
    // screen's ratio and centred. Set by the backend.
    Rectangle visibleArea() const { return visibleArea_; }
    void setVisibleArea(const Rectangle& r) { visibleArea_ = r; }

    // Current pointer position in stage coordinates.
    double mouseX = 0, mouseY = 0;

private:
    double width_, height_;
    double frameRate_ = 30;
    Rectangle visibleArea_;
};

}  // namespace platform

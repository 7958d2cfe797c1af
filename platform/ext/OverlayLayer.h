#pragma once
#include <memory>

#include "platform/display/Rectangle.h"

namespace platform {
class Sprite;
class Stage;
}  // namespace platform

namespace platform::ext {

// The layer the simulated SDKs draw in (banner, interstitial, rewarded video, native ad): one Sprite,
// named "sdkOverlay", kept as the topmost child of the current runtime's stage. It is made on first
// use (the first ad shown makes it); once attached, a step-1 poller puts it back on top whenever
// something else was added above it. main.cpp may call OverlayLayer::attach() right after adding the
// game's document to the stage, so that the layer exists from the first frame.
class OverlayLayer {
  public:
    // The layer of the current runtime's stage, made and added on top when missing; null without a
    // runtime.
    static std::shared_ptr<Sprite> attach();
    // The layer of this stage, made and added on top when missing.
    static std::shared_ptr<Sprite> attach(const std::shared_ptr<Stage>& stage);
    // Puts the layer back on top of its stage.
    static void raise();
    // True while something is drawn in the layer (an ad is up). The window keeps drawing frames
    // while this holds, also at frame rate 0 (full-screen ads of the device-like mode).
    static bool active();

    // The part of the stage the device screen shows (design coordinates): the design area grown to
    // the screen's ratio (show-all), as the device facts give the screen.
    static Rectangle visibleArea();
    // What a full-screen piece must cover: the visible area joined with the stage's own visible area
    // (the window's, which may have another ratio).
    static Rectangle coverArea();
    // Device screen pixels (as the device facts give the screen) to stage coordinates.
    static Rectangle pixelsToStage(const Rectangle& pixels);
    // One density-independent point in stage units (the screen is 360 points wide).
    static double point();
};

}  // namespace platform::ext

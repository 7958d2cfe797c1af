#pragma once
// A pooled effect clip of the play scene: played from frame 1 at a point, and free again once it
// rests on its last frame, whose script stops it, hides it and parks it off-screen. The scene makes
// each pool once and reuses its clips.
#include "platform/display/MovieClip.h"

class EffectClip : public platform::MovieClip {
  public:
    static constexpr double kParkX = 4000, kParkY = 4000;

    EffectClip();

    // Free to be played: resting on the last frame.
    bool isFree() const { return currentFrame() == totalFrames(); }
    // Shows the effect at (px, py) and plays it from frame 1.
    void playAt(double px, double py);
};

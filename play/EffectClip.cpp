/*
 * Starts and parks a reusable effect clip, whose last frame doubles as its free mark.
 */
#include "play/EffectClip.h"

EffectClip::EffectClip() {
    addFrameScript(totalFrames(), [this] {
        stop();
        visible = false;
        x = kParkX;
        y = kParkY;
    });
}

void EffectClip::playAt(double px, double py) {
    x = px;
    y = py;
    visible = true;
    gotoAndPlay(1);
}

#pragma once
// The pick-up effect, played at the touch-down point when a part is taken from the tray. The play scene keeps
// a pool of ten; a copy is free while it rests on its last frame, whose script stops it, hides it and parks
// it off-screen.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

namespace platform {
class Library;
}

class RunnerTori : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "RunnerTori";
    static constexpr int kLastFrame = 14;
    static constexpr double kParkX = 4000, kParkY = 4000;

    static void bindSymbols(platform::Library& library);
    // An instance from the document object's library (made without artwork when there is none).
    static std::shared_ptr<RunnerTori> create();

    RunnerTori();
    std::string className() const override { return kClassName; }

    // Free to be played: resting on the last frame.
    bool isFree() const { return currentFrame() == totalFrames(); }
    // Shows the effect at (px, py) and plays it from frame 1.
    void playAt(double px, double py);
};

#pragma once
// The placement clip: after a first clear, the finished object drops into its place in the house
// plan. 71 frames; frame 1 is the waiting picture, 34 the landing ("SE_KOTON"), 71 the end (it
// stops, hides itself and parks at x 3000). The owner shows it at scale 2 centred on the screen.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

namespace platform {
class Bitmap;
}

class HaitiAnime : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "HaitiAnime";
    static constexpr int kLandingFrame = 34, kLastFrame = 71;
    static constexpr double kParkedX = 3000;

    // Binds the class to its library symbol and makes one (without artwork when it is missing).
    static std::shared_ptr<HaitiAnime> create();

    // Rests on frame 1.
    HaitiAnime();
    std::string className() const override { return kClassName; }

    // Shows the floor of the stage's room (rooms 8 to 11 upstairs), brings the stage's marker
    // iti_<w>_<s> to the clip's origin and puts the finished object's image standing on it.
    void _move_naiso(int world, int stage);
    // stat 1, plays from frame 1.
    void _start();
    // stat 0.
    void _owari() { stat = 0; }
    int _is_stat() const { return stat; }
    // Takes the object image out of anim_mc.
    void _remove();

    int stat = 0;
    std::shared_ptr<platform::MovieClip> anim_mc, madori_mc, naiso_mc, obiMC;

  private:
    std::shared_ptr<platform::Bitmap> object_;
};

#pragma once
// One stage in the house view, standing at its marker in the house drawing: the closed box of a
// locked stage, the open box of an unlocked one, the finished object of a cleared one. A tap makes
// a box shake with a sound, and a finished object play its finish animation with its own sound
// before it shows its still image again. The house view steps it with _loop() once per frame.
#include <array>
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"

namespace platform {
class Bitmap;
class Library;
}  // namespace platform

class HirakuHako : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "HirakuHako";
    static constexpr int kCleared = 3;   // stage state of a cleared stage
    static constexpr int kLocked = 100;  // stage state of a locked stage
    static constexpr double kBoxScale = 0.25;
    static constexpr int kShakeSteps = 9;
    static constexpr std::array<double, 10> MOVE_YURE_X = {0, 0, 1.25, 2.55, 1.25, 0, -1.25, -2.55, -1.25, 0};
    static constexpr std::array<double, 10> MOVE_YURE_Y = {0, 0, 1.85, 3.75, 1.85, 0, -1.85, -3.75, -1.85, 0};

    // Binds the class to its library symbol (once; later calls change nothing), so that the house
    // clip's markers are built as HirakuHako.
    static void bindSymbols(platform::Library& library);

    HirakuHako() = default;
    std::string className() const override { return kClassName; }

    // Shows the image of the stage state: the closed box (100), the open box (0, 1, 2) or the
    // finished object (3), replacing whatever the marker held.
    void _init(int world, int stage, int state);
    // The house-view image (view_<w>_<s>_<n>) that _init shows for a stage state: 1 closed box,
    // 2 open box, 3 finished object, 0 none.
    static int imageOf(int state);
    // The tap reaction: a box shakes; a finished object plays its finish clip (once at a time).
    void _start();
    // One frame of the shake or of the finish clip.
    void _loop();
    // True while the finish clip is there or the box shakes.
    bool _is_anim() const { return anim_mc != nullptr || yure_anim == 1; }
    // Removes the finish clip and the image.
    void _remove();

    int my_world = 0, my_stage = 0, my_clear = 0;
    int no = 0;  // stage number, set by the house view
    std::shared_ptr<platform::Bitmap> hakoBmp;
    double anim_scale = 0;
    std::shared_ptr<platform::MovieClip> anim_mc;
    platform::Point def_p;
    int yure_anim = 0;
    int yure_stat = 0;

  private:
    void setTouchable(bool on);
};

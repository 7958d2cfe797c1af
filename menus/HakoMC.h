#pragma once
// A stage box on the selection panels (and in the unlock pop-up): the box image of the stage's
// state bottom-centred in `hako_mc` (the tap area), the padlock of the unlock kind while locked, the
// NEW mark of a stage never entered and the mark of a cleared one. When its panel comes in, the box
// bounces in over eleven steps (drop, squash towards its base, settle), stepped by its owner.
#include <array>
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

namespace platform {
class Bitmap;
}

class HakoMC : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "HakoMC";
    static constexpr int kSteps = 11;
    // Stage states (clear_data).
    static constexpr int STATE_NEW = 0, STATE_CLEARED = 3, STATE_LOCKED = 100;
    // stat values.
    static constexpr int STAT_REST = 0, STAT_BOUNCING = 1, STAT_DONE = 2;
    // Per bounce step 1..11 (index 0 unused): y offset from the box's place, alpha, vertical scale.
    static constexpr std::array<double, kSteps + 1> MOVE_Y = {0,   -34, -29.75, -25.5, -12.75, 0,
                                                              4.5, -3,  -1.5,   0,     0,      0};
    static constexpr std::array<double, kSteps + 1> MOVE_ALPHA = {0, 0.47, 0.53, 0.6, 0.8, 1,
                                                                  1, 1,    1,    1,   1,   1};
    static constexpr std::array<double, kSteps + 1> MOVE_SCALEY = {0,    1,    1,     1, 1, 1,
                                                                   0.92, 1.05, 1.025, 1, 1, 1};

    HakoMC();
    std::string className() const override { return kClassName; }

    // Shows the stage in `state`: the locked box with the padlock of its unlock kind (stage table
    // column 7) for 100, else the unlocked box, with NEW for 0 and the cleared mark for 3.
    void _init(int world, int stage, int state);
    // Starts the bounce: stat 1, step 0, shown.
    void _start();
    // Back to rest, hidden (until its bounce starts).
    void _reset();
    // One bounce step (nothing at rest); stat 2 once the last step is shown.
    void _loop();
    int _is_stat() const { return stat; }
    // Drops the images and the padlock holder.
    void _remove();

    int stat = STAT_REST;
    int kobetu_move = 0;
    int my_world = 0;
    int my_stage = 0;
    // The y of each bounce step: the box's place plus MOVE_Y.
    std::array<double, kSteps + 1> move_y{};

    std::shared_ptr<platform::MovieClip> hako_mc, kagi_mc;
    std::shared_ptr<platform::DisplayObject> new_mc, clear_mc;

  private:
    void showBox(int world, int stage, int n);
    // The bounce targets are taken from where the box stands the first time they are needed: the
    // timeline places an instance only after constructing it.
    void recordPlace();

    std::shared_ptr<platform::Bitmap> box_, lock_;
    bool placed_ = false;
};

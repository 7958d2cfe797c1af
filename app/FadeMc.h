#pragma once
// One tile of the scene transition: a bitmap view of its cut of the snapshot that waits its delay
// and then falls into place from 1320 pixels above (enter), or falls away 1320 pixels downwards,
// replaying the steps of its fall-in in reverse so that it starts slowly and speeds up (leave).
// Takes no touches, itself or in its children.
#include <array>
#include <memory>
#include <string>

#include "app/Main.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"
namespace platform {
class Bitmap;
}

class FadeMc : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "FadeMc";
    static constexpr double kDistance = 1320;  // the fall, in pixels
    static constexpr double kStepFactor = 0.4;
    static constexpr double kAlphaStep = 0.1;
    static constexpr int kMoveSlots = 30;

    // A tile showing tile bitmap `index` at (x, y), armed with its delay (frames) and mode (0 enter,
    // 1 leave). The fourth and fifth arguments are not used.
    FadeMc(int index, double x, double y, double unusedW, double unusedH, int delay, int mode);
    std::string className() const override { return kClassName; }

    // Arms the tile again: points its view at tile bitmap `index` (when above 0), takes its current
    // position as the place to reach (enter: moves it 1320 up, transparent) or to leave from
    // (leave: the place to reach is 1320 below), and waits `delay` frames.
    void _update(double unusedX, double unusedY, int delay, int mode, int index = -1);
    // One frame of the tile.
    void _loop();
    int _is_stat() const { return stat; }
    // Drops the bitmap view and the step record.
    void _remove();

    int stat = 0;
    std::shared_ptr<platform::Bitmap> fade_bmp;
    int anim_step = 0;
    int anim_cnt = 0;
    platform::Point end_point;
    int mode_flg = 0;
    int move_cnt = 0;
    std::array<double, kMoveSlots> move_y{};

  private:
    void finish();

    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
};

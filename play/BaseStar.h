#pragma once
// A flying icon: travels from a start point to an end point on a quadratic curve whose remaining
// distance shrinks by 15 % per frame, and reports its arrival once less than a pixel is left.
#include <memory>
#include <string>

#include "app/Main.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"

class BaseStar : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "BaseStar";
    static constexpr double kDecay = 0.85;
    // stat values.
    static constexpr int STAT_PARKED = 0, STAT_FLYING = 1, STAT_ARRIVED = 2;

    // Hidden, resting on frame 1.
    BaseStar();
    std::string className() const override { return kClassName; }

    // Stores the end point; the control point starts at (0, 0).
    void _init(platform::Point endPoint);
    // Launches from startPoint: a straight path when `straight` is not 0, else one of three curves
    // chosen at random.
    void _start(platform::Point startPoint, int straight = 0);
    // One frame of flight (nothing while parked).
    void _loop();
    // Parks it: state 0, at (3000, 3000), hidden.
    void _owari();
    int _is_stat() const { return stat; }
    // Forgets the points.
    virtual void _remove();

    int stat = STAT_PARKED;
    platform::Point startPoint;
    platform::Point chukeiPoint;
    platform::Point endPoint;
    double dis = 0;
    double disMax = 0;

  protected:
    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
};

#pragma once
// The part under the finger or in flight: a clip showing the part's image centred on its origin,
// with a soft drop shadow while it is held or flies back. The play scene keeps five of them, made
// once and parked off-screen while idle.
//
// A flight runs from the current position to an end point along a quadratic curve whose control
// point is the midpoint (a straight line): each step keeps a share of the remaining length and the
// flight arrives when less than one pixel is left.
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"

namespace platform {
class Bitmap;
class Library;
}  // namespace platform

class CatchParts : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "CatchParts";
    // The states.
    static constexpr int kIdle = 0, kHeld = 1, kReturning = 2, kUniting = 3;

    static void bindSymbols(platform::Library& library);
    // An instance from the document object's library (made without artwork when there is none).
    static std::shared_ptr<CatchParts> create();

    // Shows the image of part 1 of stage 1_1 as a placeholder.
    CatchParts();
    std::string className() const override { return kClassName; }

    // Held by the finger: part `part` of the stage, showing part `reuse`'s image when above 0.
    void _start(int world, int stage, int part, int reuse);
    // Flies into slot `slot` at `point`.
    void _union(platform::Point point, int slot);
    // Flies back to the tray at `point`; out_flg is left as it is.
    void _return(platform::Point point);
    void _return_catch() { stat = kHeld; }
    // Idle: hidden and parked at (px, py).
    void park(double px, double py);
    void _remove();
    int _my_no() const { return my_no; }

    // One flight step keeping `share` of the remaining length; true when the flight has arrived
    // (less than one pixel was left). A flight of zero length arrives in its first step.
    bool flightStep(double share);
    // Height of the part's image in design pixels (0 without one).
    double imageHeight() const;

    int stat = kIdle;
    int my_no = 0;
    int parts_no = 0;
    int union_no = 0;
    int out_flg = 0;
    double dis = 0, disMax = 0;
    platform::Point startPoint, chukeiPoint, endPoint;
    std::shared_ptr<platform::Bitmap> partsBmp;

  private:
    void setImage(int world, int stage, int part);
    void startFlight(platform::Point point);
    void showShadow();

    std::shared_ptr<platform::Bitmap> shadow_;
};

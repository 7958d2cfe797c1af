#pragma once
#include <vector>

#include "platform/display/Point.h"

namespace platform {

class Runtime;

// Turns touches into queued input for a runtime, as a phone delivers them: touch points (begin,
// move, end with an id) while the stage's touch-point mode is on, and the pointer events that the
// primary touch drives (press, move, release). Moves and ends go only to touches that have begun;
// a begin for a touch that is down already is taken as a move. Positions are design coordinates.
// The mode is read when the input is delivered (step 1), not when it is queued.
class TouchInput {
  public:
    enum class Phase { Begin, Move, End };

    explicit TouchInput(Runtime& runtime) : runtime_(runtime) {}

    // `drivesPointer`: the primary touch also gives pointer events (synthetic extra touches don't).
    void touch(Phase phase, int id, double x, double y, bool primary, bool drivesPointer);
    // A pointer move with no touch down (a hovering mouse).
    void hover(double x, double y);
    // The pointer leaves the window: every touch ends where it was last (touch events only: no
    // release), then the pointer leaves (roll-outs and the stage's MOUSE_LEAVE).
    void leave();

    bool isDown(int id) const;
    bool anyDown() const { return !down_.empty(); }

  private:
    struct Down {
        int id;
        Point at;
        bool primary;
    };
    Runtime& runtime_;
    std::vector<Down> down_;
};

}  // namespace platform

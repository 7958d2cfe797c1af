/*
 * Drives a runtime by virtual time kept in doubles. now_ is the exact time and lastFrame_ the
 * latest point of the frame grid; the integer clock follows them through syncClock(). Moves first
 * take in outside clock changes with catchUp(), then shift the doubles, then sync, so that a tick
 * already reads the new time.
 */
#include "platform/backend/headless/FrameStepper.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "platform/app/Runtime.h"

namespace platform {
namespace {

// Refuses a move of `ms` from `now` past the stepper's range (before anything moves).
void checkRange(double now, double ms) {
    // The negated comparison refuses NaN as well.
    if (!(ms <= FrameStepper::kMaxMillis - now))
        throw std::out_of_range("the virtual clock cannot move past 2^53 ms since start");
}

VirtualClock& requireVirtualClock(Runtime& runtime) {
    VirtualClock* c = runtime.virtualClock();
    if (c == nullptr) throw std::invalid_argument("FrameStepper needs a runtime with a VirtualClock");
    return *c;
}

}  // namespace

FrameStepper::FrameStepper(Runtime& runtime)
    : runtime_(runtime),
      clock_(requireVirtualClock(runtime)),
      now_(static_cast<double>(clock_.millisSinceStart())),
      lastFrame_(now_) {}

double FrameStepper::frameInterval() const {
    double fps = runtime_.stage().frameRate();
    return fps > 0 ? 1000.0 / fps : 1000.0 / 30.0;
}

void FrameStepper::syncClock() {
    // The small epsilon keeps 30 frames of 1000/30 ms at exactly 1000 ms despite rounding.
    auto target = static_cast<std::int64_t>(std::floor(now_ + 1e-7));
    std::int64_t diff = target - clock_.millisSinceStart();
    if (diff > 0) clock_.advance(diff);
}

void FrameStepper::catchUp() {
    // Someone moved the clock directly (a test): take it as a jump.
    auto reading = static_cast<double>(clock_.millisSinceStart());
    // syncClock() leaves the clock at this floor, so a reading at least 1 above it came from
    // outside. lastFrame_ moves by the same amount, which keeps the distance to the next frame.
    if (reading >= std::floor(now_ + 1e-7) + 1) {
        lastFrame_ += reading - now_;
        now_ = reading;
    }
}

void FrameStepper::frame() {
    catchUp();
    lastFrame_ += frameInterval();
    // A raised frame rate can put the next point behind now_: after runFor(20) from 0 at 30 fps, a
    // change to 100 fps gives 10, and the frame runs at 20 instead.
    if (lastFrame_ < now_) lastFrame_ = now_;
    now_ = lastFrame_;
    syncClock();
    ++framesRun_;
    auto start = std::chrono::steady_clock::now();
    if (runtime_.stage().frameRate() > 0)
        runtime_.tick();
    else
        runtime_.serviceOnly();
    if (observer_)
        observer_(
            framesRun_,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

void FrameStepper::runFor(double ms) {
    if (!(ms > 0)) return;
    catchUp();
    checkRange(now_, ms);
    const double end = now_ + ms;
    // The interval is read on each pass, as a tick may change the rate. From 0 at 30 fps,
    // runFor(50) runs one frame at 33.3 and leaves lastFrame_ there, so another 20 ms reaches the
    // frame at 66.7.
    while (lastFrame_ + frameInterval() <= end + 1e-7) {
        frame();
        if (runtime_.application().exitRequested()) return;
    }
    now_ = end;
    syncClock();
}

void FrameStepper::jump(double ms) {
    if (!(ms > 0)) return;
    catchUp();
    checkRange(now_, ms);
    now_ += ms;
    lastFrame_ += ms;
    syncClock();
}

}  // namespace platform

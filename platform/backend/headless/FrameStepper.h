#pragma once
#include <cstdint>
#include <functional>

#include "platform/app/Clock.h"

namespace platform {

class Runtime;

// Runs a runtime's frames on its VirtualClock: frame k of a run at f fps happens at exact time
// k * 1000 / f ms (at frame rate 0 the grid is 1000 / 30 ms and only step 1 runs), and the clock's
// integer milliseconds are the floor of the exact time. Used by the headless runner and by the
// window's deterministic test mode.
class FrameStepper {
  public:
    // The runtime must have been made with a VirtualClock.
    explicit FrameStepper(Runtime& runtime);

    // 1000 / stage frame rate, or 1000 / 30 at rate 0.
    double frameInterval() const;
    // Moves the clock to the next frame time and runs one tick (serviceOnly() at rate 0).
    void frame();
    // Lets `ms` of virtual time pass, running the frames that fall due within it.
    void runFor(double ms);
    // Moves both clock readings and the frame grid by `ms` without running anything.
    void jump(double ms);
    // runFor() and jump() throw std::out_of_range, and move nothing, when the time would pass
    // kMaxMillis since start (2^53 ms, about 285 000 years: beyond it a double no longer counts
    // whole milliseconds).
    static constexpr double kMaxMillis = 9007199254740992.0;

    // Called after every tick that frame() runs, with the frame's number (framesRun()) and the
    // tick's wall-clock milliseconds (the harness's frame-time report).
    using FrameObserver = std::function<void(std::uint64_t frame, double tickMs)>;
    void setFrameObserver(FrameObserver observer) { observer_ = std::move(observer); }

    double exactNow() const { return now_; }
    std::uint64_t framesRun() const { return framesRun_; }

  private:
    void syncClock();
    void catchUp();

    Runtime& runtime_;
    VirtualClock& clock_;
    double now_;
    double lastFrame_;
    std::uint64_t framesRun_ = 0;
    FrameObserver observer_;
};

}  // namespace platform

#pragma once
#include <SDL.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/backend/TouchInput.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/display/Point.h"

namespace platform {

class Runtime;

// The desktop window: a resizable SDL2 window at the phone's ratio showing the whole stage
// (show-all), rendered every frame at the window's pixel size (high-DPI aware), so it is crisp at
// any size.
//
// - Frames are paced at the stage frame rate; a late frame is run once, never a burst. At rate 0
//   only tick step 1 runs, about every 16 ms. With a runtime made on a VirtualClock, every frame
//   moves it 1000/fps ms (the deterministic test mode, frame for frame the headless run).
// - Mouse: the left button is the primary touch (touch id 0, and the pointer events); moves are
//   sent only when the design position changes; leaving the window ends the touch and sends the
//   pointer leave. The right button held and moved vertically, or Ctrl+wheel, pinches: two extra
//   touches (ids 1 and 2, not primary, no pointer events) horizontal about the pointer, both begun
//   before any move, each move changing their distance by more than 2 px, ended together.
// - Real touch screens: SDL finger events, the first finger down being the primary touch.
// - Escape and the Android back key give the back key (unless prevented, the application closes).
// - Focus loss, hiding or minimising gives DEACTIVATE, focus or restoring ACTIVATE (each only on a
//   change of Application::active()); closing the window gives DEACTIVATE, EXITING and exit(0).
// Only the video and events subsystems of SDL are initialised here.
class SdlWindow {
  public:
    struct Config {
        // Initial size in window points; 0: the device screen scaled to fit the desktop.
        int width = 0, height = 0;
        // Quit after this many frames (0: no limit); with screenshotPath, the last frame's pixels
        // as shown in the window are written as PNG first.
        int maxFrames = 0;
        std::string screenshotPath;
        std::string title;  // the window caption
        std::uint32_t background = 0x000000;
    };

    SdlWindow(Runtime& runtime, Config config);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; false with a message when SDL cannot.
    bool open(std::string& error);
    // Runs until the application exits, the window closes or maxFrames are shown. Returns the
    // application's exit code (0 when it did not call exit), or 1 when the screenshot failed.
    int run();

  private:
    struct Deleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };

    void handle(const SDL_Event& e);
    void handleWindowEvent(const SDL_WindowEvent& e);
    void handleKey(const SDL_KeyboardEvent& e);
    // Renders the stage and shows it; with capture, also writes the shown pixels as PNG.
    void present(bool capture = false);
    bool ensureTarget();
    void runFrame();
    // Window point (SDL event coordinates) to design coordinates.
    Point toDesign(double windowX, double windowY) const;
    bool insideWindow(int x, int y) const;

    void pinchBegin(Point centre);
    void pinchTo(double distance);
    void pinchEnd();
    void setActive(bool active);
    void requestClose();

    Runtime& runtime_;
    Config config_;
    TouchInput touches_;
    std::unique_ptr<FrameStepper> stepper_;
    bool sdlStarted_ = false;
    std::unique_ptr<SDL_Window, Deleter> window_;
    std::unique_ptr<SDL_Renderer, Deleter> renderer_;
    std::unique_ptr<SDL_Texture, Deleter> texture_;
    std::unique_ptr<cairo_surface_t, Deleter> surface_;
    int outW_ = 0, outH_ = 0;

    bool quit_ = false;
    bool screenshotFailed_ = false;
    int framesShown_ = 0;

    // Primary mouse touch.
    bool mouseTouch_ = false;
    bool pointerLeft_ = false;
    bool haveLast_ = false;
    Point last_;

    // Simulated pinch (right button or Ctrl+wheel).
    enum class PinchSource { None, RightButton, Wheel };
    PinchSource pinch_ = PinchSource::None;
    Point pinchCentre_;
    double pinchStartY_ = 0;
    double pinchDistance_ = 0;      // current, maybe not yet sent
    double pinchSentDistance_ = 0;  // last delivered
    std::chrono::steady_clock::time_point lastWheel_;

    // Real fingers: SDL finger id -> touch id; the primary one drives the pointer.
    std::map<SDL_FingerID, int> fingers_;
    SDL_FingerID primaryFinger_ = 0;
    bool havePrimaryFinger_ = false;
};

}  // namespace platform

/*
 * Shows a runtime in a desktop window and feeds it input through SDL. After open() has made the
 * window, renderer and frame buffer, run() paces frames by the stage's frame rate and spends the
 * time between them waiting for events. Mouse, wheel and finger events are converted to design
 * coordinates and meet in one TouchInput, while keys are queued on the runtime. Frames come back
 * through the runtime's frameSink into present(), which draws the stage with cairo and copies the
 * pixels to an SDL texture. Drawing and input mapping share the buffer size kept by
 * ensureTarget(), so open() must succeed before events are handled.
 */
#include "platform/backend/sdl/SdlWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/input/Keyboard.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Phase = TouchInput::Phase;

// The mouse and the simulated pinch use different touch ids, so a left-button touch and a pinch
// can be down together.
constexpr int kMouseTouch = 0;
constexpr int kPinchA = 1, kPinchB = 2;
constexpr double kPinchStart = 200;  // design pixels between the two simulated touches
constexpr double kPinchMin = 20, kPinchMax = 2000;
constexpr double kPinchStep = 2;  // a pinch move must change the distance by more than this
// Change of pinch distance for one wheel step, in design pixels. It is larger than kPinchStep, so
// a whole step gets past the threshold in pinchTo().
constexpr double kWheelStep = 24;
// A wheel has no release event, so a wheel pinch ends once this long passes without another step.
constexpr auto kWheelPinchEnd = std::chrono::milliseconds(300);
// Loop period when the stage's frame rate is zero or negative, where 1000 / fps gives no usable
// interval.
constexpr double kIdleServiceMs = 16;

// Key codes of the original platform for the keys a desktop has.
std::uint32_t keyCodeOf(SDL_Keycode k) {
    // SDL's letter and digit key codes are contiguous, so an offset is enough: SDLK_c is 2 past
    // SDLK_a and gives 'A' + 2 = 67.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint32_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint32_t>('0' + (k - SDLK_0));
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Keyboard::ENTER;
        case SDLK_SPACE:
            return Keyboard::SPACE;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        case SDLK_MENU:
            return Keyboard::MENU;
        default:
            // Zero means the key has no code here; handleKey() then queues nothing.
            return 0;
    }
}

}  // namespace

// A FrameStepper is made only for a runtime on a virtual clock. Its presence later decides how
// runFrame() advances time.
SdlWindow::SdlWindow(Runtime& runtime, Config config)
    : runtime_(runtime), config_(std::move(config)), touches_(runtime) {
    if (runtime_.virtualClock() != nullptr) stepper_ = std::make_unique<FrameStepper>(runtime_);
}

// Destroying an SDL renderer also frees its textures, so the texture goes first, then the
// renderer, then the window, and the SDL subsystems last. sdlStarted_ keeps a failed start from
// being balanced by a quit.
SdlWindow::~SdlWindow() {
    surface_.reset();
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// On failure returns false with the message in error. Whatever was already created stays in the
// members and is released by the destructor.
bool SdlWindow::open(std::string& error) {
    // The click that gives the window focus is also delivered as a click. With auto capture off,
    // SDL does not hold on to the mouse during a drag, which fits the rule that leaving the window
    // ends the touch. The scale quality is read when a texture is created, so it must be set
    // before ensureTarget().
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;

    const Device& dev = runtime_.device();
    int sw = std::max(1, dev.screenResolutionX), sh = std::max(1, dev.screenResolutionY);
    int w = config_.width, h = config_.height;
    // If either configured dimension is missing, both are derived from the device screen, keeping
    // its proportions.
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 1280, 1024};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1280, 1024};
        // Shrinks to fit 90% of the usable desktop but does not enlarge. A 1000x2000 screen on a
        // 1600x1000 desktop gives min(1, 1.44, 0.45) = 0.45, so a 450x900 window.
        double scale = std::min({1.0, 0.9 * usable.w / sw, 0.9 * usable.h / sh});
        w = std::max(1, static_cast<int>(std::lround(sw * scale)));
        h = std::max(1, static_cast<int>(std::lround(sh * scale)));
    }
    window_.reset(SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), 90, 160);
    // Flags of 0 leave the choice of driver to SDL and request no vsync; the timing comes from
    // run(). The software renderer is the fallback.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    if (!ensureTarget()) {
        error = std::string("cannot create the frame buffer: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Keeps the texture and the cairo surface at the renderer's output size, which is in pixels and
// can exceed the window size on high-DPI displays. outW_ and outH_ change only after both were
// created. A failure leaves one of them null, so the next call tries again.
bool SdlWindow::ensureTarget() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (texture_ && surface_ && w == outW_ && h == outH_) return true;
    surface_.reset();
    texture_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!texture_) return false;
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        surface_.reset();
        return false;
    }
    outW_ = w;
    outH_ = h;
    log("window: frame buffer " + std::to_string(w) + "x" + std::to_string(h));
    return true;
}

// Does nothing when there is no usable target, for example at an output size of zero. With capture
// set, the same frame is also saved to the screenshot path.
void SdlWindow::present(bool capture) {
    if (!ensureTarget()) return;
    guarded("window: rendering", [&] {
        runtime_.renderer().renderStageInto(runtime_.stage(), surface_.get(), config_.background);
    });
    // cairo may hold pending drawing, so it must be flushed before its pixel memory is read
    // directly.
    cairo_surface_flush(surface_.get());
    // cairo's ARGB32 is a native-endian 0xAARRGGBB word, the layout of SDL's ARGB8888.
    SDL_UpdateTexture(texture_.get(), nullptr, cairo_image_surface_get_data(surface_.get()),
                      cairo_image_surface_get_stride(surface_.get()));
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    if (capture) {
        // What the window shows, read back from the renderer.
        BitmapData shot(outW_, outH_, false, 0xFF000000);
        auto& pixels = shot.mutablePixels();
        // The read has to come before SDL_RenderPresent, after which the back buffer's contents
        // are undefined. The pitch is outW_ * 4 because the pixels are packed 32-bit words.
        if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 outW_ * 4) != 0) {
            log(std::string("window: cannot read the frame back: ") + SDL_GetError());
            screenshotFailed_ = true;
        } else {
            // The alpha read back depends on the render target, so it is forced to opaque before
            // saving.
            for (auto& p : pixels) p |= 0xFF000000u;
            if (!Renderer::savePng(shot, config_.screenshotPath)) screenshotFailed_ = true;
        }
    }
    SDL_RenderPresent(renderer_.get());
}

// Goes from window points to buffer pixels, then through the inverse of the show-all transform.
// With a 450-point window over a 900-pixel buffer, windowX 10 becomes 10.5 * 900 / 450 = 21
// pixels. The sizes are raised to at least 1 to avoid dividing by zero.
Point SdlWindow::toDesign(double windowX, double windowY) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    ww = std::max(ww, 1);
    wh = std::max(wh, 1);
    // The centre of the pixel under the pointer, in frame-buffer pixels (high-DPI: several per point).
    double px = (windowX + 0.5) * outW_ / ww, py = (windowY + 0.5) * outH_ / wh;
    const Stage& stage = runtime_.stage();
    Matrix toDevice = Renderer::showAllTransform(stage.stageWidth(), stage.stageHeight(), outW_, outH_);
    return toDevice.inverted().transformPoint({px, py});
}

// Works in window points with the right and bottom edges excluded: at width 450, x = 449 is inside
// and 450 is outside.
bool SdlWindow::insideWindow(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    return x >= 0 && y >= 0 && x < ww && y < wh;
}

// Several window events can report one change, such as focus lost followed by minimized. The
// comparison lets only the first of them reach the application.
void SdlWindow::setActive(bool active) {
    auto& app = runtime_.application();
    if (app.active() == active) return;
    if (active)
        app.activate();
    else
        app.deactivate();
}

void SdlWindow::requestClose() {
    runtime_.close();
    quit_ = true;
}

// Sends the two begins but does not set pinch_; the caller records the source first, because
// pinchEnd() ignores a pinch whose source is None.
void SdlWindow::pinchBegin(Point centre) {
    pinchCentre_ = centre;
    pinchDistance_ = pinchSentDistance_ = kPinchStart;
    double half = kPinchStart / 2;
    touches_.touch(Phase::Begin, kPinchA, centre.x - half, centre.y, false, false);
    touches_.touch(Phase::Begin, kPinchB, centre.x + half, centre.y, false, false);
}

// Compares with the distance last sent, not the last requested, so small changes add up until they
// count. From 200, a request for 202 sends nothing, while 203 moves the touches to 101.5 either
// side of the centre.
void SdlWindow::pinchTo(double distance) {
    pinchDistance_ = std::clamp(distance, kPinchMin, kPinchMax);
    if (std::abs(pinchDistance_ - pinchSentDistance_) <= kPinchStep) return;
    pinchSentDistance_ = pinchDistance_;
    double half = pinchDistance_ / 2;
    touches_.touch(Phase::Move, kPinchA, pinchCentre_.x - half, pinchCentre_.y, false, false);
    touches_.touch(Phase::Move, kPinchB, pinchCentre_.x + half, pinchCentre_.y, false, false);
}

// Can be called with no pinch under way. The touches end where they were last reported, which may
// differ slightly from pinchDistance_.
void SdlWindow::pinchEnd() {
    if (pinch_ == PinchSource::None) return;
    pinch_ = PinchSource::None;
    double half = pinchSentDistance_ / 2;
    touches_.touch(Phase::End, kPinchA, pinchCentre_.x - half, pinchCentre_.y, false, false);
    touches_.touch(Phase::End, kPinchB, pinchCentre_.x + half, pinchCentre_.y, false, false);
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setActive(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            setActive(true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // Leaving can be reported twice, by SDL and by the motion handler, so the flag lets it
            // act once. Clearing mouseTouch_ makes a later button release do nothing, and clearing
            // haveLast_ lets the first motion after re-entry through even at the old point.
            if (!pointerLeft_) {
                pointerLeft_ = true;
                mouseTouch_ = false;
                haveLast_ = false;
                pinchEnd();
                touches_.leave();
            }
            break;
        case SDL_WINDOWEVENT_ENTER:
            pointerLeft_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            // Redraws at once instead of waiting for the next frame; present() also resizes the
            // buffer. This does not advance the runtime or count as a frame.
            present();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            requestClose();
            break;
        default:
            break;
    }
}

void SdlWindow::handleKey(const SDL_KeyboardEvent& e) {
    if (e.type == SDL_KEYUP) {
        // Releasing Ctrl ends a wheel pinch without waiting for the timeout. A right-button pinch
        // is left alone.
        if ((e.keysym.sym == SDLK_LCTRL || e.keysym.sym == SDLK_RCTRL) && pinch_ == PinchSource::Wheel)
            pinchEnd();
        return;
    }
    // Auto-repeat is dropped, so holding a key queues it once.
    if (e.repeat != 0) return;
    // Escape stands in for the back key on a desktop keyboard.
    if (e.keysym.sym == SDLK_ESCAPE || e.keysym.sym == SDLK_AC_BACK ||
        e.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        runtime_.queueBackKey();
        return;
    }
    if (std::uint32_t code = keyCodeOf(e.keysym.sym); code != 0) runtime_.queueKey(code);
}

void SdlWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            requestClose();
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger: handled as a touch
            pointerLeft_ = false;
            Point p = toDesign(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT && !mouseTouch_) {
                mouseTouch_ = true;
                touches_.touch(Phase::Begin, kMouseTouch, p.x, p.y, true, true);
                last_ = p;
                haveLast_ = true;
            } else if (e.button.button == SDL_BUTTON_RIGHT && pinch_ == PinchSource::None) {
                pinch_ = PinchSource::RightButton;
                pinchStartY_ = p.y;
                pinchBegin(p);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            Point p = toDesign(e.button.x, e.button.y);
            // The release counts only if the touch is still down; leaving the window may already
            // have ended it.
            if (e.button.button == SDL_BUTTON_LEFT && mouseTouch_) {
                mouseTouch_ = false;
                touches_.touch(Phase::End, kMouseTouch, p.x, p.y, true, true);
                last_ = p;
                haveLast_ = true;
            } else if (e.button.button == SDL_BUTTON_RIGHT && pinch_ == PinchSource::RightButton) {
                pinchEnd();
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!insideWindow(e.motion.x, e.motion.y)) {
                // Dragged out of the window: the finger left the screen.
                if (!pointerLeft_) {
                    SDL_Event leave{};
                    leave.type = SDL_WINDOWEVENT;
                    leave.window.event = SDL_WINDOWEVENT_LEAVE;
                    handleWindowEvent(leave.window);
                }
                break;
            }
            pointerLeft_ = false;
            Point p = toDesign(e.motion.x, e.motion.y);
            // During a right-button pinch, motion changes only the distance and moves neither
            // pointer nor mouse touch. Moving 50 design pixels up from the start asks for 200 + 50
            // * 2 = 300.
            if (pinch_ == PinchSource::RightButton) {
                // Up spreads the two touches, down brings them together.
                pinchTo(kPinchStart + (pinchStartY_ - p.y) * 2);
                break;
            }
            // Events that map to the same design point are dropped, so listeners do not get moves
            // without movement.
            if (haveLast_ && p == last_) break;
            last_ = p;
            haveLast_ = true;
            if (mouseTouch_)
                touches_.touch(Phase::Move, kMouseTouch, p.x, p.y, true, true);
            else
                touches_.hover(p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Only a wheel turned with Ctrl held simulates a pinch.
            if (e.wheel.which == SDL_TOUCH_MOUSEID || (SDL_GetModState() & KMOD_CTRL) == 0) break;
            if (pinch_ == PinchSource::RightButton) break;
            double steps = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y;
            // A flipped direction means the system reversed the values, so the sign is turned
            // back.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            // The centre is fixed where the pointer is at the first step; later steps of the same
            // pinch keep it.
            if (pinch_ == PinchSource::None) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                pinch_ = PinchSource::Wheel;
                pinchBegin(toDesign(mx, my));
            }
            // At least one full step per notch, so that every event zooms.
            double delta = steps * kWheelStep;
            // A fine step of 0.05 gives 1.2, which pinchTo() would swallow, so it is raised to 3,
            // or to -3 in the other direction.
            if (std::abs(delta) <= kPinchStep) delta = delta < 0 ? -(kPinchStep + 1) : kPinchStep + 1;
            pinchTo(pinchSentDistance_ + delta);
            // Each step restarts the timeout that run() checks.
            lastWheel_ = SteadyClock::now();
            break;
        }
        case SDL_FINGERDOWN: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_.get(), &ww, &wh);
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // points first.
            Point p = toDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            // SDL's finger ids can be any value, so each finger gets the smallest free number:
            // with 0 and 2 down, the next gets 1.
            int id = 0;
            std::vector<int> used;
            for (const auto& f : fingers_) used.push_back(f.second);
            while (std::find(used.begin(), used.end(), id) != used.end()) ++id;
            fingers_[e.tfinger.fingerId] = id;
            // A finger becomes primary when no other is. If the primary lifts, those still down
            // are not promoted; the next new finger takes the role.
            bool primary = !havePrimaryFinger_;
            if (primary) {
                havePrimaryFinger_ = true;
                primaryFinger_ = e.tfinger.fingerId;
            }
            touches_.touch(Phase::Begin, id, p.x, p.y, primary, primary);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            // Motion or release of a finger whose press was not recorded is ignored.
            if (it == fingers_.end()) break;
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_.get(), &ww, &wh);
            Point p = toDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            bool primary = havePrimaryFinger_ && primaryFinger_ == e.tfinger.fingerId;
            bool up = e.type == SDL_FINGERUP;
            touches_.touch(up ? Phase::End : Phase::Move, it->second, p.x, p.y, primary, primary);
            if (up) {
                fingers_.erase(it);
                if (primary) havePrimaryFinger_ = false;
            }
            break;
        }
        default:
            break;
    }
}

// Advances by the stepper on a virtual clock, by tick() at a positive frame rate, and otherwise by
// serviceOnly().
void SdlWindow::runFrame() {
    if (stepper_)
        stepper_->frame();
    else if (runtime_.stage().frameRate() > 0)
        runtime_.tick();
    else
        runtime_.serviceOnly();
    ++framesShown_;
    // The last frame is presented again with capture, because the frameSink calls present()
    // without it.
    if (config_.maxFrames > 0 && framesShown_ >= config_.maxFrames) {
        if (!config_.screenshotPath.empty()) present(true);
        quit_ = true;
    }
}

// Returns 1 without a window or after a failed screenshot, otherwise the application's exit code,
// or 0 if it did not ask to exit.
int SdlWindow::run() {
    if (!window_) return 1;
    auto& app = runtime_.application();
    // The previous hook is still called and is put back at the end, so other code that installed
    // one keeps working.
    auto previousHook = app.exitHook;
    app.exitHook = [this, previousHook](int code) {
        quit_ = true;
        if (previousHook) previousHook(code);
    };
    runtime_.frameSink = [this] { present(); };
    // A screenshot without a frame limit means a run of one frame.
    if (!config_.screenshotPath.empty() && config_.maxFrames <= 0) config_.maxFrames = 1;

    auto next = SteadyClock::now();
    while (!quit_ && !app.exitRequested()) {
        auto now = SteadyClock::now();
        if (now >= next) {
            runFrame();
            double fps = runtime_.stage().frameRate();
            auto interval = std::chrono::duration_cast<SteadyClock::duration>(
                std::chrono::duration<double, std::milli>(fps > 0 ? 1000.0 / fps : kIdleServiceMs));
            // Counting from the due time avoids drift: at 25 fps a frame due at 0 and run at 3 ms
            // leaves the next at 40, not 43. If it ran at 50 ms, 40 has passed, so the next is due
            // at 90.
            next += interval;
            // A late frame runs once; the next one comes a full interval later.
            if (next <= now) next = now + interval;
            if (quit_ || app.exitRequested()) break;
        }
        if (pinch_ == PinchSource::Wheel && SteadyClock::now() - lastWheel_ > kWheelPinchEnd) pinchEnd();
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - SteadyClock::now()).count();
        SDL_Event e;
        // A negative wait becomes 0, so events are still polled when frames run late. The 100 ms
        // cap keeps the wheel timeout checked at low frame rates. After the first event the queue
        // is drained before the next frame.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<long long>(wait, 0, 100))) != 0) {
            handle(e);
            while (!quit_ && SDL_PollEvent(&e) != 0) handle(e);
        }
    }

    // Both callbacks refer to this window, so they must not outlive the loop.
    runtime_.frameSink = nullptr;
    app.exitHook = previousHook;
    if (screenshotFailed_) return 1;
    return app.exitRequested() ? app.exitCode() : 0;
}

}  // namespace platform
